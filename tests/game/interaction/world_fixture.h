#pragma once
// A small world for the things the player uses: a floor, the player's body with its capsule,
// "PlayerView" probe and key items, the scene's manager (tagged "GameManager", with the screen
// fade's state machine and the world flags), the album on an object tagged "Inventory", and the
// one action button. A test adds its doors, portals and pickups as scene-file text and walks the
// player along x (the probe sits 0.8 m ahead, towards +z). Every scene of the build list is this
// same world, so portals and the next level have somewhere to go.
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "tests/game/game_fixture.h"
#include "tests/support/drive.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace gorvo::worldtest {

inline constexpr const char* kButtonPath = "UI/InteractiveControls/ActionButton";

// A door at `x`: its state machine swings "Hinge"; the first box on the object is the stop the
// door switches (up in the lintel, out of the player's probe's reach: the door hears the contacts
// of every collider on its object), the second its trigger volume (x from x-2.5 to x+2.5).
inline std::string door(const std::string& name, float x, const std::string& fields,
                        const std::string& children = "") {
    return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, 0, 0], "components": [
        {"type": "Animator", "controller": "anim/door.json"},
        {"type": "BoxCollider", "enabled": false, "size": [1, 0.2, 0.1], "center": [0, 2.3, 0]},
        {"type": "BoxCollider", "isTrigger": true, "size": [5, 3, 3], "center": [0, 1.5, 0]},
        {"type": "Doors")" + (fields.empty() ? "" : ", " + fields) +
           R"(}], "children": [{"name": "Hinge"})" + (children.empty() ? "" : ", " + children) + "]}";
}

struct WorldFixture : gametest::GameFixture, testsupport::Driving {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    AdsSettings adSettings{true, 1.0, 0.5, 0.5};
    std::unique_ptr<AdsService> ads;
    Runtime rt{1};
    std::string objects; // more objects, each with a leading comma
    int sceneCount = 3;

    WorldFixture() : Driving(rt) {}

    void SetUp() override {
        startTest("world");
        ads = std::make_unique<AdsService>(adSettings, &rt.trace());
        // Store writes go to the trace as the game's own runs have them.
        store->setObserver([this](const PrefEvent& e) {
            if (e.kind == PrefEvent::Set) rt.trace().emit("pref_set", {{"key", e.key}, {"value", e.value.i}});
        });
        rt.setPrefs(store.get());
        rt.provide<AdsService>(ads.get());
    }
    void TearDown() override { endTest(rt); }

    std::string text() const {
        return R"({"settings": {"gravity": [0, -10, 0]}, "objects": [
  {"name": "Manager", "tag": "GameManager", "components": [
     {"type": "GameManager", "Loading": "UI/Loading", "Controls": "UI/Controls", "SensSlider": "UI/Slider",
      "pauseMenu": "UI/Pause", "SpawnPoint": ["Spawns/S0", "Spawns/S1", "Spawns/S2"]},
     {"type": "SaveWorldCondition"},
     {"type": "Animator", "controller": "anim/fade.json"}],
   "children": [{"name": "FadeCanvas", "components": [{"type": "Canvas", "sortOrder": 50}], "children": [
     {"name": "Black", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                                      {"type": "Image", "color": [0, 0, 0, 1], "raycastTarget": false}]}]}]},
  {"name": "Spawns", "children": [{"name": "S0", "position": [-10, 0, 0]}, {"name": "S1", "position": [-11, 0, 0]},
                                  {"name": "S2", "position": [-12, 0, 0]}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 40]}]},
  {"name": "FPSController", "tag": "Player", "position": [-10, 0, 0],
   "components": [{"type": "CharacterCapsule", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
                  {"type": "Inventory"}],
   "children": [{"name": "PlayerView", "position": [0, 1, 0.8],
                 "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.8, 1.6, 1.0]}]}]},
  {"name": "Album", "tag": "Inventory", "components": [{"type": "CollectablesInventory"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
     {"name": "InteractiveControls", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
      "children": [{"name": "ActionButton", "components": [{"type": "UIRect", "size": [160, 80]}, {"type": "Image"},
                                                           {"type": "Button"}]}]},
     {"name": "Hint", "active": false, "components": [{"type": "UIRect", "size": [600, 60]},
                                                      {"type": "Label", "text": "Locked."}]},
     {"name": "Hint2", "active": false, "components": [{"type": "UIRect", "size": [600, 60], "anchoredPosition": [0, 80]},
                                                       {"type": "Label", "text": "Not yet."}]},
     {"name": "Loading", "active": false}, {"name": "Controls"}, {"name": "Pause", "active": false},
     {"name": "Slider", "components": [{"type": "UIRect"}, {"type": "Slider", "min": 0, "max": 100, "value": 30}]}]})" +
               objects + "]}";
    }

    // Builds the scene list and opens scene `index`; `trace` also starts the run's trace.
    void open(int index = 0, bool trace = false) {
        if (trace) {
            ASSERT_TRUE(rt.trace().open(traceFile));
        }
        for (int i = 0; i < sceneCount; ++i)
            rt.scenes().add({i == 2 ? "BonusLevel" : "World" + std::to_string(i),
                             [this](Scene& s, std::vector<std::string>& errors) {
                                 std::vector<LoadError> errs;
                                 bool ok = loadSceneText(s, text(), "world.json", errs);
                                 for (auto& e : errs) errors.push_back(e.format());
                                 return ok;
                             }});
        std::vector<std::string> errors;
        ASSERT_TRUE(rt.loadNow(index, &errors)) << (errors.empty() ? "" : errors[0]);
        frames(2);
    }
    // The advert service's clock runs with the game's.
    void tick() override {
        ads->update(testsupport::kFrame);
        rt.frame(testsupport::kFrame);
    }

    GameObject& obj(const std::string& path) {
        GameObject* o = rt.scene()->findPath(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& get(const std::string& path) {
        T* t = obj(path).get<T>();
        if (!t) throw std::runtime_error("no component on " + path);
        return *t;
    }
    GameObject& player() { return obj("FPSController"); }
    GameObject& button() { return obj(kButtonPath); }

    // Walks the player's capsule along x to `x` over a few physics steps.
    void walkTo(float x) { slide(*player().get<CharacterCapsule>(), 0, x, 30); }
    void click() {
        button().get<Button>()->click();
        frames(1);
    }

    // The triggers fired on the object at `path`, in order.
    std::vector<std::string> triggers(const std::string& path) const {
        std::vector<std::string> out;
        for (auto& e : events("animator_trigger"))
            if (e["object"] == path) out.push_back(e["trigger"]);
        return out;
    }
};

} // namespace gorvo::worldtest
