/*
 * Turns free places into enemies and keeps count of them. onFrame starts SpawnDelay sequences,
 * each of which ends in Spawn; Spawn makes the copy, sets its pace from EnemyCounter and remembers
 * it in made_. enemyKilled gives the place back, and nextFallen hands out the dead copy
 * separately, found by its lost tag.
 */
#include "game/enemy/enemy_spawner.h"

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_checks.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

namespace {

// The body of a Gorvo; reached through the registry so that the spawner works with any walking
// body that registers these fields.
constexpr const char* kBodyClass = "ThirdPersonCharacter";

// Does nothing if the class, the field or its number setter is missing, so a misspelt field name
// shows only as an unchanged pace.
void setBodyNumber(Component& body, const char* field, double value) {
    const FieldInfo* f = body.classInfo() ? body.classInfo()->field(field) : nullptr;
    if (f && f->setNumber) f->setNumber(body, value);
}

} // namespace

// A counter of 0 gives 0.5, 1.0 and 0.35 s; 0.5 gives 1.0, 1.5 and 0.25 s; from 1.25 on the result
// stays at 1.75, 2.25 and 0.1 s.
EnemySpawner::Pace EnemySpawner::paceFor(float enemyCounter) {
    float c = std::min(enemyCounter, kMaxPaceCounter);
    return {c + 0.5f, c + 1.0f, std::max(0.35f - 0.2f * c, kMinStepRate)};
}

// With maxEnemies 3.4 and one enemy alive, 2.4 places are free: two delays are started, one in
// each of two frames, and then no more until one ends or a place comes free.
void EnemySpawner::onFrame() {
    // One delay for each free place at most: a frame with room otherwise starts one more every
    // frame, and frames go on while the game is paused, where none of them runs out.
    if (hasRoom() && static_cast<float>(pending_) < std::floor(freePlaces())) startSequence(SpawnDelay());
}

namespace {
// Counts a delay as pending for as long as it exists, however it ends.
struct Pending {
    int& count;
    explicit Pending(int& c) : count(c) { ++count; }
    ~Pending() { --count; }
    // A copy would lower the count a second time when destroyed.
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
};
} // namespace

Sequence EnemySpawner::SpawnDelay() {
    // A local of the sequence, so the delay still counts as pending while Spawn runs.
    Pending pending(pending_);
    co_await wait(3);
    Spawn();
}

// Skips the limit on pending delays that onFrame keeps; the delay is still counted, and Spawn
// still checks for room.
void EnemySpawner::SpawnDelayStarter() {
    startSequence(SpawnDelay());
}

void EnemySpawner::Spawn() {
    // Asked again because the room may have been filled during the wait.
    if (!hasRoom()) return;
    if (SpawnPoints.empty()) throwMissingReference(typeid(GameObject), "SpawnPoints");
    int i = random().indexBelow(static_cast<int>(SpawnPoints.size()));
    Vec3 at = SpawnPoints[static_cast<std::size_t>(i)]->transform().position();
    GameObject* copy = instantiate(Enemy, at, Quat{1, 0, 0, 0});
    if (!copy) throwMissingReference(typeid(GameObject), "Enemy");
    enemy = refTo(copy);
    // Forgets copies already destroyed, so the list does not grow through a long match.
    std::erase_if(made_, [](const Ref<GameObject>& g) { return !g; });
    made_.push_back(enemy);
    // Read before the counter is raised below, so the first copy gets the starting pace.
    Pace pace = paceFor(EnemyCounter);
    if (Component* body = findComponent(*copy, kBodyClass)) {
        setBodyNumber(*body, "m_MoveSpeedMultiplier", pace.moveSpeed);
        setBodyNumber(*body, "m_AnimSpeedMultiplier", pace.animSpeed);
        setBodyNumber(*body, "StepRate", pace.stepRate);
    }
    instantiate(PortalEffect, copy->transform().position(), eulerToQuat({-90, 0, 0}));
    ++currentEnemies;
    EnemyCounter += 0.01f;
}

void EnemySpawner::enemyKilled() {
    // The limit is tested before the step, so it can end slightly above: with MaxMaxEnemies 10,
    // 9.9 becomes 10.25 and stays there, which is still ten whole places.
    if (maxEnemies < static_cast<float>(MaxMaxEnemies)) maxEnemies += 0.35f;
    currentEnemies -= 1;
}

// Each fallen copy is returned once, as it leaves the list here. One already destroyed is passed
// over, so the caller must ask while the body still exists.
GameObject* EnemySpawner::nextFallen() {
    for (auto it = made_.begin(); it != made_.end(); ++it) {
        GameObject* g = it->get();
        if (g && !g->compareTag("Enemy")) {
            made_.erase(it);
            return g;
        }
    }
    return nullptr;
}

// The header names this struct a friend, which lets it register the private EnemyCounter.
struct EnemySpawnerFields {
    static void describe(ClassBuilder<EnemySpawner>& c) {
        using C = EnemySpawner;
        c.field("Enemy", &C::Enemy)
            .field("PortalEffect", &C::PortalEffect)
            .field("enemy", &C::enemy)
            .field("SpawnPoints", &C::SpawnPoints)
            .field("MaxMaxEnemies", &C::MaxMaxEnemies)
            .field("maxEnemies", &C::maxEnemies)
            .field("currentEnemies", &C::currentEnemies)
            .field("EnemyCounter", &C::EnemyCounter);
        c.op("Spawn", &C::Spawn)
            .op("SpawnDelay", &C::SpawnDelay)
            .op("SpawnDelayStarter", &C::SpawnDelayStarter);
    }
};

GORVO_REGISTER(EnemySpawner) {
    EnemySpawnerFields::describe(c);
}

GORVO_SCENE_CHECK(enemy_spawner) {
    report.scene().forEach([&](GameObject& o) {
        for (auto* s : o.getAll<EnemySpawner>()) {
            if (!s->Enemy) report.warn(&o, "EnemySpawner", "Enemy", "no enemy to copy");
            if (!s->PortalEffect)
                report.warn(&o, "EnemySpawner", "PortalEffect", "no effect for a new enemy");
            bool anyPoint = std::any_of(s->SpawnPoints.begin(), s->SpawnPoints.end(),
                                        [](const Ref<GameObject>& p) { return bool(p); });
            if (!anyPoint) report.warn(&o, "EnemySpawner", "SpawnPoints", "no spawn point");
            // Templates are exempt from the tag rule; the checks above apply to them as well.
            if (!report.isTemplate() && o.tag() != "EnemySpawner")
                report.warn(&o, "EnemySpawner", "", "the spawner's object must be tagged \"EnemySpawner\"");
        }
        return true;
    });
}

} // namespace gorvo
