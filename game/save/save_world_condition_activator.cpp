/*
 * Turns one use of an object into marks in the shared SaveWorldCondition. Five marks are chosen by
 * the flags set on the object, the two board marks by the object's own name. A mark that is
 * already 1 is left alone.
 */
#include "game/save/save_world_condition_activator.h"

#include "engine/scene/registry.h"
#include "game/core/names.h"
#include "game/save/inventory.h"
#include "game/save/save_world_condition.h"

namespace gorvo {

void SaveWorldConditionActivator::DoSmthng() {
    if (!Active) return;
    SaveWorldCondition& w = SaveWorldCond->require<SaveWorldCondition>("SaveWorldCond");
    const std::string& name = object().name();
    // These are separate ifs, so one use sets several marks when several flags are on.
    if (w.ClosetFalled != 1 && ClosetFall) w.ClosetFalled = 1;
    if (w.OwnerRoomOpened != 1 && OwnerRoomOpen) w.OwnerRoomOpened = 1;
    if (w.StairAtticDowned != 1 && StairAtticDown) w.StairAtticDowned = 1;
    if (w.WindowStone != 1 && StoneFromWindow) w.WindowStone = 1;
    if (w.CloseBoardsItem != 1 && name == names::kCloseBoardsItem) {
        // Without the crowbar nothing is recorded, and a later use with it held still can be.
        if (Player->require<Inventory>("Player").CrowBar == 1) w.CloseBoardsItemSave();
    }
    if (w.BridgeBoards != 1 && name == names::kBridgeBoards) w.BridgeBoardsSave();
    if (w.CarEscaped != 1 && CarEscaped) w.CarEscaped = 1;
}

GORVO_REGISTER(SaveWorldConditionActivator) {
    using A = SaveWorldConditionActivator;
    c.base<Interactive>();
    c.field("Player", &A::Player)
        .field("SaveWorldCond", &A::SaveWorldCond)
        .field("ClosetFall", &A::ClosetFall)
        .field("OwnerRoomOpen", &A::OwnerRoomOpen)
        .field("StairAtticDown", &A::StairAtticDown)
        .field("StoneFromWindow", &A::StoneFromWindow)
        .field("CarEscaped", &A::CarEscaped);
}

} // namespace gorvo
