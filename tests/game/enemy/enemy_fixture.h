#pragma once
// A square ground for the enemy: a floor 80 m across (wooden unless a test says otherwise) with the shipped "Playable" (the
// GameManager with its UI), "Player" and "Gorvo" templates, four waypoints near the corners, the
// level music and the chase music on the GameManager, and whatever a test adds. The scene's name
// is a test's choice, since the enemy reads it ("House1Floor", "Shed and Area", "BonusLevel").
// Frames are 1/60 s.
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "game/enemy/ai_character_control.h"
#include "game/enemy/enemy_vision.h"
#include "game/enemy/lose_player.h"
#include "game/enemy/third_person_character.h"
#include "game/locale_audio/volume_controler.h"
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

namespace gorvo::enemytest {

using testsupport::kFrame;

struct EnemyFixture : gametest::GameFixture, testsupport::Driving {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    Runtime rt{1};
    // Scene data a test may change before load().
    std::string sceneName = "Fixture";
    std::string gorvoAt = "[0, 0, 0]";
    std::string gorvoRotation = "[0, 0, 0]";
    std::string playerAt = "[25, 0, 25]";
    std::string groundTag = "WoodFloor";
    std::string waypointList = R"(["Waypoints/W0", "Waypoints/W1", "Waypoints/W2", "Waypoints/W3"])";
    std::string brainFields; // more fields of the AICharacterControl, each with a leading comma
    std::string objects;     // more objects, each with a leading comma
    std::string managerComponents; // more components of the GameManager, each with a leading comma
    std::string loseFields;        // more fields of the player's LosePlayer, each with a leading comma

    EnemyFixture() : Driving(rt) {}
    void SetUp() override {
        startTest("enemy");
        rt.setPrefs(store.get());
    }
    void TearDown() override { endTest(rt); }

    static std::string waypoint(int i, const char* at) {
        return R"({"name": "W)" + std::to_string(i) + R"(", "tag": "Waypoint", "active": false, "position": )" + at +
               R"(, "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [1.6, 2, 1.6]}]})";
    }

    std::string text() const {
        return R"({"settings": {"navigation": {"agentRadius": 0.4, "agentHeight": 2, "cellSize": 0.4}}, "objects": [
  {"template": "Playable", "components": [{"type": "SaveWorldCondition"})" + managerComponents + R"(], "children": [
     {"name": "LevelMusic", "components": [
        {"type": "AudioSource", "clip": "sounds/music_level_loop.wav", "loop": true, "volume": 0.6},
        {"type": "VolumeControler", "Volume": 0.6, "MusicOn": true}]},
     {"name": "ChaseMusic", "active": false, "components": [
        {"type": "AudioSource", "clip": "sounds/music_chase_loop.wav", "loop": true, "volume": 0},
        {"type": "VolumeControler", "Volume": 0.7}]}]},
  {"name": "Ground", "tag": ")" + groundTag + R"(", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
  {"name": "Waypoints", "children": [)" +
               waypoint(0, "[-8, 0, -8]") + "," + waypoint(1, "[8, 0, -8]") + "," + waypoint(2, "[8, 0, 8]") + "," +
               waypoint(3, "[-8, 0, 8]") + R"(]},
  {"template": "Gorvo", "position": )" +
               gorvoAt + R"(, "rotation": )" + gorvoRotation + R"(,
   "set": {"AICharacterControl": {"Waypoints": )" + waypointList + R"(,
           "LevelMusic": "GameManager/LevelMusic", "ChaseMusic": "GameManager/ChaseMusic")" +
               brainFields + R"(}}},
  {"template": "Player", "position": )" +
               playerAt + R"(,
   "set": {"ForCamRotate": {"SliderSens": "GameManager/Canvas/PauseMenu/SensSlider"},
           "LosePlayer": {"Manager": "GameManager")" + loseFields + R"(}}})" +
               objects + "]}";
    }

    Scene& load() {
        rt.scenes().add({sceneName, sceneFromText(text(), "enemy.json")});
        std::vector<std::string> errors;
        bool ok = rt.loadNow(rt.scenes().count() - 1, &errors);
        EXPECT_TRUE(ok) << (errors.empty() ? "" : errors.front());
        return *rt.scene();
    }
    // Starts the trace; events() reads what it holds since.
    void listen() { rt.trace().open(traceFile); }

    Scene& scene() { return *rt.scene(); }
    GameObject* find(const char* path) { return scene().findPath(path); }
    GameObject& gorvo() {
        GameObject* o = find("AIThirdPersonController");
        EXPECT_NE(o, nullptr);
        return *o;
    }
    AICharacterControl& brain() { return *gorvo().get<AICharacterControl>(); }
    ThirdPersonCharacter& body() { return *gorvo().get<ThirdPersonCharacter>(); }
    NavAgent& agent() { return *gorvo().get<NavAgent>(); }
    GameObject& player() { return *find("FPSController"); }
    GameObject& waypointObject(int i) { return *find(("Waypoints/W" + std::to_string(i)).c_str()); }
    // The index of the waypoint he is going to, or -1 (chasing, or none).
    int targetIndex() {
        Transform* t = brain().target.get();
        for (int i = 0; i < 4; ++i)
            if (t == &waypointObject(i).transform()) return i;
        return -1;
    }
    VolumeControler& levelMusic() { return *find("GameManager/LevelMusic")->get<VolumeControler>(); }
    VolumeControler& chaseMusic() { return *find("GameManager/ChaseMusic")->get<VolumeControler>(); }
    float volume(const char* path) { return find(path)->get<AudioSource>()->volume(); }
    // Puts the player somewhere at once (its capsule goes along).
    void putPlayer(Vec3 at) { player().transform().setPosition(at); }
    Vec3 gorvoAtNow() { return gorvo().transform().position(); }
};

inline float flatDistance(Vec3 a, Vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

} // namespace gorvo::enemytest
