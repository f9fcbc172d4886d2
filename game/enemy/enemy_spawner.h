#pragma once
// The bonus level's source of Gorvos: once the match has started it copies the enemy template at
// a random spawn point 3 s after a frame in which there is room, up to a limit that grows as the
// player kills them, and makes every new copy a little faster than the one before. No more
// delays are pending than there are free places, so a kill is replaced 3 s later.
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"

#include <vector>

namespace gorvo {

class EnemySpawner : public Behaviour {
public:
    Template Enemy;
    Template PortalEffect;
    Ref<GameObject> enemy; // the copy made last
    std::vector<Ref<GameObject>> SpawnPoints;
    int MaxMaxEnemies = 0;
    // Room for another enemy while maxEnemies - 1 >= currentEnemies.
    float maxEnemies = 0;
    int currentEnemies = 0;

    // The pace of the n-th copy of a match: its body's speed factors and seconds between steps.
    struct Pace {
        float moveSpeed;
        float animSpeed;
        float stepRate;
    };
    // The interval between footsteps never falls below this. Left to fall, it reaches 0 at the
    // 176th enemy of a match, and from there every late Gorvo would leave a step object every
    // frame; the floor only changes Gorvos from the 126th on, which already run flat out.
    static constexpr float kMinStepRate = 0.1f;
    // The pace stops growing at the 126th enemy of a match (move 1.75, playback 2.25, a step
    // each 0.1 s): the counter adds 0.01 a copy for ever, and a Gorvo's ground speed goes with
    // move × playback, so the 600th of a long match would cover about eleven times the ground the
    // 126th does.
    static constexpr float kMaxPaceCounter = 1.25f;
    static Pace paceFor(float enemyCounter);

    bool hasRoom() const { return maxEnemies - 1 >= static_cast<float>(currentEnemies); }
    // How many more fit: the whole part of this is the number of delays that may be pending.
    float freePlaces() const { return maxEnemies - static_cast<float>(currentEnemies); }
    // Delays started and not yet run out (or stopped).
    int pendingDelays() const { return pending_; }
    // Adds one enemy if there is room.
    void Spawn();
    // One of the copies died of a projectile: it leaves room, and the room grows by 0.35 while
    // it is below MaxMaxEnemies.
    void enemyKilled();
    Sequence SpawnDelay();
    void SpawnDelayStarter();

    float enemyCounter() const { return EnemyCounter; }
    // The next of this spawner's copies that has lost its "Enemy" tag (died of a projectile)
    // since it was last asked, or nullptr: the score's trace names the Gorvo with it.
    GameObject* nextFallen();

protected:
    void onFrame() override;

private:
    friend struct EnemySpawnerFields;
    float EnemyCounter = 0; // +0.01 a copy
    int pending_ = 0;
    // The copies made and not yet gone (or reported fallen); never more than the arena holds.
    std::vector<Ref<GameObject>> made_;
};

} // namespace gorvo
