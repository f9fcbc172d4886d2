/*
 * At scene start, finds the player and the game manager by tag and, on the object with the window
 * stone's name, picks which of two objects shows.
 */
#include "game/save/world_condition_loader.h"

#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"
#include "game/save/inventory.h"
#include "game/save/save_world_condition.h"

namespace gorvo {

void WorldConditionLoader::onStart() {
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    WorldCondSave = refTo(scene().findWithTag(names::kGameManagerTag));
    if (object().name() != names::kWindowStone) return;
    const Inventory& inv = Player->require<Inventory>("Player");
    const SaveWorldCondition& w = WorldCondSave->require<SaveWorldCondition>("WorldCondSave");
    // With the key held, a mark of 0 shows ActiveObject and a mark of 1 swaps it for
    // DeactiveObject; without the key this method leaves both as they were.
    if (inv.GarageKey == 1 && w.WindowStone == 0) ActiveObject->setActive(true);
    if (inv.GarageKey == 1 && w.WindowStone == 1) {
        ActiveObject->setActive(false);
        DeactiveObject->setActive(true);
    }
}

GORVO_REGISTER(WorldConditionLoader) {
    using W = WorldConditionLoader;
    c.field("ActiveObject", &W::ActiveObject)
        .field("DeactiveObject", &W::DeactiveObject)
        .field("WorldCondSave", &W::WorldCondSave)
        .field("Player", &W::Player)
        .field("WindowStone", &W::WindowStone);
}

} // namespace gorvo
