/*
 * Keeps the story's flags as ints and makes the scene agree with them. One table ties each store
 * key to its field, and loading, saving and lookup by name all go through it. onCreate loads the
 * flags, onStart swaps scene objects to match, and the operations then set flags during play. Some
 * store their flag at once; the others wait for SaveWorld.
 */
#include "game/save/save_world_condition.h"

#include "engine/core/runtime.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/registry.h"
#include "game/core/keys.h"
#include "game/core/names.h"
#include "game/core/story_way.h"
#include "game/save/inventory.h"

namespace gorvo {

namespace {
// Each only if the reference is set.
void show(const Ref<GameObject>& o) {
    if (o) o->setActive(true);
}
void hide(const Ref<GameObject>& o) {
    if (o) o->setActive(false);
}

// The world's flags, each once: the store's key and the field that holds it, in the order they
// are stored. SaveWorld stores all but the wake-up, which WakeUped stores at once.
struct WorldFlag {
    const char* key;
    // A pointer to a member, so one loop can reach a different field of the same object for each
    // row.
    int SaveWorldCondition::*field;
    bool storedBySaveWorld;
};
// A new flag needs a row here: without one it is not loaded, not written by SaveWorld and not
// found by flag().
constexpr WorldFlag kWorldFlags[] = {
    {keys::kWakeUpScene, &SaveWorldCondition::WakeUpScene, false},
    {keys::kClosetFalled, &SaveWorldCondition::ClosetFalled, true},
    {keys::kOwnerRoomOpened, &SaveWorldCondition::OwnerRoomOpened, true},
    {keys::kStairAtticDowned, &SaveWorldCondition::StairAtticDowned, true},
    {keys::kGorvoReleased, &SaveWorldCondition::GorvoReleased, true},
    {keys::kGorvoReleased1, &SaveWorldCondition::GorvoReleased1, true},
    {keys::kWindowStone, &SaveWorldCondition::WindowStone, true},
    {keys::kCarEscaped, &SaveWorldCondition::CarEscaped, true},
    {keys::kCloseBoardsItem, &SaveWorldCondition::CloseBoardsItem, true},
    {keys::kBridgeBoards, &SaveWorldCondition::BridgeBoards, true},
    {keys::kGorvoArea, &SaveWorldCondition::GorvoArea, true},
};
} // namespace

// The pointer leads into this object's own field. Writing through it changes the flag in memory
// but stores nothing.
int* SaveWorldCondition::flag(std::string_view key) {
    for (const WorldFlag& f : kWorldFlags)
        if (key == f.key) return &(this->*f.field);
    return nullptr;
}

// Runs before onStart, which relies on these values. A flag with no stored key keeps the value the
// scene data gave it.
void SaveWorldCondition::onCreate() {
    PrefsStore& p = prefs();
    for (const WorldFlag& f : kWorldFlags)
        if (p.hasKey(f.key)) this->*f.field = p.getInt(f.key);
}

// Does not look at the flag's value, so the caller must have set it. Ways are only switched on
// here, never off.
void SaveWorldCondition::showWays(std::string_view key) {
    scene().forEach([&](GameObject& o) {
        if (auto* way = o.get<StoryWay>(); way && way->Flag == key) o.setActive(true);
        return true;
    });
}

void SaveWorldCondition::onStart() {
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    // The player's Inventory must have loaded its items by now, which it does in its onCreate.
    if (Player->require<Inventory>("Player").GarageKey == 1) {
        hide(GarageKey);
        show(GarageKeyClone);
    }
    // Tested the other way round from the flags below: 0, as in a new game, sets up the wake-up
    // scene, and any other value leaves the shed as the scene has it.
    if (WakeUpScene == 0) {
        show(ShedWakeUpScene);
        hide(ShedDoor);
        hide(ShedTable);
    }
    // Here and below only the exact value 1 rearranges anything; 0 leaves the scene's own
    // arrangement.
    if (ClosetFalled == 1) {
        hide(ClosetFall);
        show(ClosetExit);
    }
    if (OwnerRoomOpened == 1) {
        hide(OwnerRoomDoorClose);
        show(OwnerRoomDoorOpen);
    }
    if (StairAtticDowned == 1) {
        hide(StairAttic);
        show(StairAtticDown);
    }
    if (CarEscaped == 1) {
        hide(CarEscape1);
        show(CarEscape2);
    }
    if (CloseBoardsItem == 1) {
        hide(CloseBoards);
        show(ClosetTrigger);
    }
    if (BridgeBoards == 1) hide(bridgeBoards);
    // The ways the story has opened (the boards across the bridge).
    scene().forEach([&](GameObject& o) {
        // A way whose Flag is "BridgeBoards" appears when that field is 1. An unknown name gives
        // null and is passed over. WindowStone, GorvoReleased, GorvoReleased1 and GorvoArea have
        // no block of their own above, so here they act only through such ways.
        if (auto* way = o.get<StoryWay>(); way && !way->Flag.empty())
            if (int* f = flag(way->Flag); f && *f == 1) o.setActive(true);
        return true;
    });
    // Stored by the next SaveWorld, not now.
    if (scenes().currentName() == names::kShedAndArea) GorvoArea = 1;
}

// Has to store the flag itself, since SaveWorld skips it. The shed's objects are not touched here.
void SaveWorldCondition::WakeUped() {
    WakeUpScene = 1;
    prefs().setInt(keys::kWakeUpScene, 1);
    prefs().save();
}

// Shows the same swap as onStart but stores nothing: until SaveWorld runs, a reload reads the old
// value.
void SaveWorldCondition::closetFalled() {
    ClosetFalled = 1;
    hide(ClosetFall);
    show(ClosetExit);
}

void SaveWorldCondition::OwnerRoomOpen() {
    OwnerRoomOpened = 1;
    hide(OwnerRoomDoorClose);
    show(OwnerRoomDoorOpen);
}

// Stores the field as it stands, so OwnerRoomOpen must come first; called alone in a new game it
// would store 0.
void SaveWorldCondition::OwnerRoomOpenSave() {
    prefs().setInt(keys::kOwnerRoomOpened, OwnerRoomOpened);
    prefs().save();
}

void SaveWorldCondition::CloseBoardsItemSave() {
    CloseBoardsItem = 1;
    prefs().setInt(keys::kCloseBoardsItem, 1);
    prefs().save();
    hide(CloseBoards);
    show(ClosetTrigger);
}

// Repeats what onStart does for this flag, so the player sees the change without a reload. Calling
// it twice ends in the same state.
void SaveWorldCondition::BridgeBoardsSave() {
    BridgeBoards = 1;
    prefs().setInt(keys::kBridgeBoards, 1);
    prefs().save();
    hide(bridgeBoards);
    showWays(keys::kBridgeBoards);
}

// Writes ten of the eleven flags, those still 0 included, each followed by its own save. Memory
// wins over the store, so a flag set by DoStairAtticDown, CarEscape or the two release operations
// becomes lasting here.
void SaveWorldCondition::SaveWorld() {
    for (const WorldFlag& f : kWorldFlags) {
        if (!f.storedBySaveWorld) continue;
        prefs().setInt(f.key, this->*f.field);
        prefs().save();
    }
}

GORVO_REGISTER(SaveWorldCondition) {
    using S = SaveWorldCondition;
    c.field("Player", &S::Player)
        .field("GarageKey", &S::GarageKey)
        .field("GarageKeyClone", &S::GarageKeyClone)
        .field("ShedWakeUpScene", &S::ShedWakeUpScene)
        .field("ShedDoor", &S::ShedDoor)
        .field("ShedTable", &S::ShedTable)
        .field("ClosetFall", &S::ClosetFall)
        .field("ClosetExit", &S::ClosetExit)
        .field("OwnerRoomDoorClose", &S::OwnerRoomDoorClose)
        .field("OwnerRoomDoorOpen", &S::OwnerRoomDoorOpen)
        .field("StairAttic", &S::StairAttic)
        .field("StairAtticDown", &S::StairAtticDown)
        .field("CarEscape1", &S::CarEscape1)
        .field("CarEscape2", &S::CarEscape2)
        .field("CloseBoards", &S::CloseBoards)
        .field("ClosetTrigger", &S::ClosetTrigger)
        .field("bridgeBoards", &S::bridgeBoards)
        .field("WakeUpScene", &S::WakeUpScene)
        .field("ClosetFalled", &S::ClosetFalled)
        .field("OwnerRoomOpened", &S::OwnerRoomOpened)
        .field("StairAtticDowned", &S::StairAtticDowned)
        .field("WindowStone", &S::WindowStone)
        .field("CarEscaped", &S::CarEscaped)
        .field("GorvoReleased", &S::GorvoReleased)
        .field("GorvoReleased1", &S::GorvoReleased1)
        .field("CloseBoardsItem", &S::CloseBoardsItem)
        .field("BridgeBoards", &S::BridgeBoards)
        .field("GorvoArea", &S::GorvoArea);
    // The strings are the names scene data calls, so they must stay the same even if a method is
    // renamed.
    c.op("WakeUped", &S::WakeUped)
        .op("closetFalled", &S::closetFalled)
        .op("OwnerRoomOpen", &S::OwnerRoomOpen)
        .op("OwnerRoomOpenSave", &S::OwnerRoomOpenSave)
        .op("CloseBoardsItemSave", &S::CloseBoardsItemSave)
        .op("BridgeBoardsSave", &S::BridgeBoardsSave)
        .op("DoStairAtticDown", &S::DoStairAtticDown)
        .op("CarEscape", &S::CarEscape)
        .op("ReleaseGorvo", &S::ReleaseGorvo)
        .op("ReleaseGorvo1", &S::ReleaseGorvo1)
        .op("SaveWorld", &S::SaveWorld);
}

} // namespace gorvo
