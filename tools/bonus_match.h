#pragma once
// A bonus match played by a program, for the benchmark, the soak and the long-match test: the
// shipped "BonusLevel" from the build list, started by walking the player across the start line,
// the player then lifted onto a post out of the Gorvos' reach (so that they hunt and crowd
// round it for as long as the run lasts; the post moves every 8 s, so that they keep walking), the cannon fired by the left Alt key at the nearest
// Gorvo still coming, and, when asked, a crate's remains thrown every second. The limit of the spawner can be
// set to any number of Gorvos.
#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/loader.h"
#include "game/bonus/breakables.h"
#include "game/bonus/record.h"
#include "game/enemy/enemy_spawner.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace gorvo::bonusmatch {

struct Counts {
    int gorvos = 0, shots = 0, debris = 0, steps = 0, effects = 0, objects = 0;
};

class Match {
public:
    // `enemies` 0 keeps the scene's own limit.
    explicit Match(int enemies, std::uint64_t seed = 1) : rt_(seed), enemies_(enemies) {
        rt_.setPrefs(store_.get());
        std::vector<BuildListEntry> list;
        std::vector<LoadError> errors;
        if (!loadBuildList(dataPaths().scenes / "build.json", list, errors))
            throw std::runtime_error("no build list");
        installBuildList(rt_, list);
        start();
    }

    // A new match: the arena loaded afresh (as Play again does), crossed into and set up.
    void start() {
        int index = rt_.scenes().indexOf("BonusLevel");
        std::vector<std::string> why;
        if (index < 0 || !rt_.loadNow(index, &why))
            throw std::runtime_error("BonusLevel does not load: " + (why.empty() ? std::string() : why[0]));
        ++matches_;
        frames(3);
        Scene& s = scene();
        spawner_ = s.findPath("Spawner")->get<EnemySpawner>();
        if (enemies_ > 0) {
            spawner_->MaxMaxEnemies = enemies_;
            spawner_->maxEnemies = static_cast<float>(enemies_) + 0.5f;
        }
        // Across the start line, then onto the post.
        auto* capsule = player().get<CharacterCapsule>();
        for (int i = 0; i < 90; ++i) {
            capsule->move({0, -0.05f, 0.1f});
            frames(1);
        }
        post_ = &s.create("BenchPost");
        post_->add<BoxCollider>().size = Vec3{1.6f, 3, 1.6f};
        movePost(0);
        muzzle_ = s.findPath("FPSController/FirstPersonCharacter/Cannon/Muzzle");
        losePan_ = s.findPath("GameManager/Canvas/LosePan");
        for (GameObject* o : s.objects())
            if (auto* crate = o->get<CrackedBoxes>()) remains_ = crate->BoxDebris;
    }
    // A Gorvo got to the player after all (late ones run very fast) and the lose panel shows.
    bool lost() const { return losePan_ && losePan_->activeSelf(); }
    int matches() const { return matches_; }

    Runtime& runtime() { return rt_; }
    Scene& scene() { return *rt_.scene(); }
    EnemySpawner& spawner() { return *spawner_; }
    GameObject& player() { return *scene().findPath("FPSController"); }

    void frames(int n) {
        for (int i = 0; i < n; ++i) rt_.frame(1.0 / 60);
    }

    // The post and the player on it stand at one of four spots of the field; moving it keeps the
    // Gorvos walking.
    void movePost(int spot) {
        static const Vec3 spots[] = {{0, 0, 0}, {8, 0, -6}, {-8, 0, -6}, {0, 0, 10}};
        Vec3 at = spots[spot % 4];
        post_->transform().setPosition(at + Vec3{0, 1.5f, 0});
        player().setActive(false);
        player().transform().setPosition(at + Vec3{0, 3.05f, 0});
        player().setActive(true);
    }

    // One frame of the match: every `fireEvery` frames the cannon turns to the nearest Gorvo and
    // fires (the key goes down for one frame); every `debrisEvery` frames a crate's remains fly
    // near the post (0: never).
    void step(int fireEvery, int debrisEvery) {
        ++frame_;
        if (frame_ % (8 * 60) == 0) movePost(static_cast<int>(frame_ / (8 * 60)));
        Input& in = rt_.input();
        if (keyHeld_) {
            in.queueKey(Key::LeftAlt, false);
            keyHeld_ = false;
        } else if (fireEvery > 0 && frame_ % fireEvery == 0) {
            if (GameObject* g = nearestGorvo()) {
                Vec3 from = muzzle_->transform().position();
                Vec3 to = g->transform().position() + Vec3{0, 1.0f, 0};
                muzzle_->transform().setRotation(lookRotation(to - from));
            }
            in.queueKey(Key::LeftAlt, true);
            keyHeld_ = true;
        }
        if (debrisEvery > 0 && frame_ % debrisEvery == 0 && remains_) {
            float x = static_cast<float>((frame_ / debrisEvery) % 7) - 3.0f;
            instantiate(remains_, Vec3{x, 3, 4}, Quat{1, 0, 0, 0});
        }
        rt_.frame(1.0 / 60);
    }

    // The nearest Gorvo that is still coming (3 m or more away across: the shot would hit the
    // post on the way to the ones below).
    GameObject* nearestGorvo() {
        GameObject* best = nullptr;
        float bestD = 1e30f;
        Vec3 at = player().transform().position();
        for (GameObject* o : scene().roots())
            if (o->alive() && o->compareTag("Enemy")) {
                Vec3 d = o->transform().position() - at;
                float across = glm::length(Vec2(d.x, d.z));
                if (across >= 3 && across < bestD) bestD = across, best = o;
            }
        return best;
    }
    int score() {
        Record* r = scene().findPath("GameManager")->get<Record>();
        return r ? r->gorvoCounter : 0;
    }

    Counts counts() {
        Counts c;
        for (GameObject* o : scene().roots()) {
            if (!o->alive()) continue;
            const std::string& n = o->name();
            ++c.objects;
            if (n == "BonusGorvo") ++c.gorvos;
            else if (n == "Shot") ++c.shots;
            else if (n == "CrateDebris" || n == "Burst") ++c.debris;
            else if (n == "WoodStep" || n == "GrassStep") ++c.steps;
            else if (n == "PortalEffect" || n == "Vanish" || n == "GoalEffect") ++c.effects;
        }
        return c;
    }

private:
    std::unique_ptr<PrefsStore> store_ = PrefsStore::inMemory();
    Runtime rt_;
    EnemySpawner* spawner_ = nullptr;
    GameObject* muzzle_ = nullptr;
    GameObject* post_ = nullptr;
    GameObject* losePan_ = nullptr;
    int enemies_ = 0;
    int matches_ = 0;
    Template remains_;
    long frame_ = 0;
    bool keyHeld_ = false;
};

} // namespace gorvo::bonusmatch
