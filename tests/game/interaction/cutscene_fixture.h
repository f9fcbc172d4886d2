#pragma once
// A small stage for the cutscene classes, built from scene-file text with the shipped Playable
// (the HUD, its action button and the look's slider) and Player templates: the player stands at
// the origin looking along +z on a wooden floor, and each test adds its own objects. State
// machines are given as JSON text and set on the named objects before the scene starts. One
// frame is one physics step.
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/renderer.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "game/player/for_cam_rotate.h"
#include "tests/support/drive.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace gorvo::cutscenetest {

inline const char* kHud = "GameManager/Canvas/Controls";
inline const char* kButton = "GameManager/Canvas/Controls/InteractiveControls/ActionButton";

// The state machine of a cutscene: "Do" and "Do1" play a 1.5 s clip each that moves the double
// (a child "ScenePlayer" with its camera "ScenePlayer/Cam") to its own final spot, then the
// machine rests in "End" or "End1".
inline const char* kCutsceneMachine = R"({
  "parameters": [{"name": "Do", "type": "trigger"}, {"name": "Do1", "type": "trigger"}],
  "clips": {
    "Act": {"length": 1.5, "curves": [
      {"path": "ScenePlayer", "property": "position", "interpolation": "smooth",
       "keys": [[0, [0, 0, 0]], [0.8, [1, 0, 1.5]], [1.5, [2, 0.02, 3]]]},
      {"path": "ScenePlayer", "property": "rotation", "interpolation": "smooth",
       "keys": [[0, [0, 0, 0]], [1.5, [0, 37, 0]]]},
      {"path": "ScenePlayer/Cam", "property": "rotation", "interpolation": "smooth",
       "keys": [[0, [0, 0, 0]], [1.5, [-12, 0, 0]]]}]},
    "Act1": {"length": 1.5, "curves": [
      {"path": "ScenePlayer", "property": "position", "keys": [[0, [0, 0, 0]], [1.5, [-3, 0, 1]]]},
      {"path": "ScenePlayer", "property": "rotation", "keys": [[0, [0, 0, 0]], [1.5, [0, -80, 0]]]},
      {"path": "ScenePlayer/Cam", "property": "rotation", "keys": [[0, [0, 0, 0]], [1.5, [20, 0, 0]]]}]}
  },
  "layers": [{"name": "Base", "default": "Idle",
    "states": [{"name": "Idle"}, {"name": "Do", "clip": "Act"}, {"name": "End"},
               {"name": "Do1", "clip": "Act1"}, {"name": "End1"}],
    "transitions": [
      {"from": "Idle", "to": "Do", "conditions": [{"param": "Do"}]},
      {"from": "Idle", "to": "Do1", "conditions": [{"param": "Do1"}]},
      {"from": "Do", "to": "End", "exitTime": 1},
      {"from": "Do1", "to": "End1", "exitTime": 1}]}]
})";

// The same machine resting in "End" until "Do" comes.
inline const char* kStartsAtEndMachine = R"({
  "parameters": [{"name": "Do", "type": "trigger"}],
  "clips": {"Act": {"length": 0.5, "curves": [
      {"path": "ScenePlayer", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [1, 0, 1]]]}]}},
  "layers": [{"default": "End",
    "states": [{"name": "End"}, {"name": "Do", "clip": "Act"}],
    "transitions": [{"from": "End", "to": "Do", "conditions": [{"param": "Do"}]},
                    {"from": "Do", "to": "End", "exitTime": 1}]}]
})";

// A double as the shipped ScenePlayer template makes it: the body at the feet, the camera at the
// head.
inline std::string scenePlayerChild(const char* active = "false") {
    return std::string(R"({"template": "ScenePlayer", "name": "ScenePlayer", "active": )") + active + "}";
}

struct CutsceneFixture : ::testing::Test, testsupport::Driving {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    Runtime rt{1};
    std::string playerPosition = "[0, 0.02, 0]";
    std::string objects;                              // more objects, each with a leading comma
    std::map<std::string, std::string> machines;      // object path -> controller JSON
    std::vector<std::string> warnings;
    testsupport::LogCapture logCapture;

    CutsceneFixture() : Driving(rt) {}
    void SetUp() override {
        resetLogOnce();
        logCapture.start(warnings, testsupport::LogCapture::Keep::WarningsAndErrors);
        rt.setPrefs(store.get());
        rt.scenes().add({"Stage", [this](Scene& s, std::vector<std::string>& errors) {
                             std::vector<LoadError> errs;
                             bool ok = loadSceneText(s, text(), "stage.json", errs);
                             for (auto& e : errs) errors.push_back(e.format());
                             for (auto& [path, json] : machines) {
                                 GameObject* o = s.findPath(path);
                                 if (!o || !o->get<Animator>()) {
                                     errors.push_back("no Animator on " + path);
                                     continue;
                                 }
                                 std::string error;
                                 auto c = AnimatorController::parse(json, path, dataPaths().assets.string(), error);
                                 if (!c) errors.push_back(error);
                                 o->get<Animator>()->setController(c, path);
                             }
                             return ok;
                         }});
    }
    void TearDown() override { logCapture.stop(); }

    std::string text() const {
        return R"({"settings": {"gravity": [0, -10, 0]}, "objects": [
  {"template": "Playable"},
  {"template": "Player", "position": )" +
               playerPosition + R"(,
   "set": {"ForCamRotate": {"SliderSens": "GameManager/Canvas/PauseMenu/SensSlider"}}},
  {"name": "Floor", "tag": "WoodFloor", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]})" +
               objects + "]}";
    }

    Scene& load() {
        std::vector<std::string> errors;
        bool ok = rt.loadNow(0, &errors);
        EXPECT_TRUE(ok) << (errors.empty() ? "" : errors.front());
        steps(25); // the player settles on the floor (and its landing dip is over)
        return *rt.scene();
    }
    void seconds(double s) { steps(static_cast<int>(s / rt.time().fixedDeltaTime() + 0.5)); }
    Scene& scene() { return *rt.scene(); }
    GameObject& obj(const std::string& path) {
        GameObject* o = scene().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    GameObject& player() { return obj("FPSController"); }
    GameObject& pivot() { return obj("FPSController/FirstPersonCharacter"); }
    ForCamRotate& look() { return *player().get<ForCamRotate>(); }
    GameObject& button() { return obj(kButton); }
    GameObject& hud() { return obj(kHud); }
    Animator& machine(const std::string& path) { return *obj(path).get<Animator>(); }

    // The E key down for one frame.
    void pressE() {
        rt.input().queueKey(Key::E, true);
        steps(1);
        rt.input().queueKey(Key::E, false);
    }
    // Walks the player's capsule to `to` over half a second.
    void walkTo(Vec3 to) {
        auto* capsule = player().get<CharacterCapsule>();
        for (int i = 0; i < 25; ++i) {
            Vec3 d = to - capsule->transform().position();
            d.y = 0;
            capsule->move(d / static_cast<float>(25 - i));
            steps(1);
        }
        steps(2);
    }
};

// The angle between two rotations, degrees.
inline float degreesBetween(Quat a, Quat b) {
    float d = std::fabs(glm::dot(a, b));
    return glm::degrees(2 * std::acos(std::min(1.0f, d)));
}

} // namespace gorvo::cutscenetest
