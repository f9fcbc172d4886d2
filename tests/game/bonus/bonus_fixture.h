#pragma once
// A small bonus arena built from scene-file text: a grass floor, the "GameManager" object with
// the score, the spawner with its points and a stand-in Gorvo (a kinematic body that dies from a
// counting projectile the way the real one does), the cannon with its fire button, a crate, the
// ball and its goal, the start trigger with two music tracks and an animated prop, and the
// player's body with its view probe. The scene is named "BonusLevel" unless a test picks the
// second entry of the list, "Elsewhere", which holds the same objects.
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/bonus/record.h"
#include "game/core/names.h"
#include "game/enemy/enemy_spawner.h"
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

namespace gorvo::bonustest {

// Stands in for a Gorvo in these tests: dies from a projectile tagged "Bullet" the way the bonus
// level's enemy does (tag off, the spawner's counters, the score) and is gone 0.8 s later.
struct FixtureGorvo : Behaviour {
    int deaths = 0;
    void onTriggerEnter(Collider& other) override {
        if (!object().compareTag(names::kEnemyTag) || !other.object().compareTag(names::kBulletTag)) return;
        ++deaths;
        object().setTag(names::kUntagged);
        auto* spawner = scene().findPath("Spawner")->get<EnemySpawner>(); // found even while it is off
        if (spawner->maxEnemies < static_cast<float>(spawner->MaxMaxEnemies)) spawner->maxEnemies += 0.35f;
        --spawner->currentEnemies;
        ++scene().findWithTag(names::kGameManagerTag)->get<Record>()->gorvoCounter;
        scene().destroy(object(), 0.8);
    }
};

inline std::string arenaText(const std::string& extra) {
    return R"({"objects": [
  {"name": "Grass", "tag": "GrassFloor", "position": [0, -0.5, 0],
   "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
  {"name": "GameManager", "tag": "GameManager",
   "components": [{"type": "Record", "Records": "UI/Records", "GorvoCounter": "UI/Records/Score",
                   "RecordCounter": "UI/Records/Best"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Records", "active": false, "children": [
      {"name": "Score", "components": [{"type": "UIRect"}, {"type": "Label", "text": "-"}]},
      {"name": "Best", "components": [{"type": "UIRect"}, {"type": "Label", "text": "-"}]},
      {"name": "Gorvos", "components": [{"type": "UIRect"}, {"type": "Label", "text": "-"},
                                        {"type": "GorvoCounter", "Records": "GameManager"}]},
      {"name": "Record", "components": [{"type": "UIRect"}, {"type": "Label", "text": "-"},
                                        {"type": "RecordCounter", "Records": "GameManager"}]}]},
    {"name": "Fire", "components": [{"type": "UIRect", "size": [100, 100]}, {"type": "Image"},
        {"type": "Button", "onClick": [{"object": "FPSController", "class": "CannonPlayer", "op": "Shoot"}]}]},
    {"name": "InteractiveControls", "components": [{"type": "UIRect"}], "children": [
      {"name": "ActionButton", "components": [{"type": "UIRect"}, {"type": "Image"}, {"type": "Button"}]}]}]},
  {"name": "Templates", "active": false, "children": [
    {"name": "Gorvo", "tag": "Enemy", "components": [
       {"type": "RigidBody", "isKinematic": true},
       {"type": "SphereCollider", "radius": 0.6, "isTrigger": true, "center": [0, 1, 0]},
       {"type": "FixtureGorvo"}]},
    {"name": "Effect", "components": [{"type": "ObjDestroyer", "TimeToDestroy": 1}]},
    {"name": "Shot", "tag": "Projectile", "components": [
       {"type": "SphereCollider", "radius": 0.15}, {"type": "RigidBody", "mass": 2, "useGravity": false},
       {"type": "Bullet", "BoxDebris": "Templates/Burst"}]},
    {"name": "Burst", "components": [{"type": "Debris1"}]},
    {"name": "Cheer"},
    {"name": "Remains", "components": [{"type": "Debris1"}], "children": [
       {"name": "Piece", "components": [{"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
                                        {"type": "RigidBody", "useGravity": false}, {"type": "Debris"}]}]}]},
  {"name": "Spawner", "tag": "EnemySpawner", "components": [
     {"type": "EnemySpawner", "Enemy": "Templates/Gorvo", "PortalEffect": "Templates/Effect",
      "SpawnPoints": ["Points/A", "Points/B"], "MaxMaxEnemies": 5, "maxEnemies": 3, "currentEnemies": 0}]},
  {"name": "Points", "children": [{"name": "A", "position": [20, 0, 20]}, {"name": "B", "position": [-20, 0, 20]}]},
  {"name": "Music", "components": [{"type": "AudioSource", "clip": "sounds/music_bonus_1_loop.wav", "loop": true}]},
  {"name": "Music1", "components": [{"type": "AudioSource", "clip": "sounds/music_bonus_2_loop.wav", "loop": true}]},
  {"name": "Prop", "components": [{"type": "Animator", "controller": "anim/door.json"}],
   "children": [{"name": "Hinge"}]},
  {"name": "Starter", "position": [0, 1, 10], "components": [
     {"type": "BoxCollider", "isTrigger": true, "size": [4, 2, 2]},
     {"type": "BonusLevelStarter", "EnemySpawner": "Spawner", "Music": "Music", "Music1": "Music1",
      "musicIndex": 0, "AnimationObjects": ["Prop"], "GorvoPlayCam": "PlayCam"}]},
  {"name": "PlayCam", "components": [{"type": "Camera"}]},
  {"name": "FPSController", "tag": "Player", "position": [0, 0.02, 0], "components": [
     {"type": "CharacterCapsule", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]},
     {"type": "CannonPlayer", "Cannon": "FPSController/Muzzle", "Bullet": "Templates/Shot",
      "ShootButton": "UI/Fire", "FireRate": 0.5, "ShotForce": 40}],
   "children": [
     {"name": "Muzzle", "position": [0, 1.4, 0.6]},
     {"name": "PlayerView", "position": [0, 1, 0.8],
      "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.8, 1.6, 1.0]}]}]})" +
           extra + "]}";
}

struct BonusFixture : gametest::GameFixture, testsupport::Driving {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    Runtime rt{1};
    std::string extra; // more objects, each with a leading comma

    BonusFixture() : Driving(rt) {}

    void SetUp() override {
        startTest("bonus");
        rt.setPrefs(store.get());
        for (const char* name : {names::kBonusLevel, "Elsewhere"})
            rt.scenes().add({name, [this](Scene& s, std::vector<std::string>& errs) {
                                 return sceneFromText(arenaText(extra), "bonus-fixture.json")(s, errs);
                             }});
        rt.trace().open(traceFile);
    }
    void TearDown() override { endTest(rt); }

    Scene& load(int index = 0) {
        std::vector<std::string> errors;
        EXPECT_TRUE(rt.loadNow(index, &errors)) << (errors.empty() ? "" : errors.front());
        frames(1);
        return *rt.scene();
    }
    Scene& scene() { return *rt.scene(); }
    GameObject& obj(const char* path) {
        GameObject* o = scene().findPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    EnemySpawner& spawner() { return *obj("Spawner").get<EnemySpawner>(); }
    Record& record() { return *obj("GameManager").get<Record>(); }
    std::string text(const char* path) { return obj(path).get<Label>()->text; }
    // Live objects at the scene's root with this name.
    int count(const std::string& name) {
        int n = 0;
        for (GameObject* o : scene().roots())
            if (o->alive() && o->name() == name) ++n;
        return n;
    }
    std::vector<GameObject*> all(const std::string& name) {
        std::vector<GameObject*> out;
        for (GameObject* o : scene().roots())
            if (o->alive() && o->name() == name) out.push_back(o);
        return out;
    }
    // Moves the player's capsule by code to z over a few physics steps.
    void walkTo(float z) { slide(*obj("FPSController").get<CharacterCapsule>(), 2, z, 20); }
};

} // namespace gorvo::bonustest
