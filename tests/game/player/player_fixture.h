#pragma once
// A small playground for the player's behaviours, built from scene-file text: a wooden floor
// (x -5..5) next to a grassy one (x 5..15), both with their tops at y 0; the player's body with its
// capsule, audio source, camera pivot and floor scanner; and a canvas with the joystick (left half),
// the look panel (right half), the Jump button (bottom right) and the sensitivity slider. One
// frame is one physics step, unless a test says otherwise.
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "game/player/dinamic_joystick.h"
#include "game/player/first_person_controller.h"
#include "game/player/floor_scanner.h"
#include "game/player/for_cam_rotate.h"
#include "game/player/rotation_panel.h"
#include "tests/game/game_fixture.h"
#include "tests/support/drive.h"
#include "tests/support/files.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace gorvo::playertest {

inline std::string clips(const char* kind) {
    std::string s = "[";
    for (int i = 1; i <= 3; ++i)
        s +=
            std::string(i > 1 ? ", " : "") + "\"sounds/footstep_" + kind + "_" + std::to_string(i) + ".wav\"";
    return s + "]";
}

struct PlayerFixture : gametest::GameFixture, testsupport::Driving {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    Runtime rt{1};
    // Scene data a test may change before load().
    std::string playerPosition = "[0, 0.02, 0]";
    std::string bodyFields;     // more members of the FirstPersonController, each with a leading comma
    std::string lookFields;     // more members of the ForCamRotate
    std::string joystickFields; // more members of the DinamicJoystick
    std::string objects;        // more objects, each with a leading comma

    PlayerFixture() : Driving(rt) {}
    void SetUp() override {
        startTest("player");
        rt.setPrefs(store.get());
        rt.scenes().add({"Player", [this](Scene& s, std::vector<std::string>& errors) {
                             std::vector<LoadError> errs;
                             bool ok = loadSceneText(s, text(), "player.json", errs);
                             for (auto& e : errs) errors.push_back(e.format());
                             return ok;
                         }});
    }
    void TearDown() override { endTest(rt); }

    std::string text() const {
        return R"({"settings": {"gravity": [0, -10, 0]}, "objects": [
  {"name": "Wood", "tag": "WoodFloor", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [10, 1, 40]}]},
  {"name": "Grass", "tag": "GrassFloor", "position": [10, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [10, 1, 40]}]},
  {"name": "FPSController", "tag": "Player", "position": )" +
               playerPosition + R"(,
   "components": [
     {"type": "CharacterCapsule", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
     {"type": "AudioSource", "playOnAwake": false},
     {"type": "FirstPersonController", "m_IsWalking": true, "m_WalkSpeed": 3, "m_RunSpeed": 6,
      "m_RunstepLenghten": 0.5, "m_JumpSpeed": 5, "m_StickToGroundForce": 10, "m_GravityMultiplier": 2,
      "m_StepInterval": 3, "m_UseHeadBob": true,
      "VolWoodStep": 0.7, "VolGrassStep": 0.4, "VolStoneStep": 0.9, "VolGroundStep": 0.5,
      "m_FootstepSounds": )" +
               clips("wood") + R"(, "m_GrassStep": )" + clips("grass") + R"(,
      "m_StoneStep": )" +
               clips("stone") + R"(, "m_GroundStep": )" + clips("ground") + R"(,
      "m_JumpSound": "sounds/jump_wood.wav", "m_JumpSoundGrass": "sounds/jump_grass.wav",
      "m_JumpSoundStone": "sounds/jump_stone.wav", "m_JumpSoundGround": "sounds/jump_ground.wav",
      "m_LandSound": "sounds/land_wood.wav", "m_LandSoundGrass": "sounds/land_grass.wav",
      "m_LandSoundStone": "sounds/land_stone.wav", "m_LandSoundGround": "sounds/land_ground.wav",
      "FloorScanner": "FPSController/Scanner")" +
               bodyFields + R"(},
     {"type": "ForCamRotate", "SliderSens": "UI/Sens", "_mouseSensivity": 50, "TiltMax": 60, "TiltMin": 40)" +
               lookFields + R"(}],
   "children": [
     {"name": "FirstPersonCharacter", "tag": "MainCamera", "position": [0, 1.6, 0],
      "components": [{"type": "Camera"}]},
     {"name": "Scanner", "position": [0, 0.3, 0], "components": [{"type": "FloorScanner", "Range": 1}]}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
     {"name": "Joystick",
      "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]},
                     {"type": "Image"},
                     {"type": "DinamicJoystick", "Background": "UI/Joystick/Ring",
                      "Handle": "UI/Joystick/Ring/Knob")" +
               joystickFields + R"(}],
      "children": [{"name": "Ring", "active": false,
                    "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "size": [200, 200]},
                                   {"type": "Image", "raycastTarget": false}],
                    "children": [{"name": "Knob", "components": [{"type": "UIRect", "size": [80, 80]}]}]}]},
     {"name": "Look",
      "components": [{"type": "UIRect", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "size": [0, 0]},
                     {"type": "Image"}, {"type": "Rotation_Panel"}]},
     {"name": "Jump",
      "components": [{"type": "UIRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                      "size": [100, 100], "anchoredPosition": [-20, 20]},
                     {"type": "Image"}, {"type": "VirtualButton"}]},
     {"name": "Sens",
      "components": [{"type": "UIRect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "size": [10, 10]},
                     {"type": "Slider", "min": 0, "max": 100, "value": 50}]}]})" +
               objects + "]}";
    }

    Scene& load() {
        std::vector<std::string> errors;
        bool ok = rt.loadNow(0, &errors);
        EXPECT_TRUE(ok) << (errors.empty() ? "" : errors.front());
        return *rt.scene();
    }
    // Starts recording the trace; sounds() reads what it heard.
    void listen() { rt.trace().open(traceFile); }
    // "oneshot sounds/footstep_wood_2.wav" for every sound played since listen().
    std::vector<std::string> sounds() const {
        std::vector<std::string> out;
        for (auto& j : testsupport::traceEvents(traceFile, "sound_played"))
            out.push_back(j["kind"].get<std::string>() + " " + j["clip"].get<std::string>());
        return out;
    }

    void frame(double dt) { rt.frame(dt); }
    Scene& scene() { return *rt.scene(); }
    GameObject& obj(const char* path) {
        GameObject* o = scene().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    GameObject& player() { return obj("FPSController"); }
    FirstPersonController& body() { return *player().get<FirstPersonController>(); }
    CharacterCapsule& capsule() { return *player().get<CharacterCapsule>(); }
    AudioSource& source() { return *player().get<AudioSource>(); }
    DinamicJoystick& joystick() { return *obj("UI/Joystick").get<DinamicJoystick>(); }
    ForCamRotate& look() { return *player().get<ForCamRotate>(); }
    Vec3 position() { return player().transform().position(); }

    void pointer(PointerEvent::Kind kind, int id, Vec2 at) { rt.input().queuePointer({kind, id, at}); }
    // Presses the Jump button for one frame (pressed and released through the UI).
    void pressJump() {
        Vec2 at = screenCenter(obj("UI/Jump"));
        pointer(PointerEvent::Down, 7, at);
        steps(1);
        pointer(PointerEvent::Up, 7, at);
    }
};

} // namespace gorvo::playertest
