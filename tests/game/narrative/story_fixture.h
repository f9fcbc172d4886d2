#pragma once
// A small stretch of world for the story's behaviours: the shared action button, a floor, and
// the player's capsule with its "PlayerView" probe, which a test walks along x. A test adds its
// own objects as scene-file text.
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "tests/support/drive.h"
#include "tests/support/files.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gorvo {

struct StoryFixture : ::testing::Test, testsupport::Driving {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    Runtime rt;

    StoryFixture() : Driving(rt) {}

    // Builds and opens the scene with `objects` (a comma-separated list of scene-file objects).
    void open(const std::string& objects) {
        std::string text = R"({"objects": [
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
     {"name": "ActionButton", "components": [{"type": "UIRect", "size": [160, 80]}, {"type": "Image"}, {"type": "Button"}]}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 20]}]},
  {"name": "FPSController", "tag": "Player", "position": [-20, 0, 0],
   "components": [{"type": "CharacterCapsule", "center": [0, 1, 0]}],
   "children": [{"name": "PlayerView", "position": [0, 1, 0],
                 "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.4, 0.4, 0.4]}]}]})" +
                           (objects.empty() ? "" : ",\n" + objects) + "]}";
        rt.setPrefs(store.get());
        rt.scenes().clear();
        rt.scenes().add({"Story", sceneFromText(text, "story.json")});
        std::vector<std::string> errors;
        ASSERT_TRUE(rt.loadNow(0, &errors)) << (errors.empty() ? "" : errors[0]);
        frames(2);
    }
    // Moves the player's capsule to x in one step; the trigger volumes hear of it in the next
    // physics step.
    void walkTo(float x) {
        auto* capsule = find("FPSController")->get<CharacterCapsule>();
        capsule->move({x - capsule->transform().position().x, 0, 0});
        frames(2);
    }
    GameObject* find(const std::string& path) { return rt.scene()->findPath(path); }
    bool shown(const std::string& path) {
        GameObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    GameObject& button() { return *find("UI/ActionButton"); }

    // The run's trace in a file of the test's own; events() closes it and reads it back.
    std::filesystem::path traceFile;
    void traceOn() {
        traceFile = testsupport::testPath("story", ".jsonl");
        ASSERT_TRUE(rt.trace().open(traceFile));
    }
    std::vector<nlohmann::json> events(const std::string& name) {
        rt.trace().close();
        auto out = testsupport::traceEvents(traceFile, name);
        std::filesystem::remove(traceFile);
        return out;
    }
};

} // namespace gorvo
