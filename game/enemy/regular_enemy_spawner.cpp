#include "game/enemy/regular_enemy_spawner.h"

#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"
#include "game/save/inventory.h"
#include "game/save/save_world_condition.h"

namespace gorvo {

void RegularEnemySpawner::onCreate() {
    // The world condition reads the store on creation too, and marks a visit to the grounds on its
    // first activation: reading the flag here, the enemy stays away from the grounds until a visit
    // has been saved (the first visit is his day off).
    if (GameObject* o = SaveWorldCond.get())
        if (auto* world = o->get<SaveWorldCondition>()) areaAtOpening_ = world->GorvoArea;
}

void RegularEnemySpawner::onStart() {
    Manager = refTo(scene().findWithTag(names::kGameManagerTag));
    int i = random().indexBelow(static_cast<int>(SpawnPoints.size()));
    Enemy = refTo(scene().findWithTag(names::kEnemyTag));
    GameObject& enemy = *Enemy;
    Vec3 at = requireAt(SpawnPoints, static_cast<std::size_t>(i), "SpawnPoints").transform().position();
    enemy.setActive(false);
    enemy.transform().setPosition(at);
    enemy.setActive(true);

    const std::string& here = scenes().currentName();
    if (here == names::kHouse2Floor) {
        auto& world = SaveWorldCond->require<SaveWorldCondition>("SaveWorldCond");
        auto& items = Inventory->require<gorvo::Inventory>("Inventory");
        auto& released = Manager->require<SaveWorldCondition>("Manager");
        if (world.StairAtticDowned == 1 && items.GarageKey == 1 && released.GorvoReleased != 1) {
            enemy.setActive(false);
            startSequence(ReleaseGorvo());
        }
    }
    if (here == names::kHouse1Floor) {
        auto& items = Inventory->require<gorvo::Inventory>("Inventory");
        auto& released = Manager->require<SaveWorldCondition>("Manager");
        if (items.GarageKey == 1 && released.GorvoReleased1 != 1) enemy.setActive(false);
    }
    if (here == names::kShedAndArea && areaAtOpening_ != 1) enemy.setActive(false);
}

void RegularEnemySpawner::toDoor() {
    GameObject& enemy = *Enemy;
    GameObject& door = *DoorSpawnPoint;
    enemy.setActive(false);
    enemy.transform().setPosition(door.transform().position());
    enemy.setActive(true);
    Trace& trace = runtime().trace();
    if (trace.enabled())
        trace.emit("enemy_released", {{"object", enemy.path()}, {"spawn_point", door.path()}});
}

Sequence RegularEnemySpawner::ReleaseGorvo() {
    co_await wait(kUpperFloorDelay);
    toDoor();
    Manager->require<SaveWorldCondition>("Manager").ReleaseGorvo();
}

Sequence RegularEnemySpawner::ReleaseGorvo1() {
    co_await wait(0);
    toDoor();
    Manager->require<SaveWorldCondition>("Manager").ReleaseGorvo1();
}

void RegularEnemySpawner::ReleaseGorvo1Starter() {
    // Whoever calls it lets him out, wherever he is; the pantry door calls it on its first
    // opening only, so opening it again does not fetch him back.
    startSequence(ReleaseGorvo1());
}

GORVO_REGISTER(RegularEnemySpawner) {
    c.field("SpawnPoints", &RegularEnemySpawner::SpawnPoints)
        .field("DoorSpawnPoint", &RegularEnemySpawner::DoorSpawnPoint)
        .field("SaveWorldCond", &RegularEnemySpawner::SaveWorldCond)
        .field("Inventory", &RegularEnemySpawner::Inventory)
        .op("ReleaseGorvo", &RegularEnemySpawner::ReleaseGorvo)
        .op("ReleaseGorvo1", &RegularEnemySpawner::ReleaseGorvo1)
        .op("ReleaseGorvo1Starter", &RegularEnemySpawner::ReleaseGorvo1Starter);
}

} // namespace gorvo
