// World flags restored and saved, key items, the album, and the activator.
#include "engine/core/runtime.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "game/save/collectables_inventory.h"
#include "game/save/collectables_item.h"
#include "game/save/inventory.h"
#include "game/save/save_world_condition.h"
#include "game/save/save_world_condition_activator.h"
#include "game/save/world_condition_loader.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

// Pairs of objects that show the world before and after each change, and what restores them.
const char* kWorld = R"({"objects": [
  {"name": "GM", "tag": "GameManager", "components": [{"type": "SaveWorldCondition",
     "GarageKey": "W/Key", "GarageKeyClone": "W/KeyClone", "ShedWakeUpScene": "W/Wake", "ShedDoor": "W/Door",
     "ShedTable": "W/Table", "ClosetFall": "W/Closet", "ClosetExit": "W/ClosetExit",
     "OwnerRoomDoorClose": "W/OwnerClosed", "OwnerRoomDoorOpen": "W/OwnerOpen", "StairAttic": "W/Stair",
     "StairAtticDown": "W/StairDown", "CarEscape1": "W/Car", "CarEscape2": "W/CarGone",
     "CloseBoards": "W/Boards", "ClosetTrigger": "W/BoardsGone", "bridgeBoards": "W/Bridge"}]},
  {"name": "FPSController", "tag": "Player", "components": [{"type": "Inventory"}]},
  {"name": "W", "children": [
     {"name": "Key"}, {"name": "KeyClone", "active": false}, {"name": "Wake", "active": false}, {"name": "Door"},
     {"name": "Table"}, {"name": "Closet"}, {"name": "ClosetExit", "active": false}, {"name": "OwnerClosed"},
     {"name": "OwnerOpen", "active": false}, {"name": "Stair"}, {"name": "StairDown", "active": false},
     {"name": "Car"}, {"name": "CarGone", "active": false}, {"name": "Boards"}, {"name": "BoardsGone", "active": false},
     {"name": "Bridge"},
     {"name": "WindowStone", "components": [{"type": "WorldConditionLoader", "ActiveObject": "W/Stone",
                                             "DeactiveObject": "W/StoneTaken"}]},
     {"name": "Stone", "active": false}, {"name": "StoneTaken", "active": false}]},
  {"name": "CloseBoardsItem", "components": [{"type": "SaveWorldConditionActivator", "ActionButton": "UI/ActionButton",
      "Player": "FPSController", "SaveWorldCond": "GM"}]},
  {"name": "Closet", "components": [{"type": "SaveWorldConditionActivator", "ActionButton": "UI/ActionButton",
      "Player": "FPSController", "SaveWorldCond": "GM", "ClosetFall": true}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
     {"name": "ActionButton", "components": [{"type": "UIRect"}, {"type": "Image"}, {"type": "Button"}]}]}
]})";

// Members are destroyed in reverse order, so the store, declared first, outlives the runtime that
// holds a raw pointer to it. Each test gets a new fixture and so starts with an empty store.
struct WorldFixture : ::testing::Test {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    Runtime rt;
    std::vector<std::string> traced; // keys in the order they were set

    void SetUp() override {
        rt.setPrefs(store.get());
        // Other kinds of event are filtered out, so the trace holds writes alone and the order
        // check in the save test isn't disturbed by anything else the store reports.
        store->setObserver([this](const PrefEvent& e) {
            if (e.kind == PrefEvent::Set) traced.push_back(e.key);
        });
        // The same world goes in twice, as index 0 and index 1. Any difference a test sees between
        // the two must then come from the entry itself, not from the objects.
        for (const char* name : {"Shed and Area", "House1Floor"})
            rt.scenes().add({name, sceneFromText(kWorld, "world.json")});
    }
    // The observer captures this and appends to traced, which is destroyed before the runtime and
    // the store. Dropping it here means a late write can't reach a dead vector.
    void TearDown() override { store->setObserver({}); }
    // Opening again stands for a restart: the scene is built anew from its text and the store, so
    // pointers and references taken from the scene before must be fetched again.
    void open(int index = 1) {
        std::vector<std::string> errors;
        ASSERT_TRUE(rt.loadNow(index, &errors)) << (errors.empty() ? "" : errors[0]);
        rt.frame(1.0 / 60);
    }
    // The path is relative to W and must name an object that exists, as the result is used
    // unchecked. activeSelf reads the object's own flag, whatever its parents' state.
    bool shown(const char* path) { return rt.scene()->findPath(std::string("W/") + path)->activeSelf(); }
    // Looked up on each call rather than kept, because open() replaces the scene and the component
    // with it.
    SaveWorldCondition& world() { return *rt.scene()->findObjectOfType<SaveWorldCondition>(); }
};

TEST_F(WorldFixture, TheSceneIsRearrangedToMatchTheStoredFlags) {
    // A null key means an empty store, which is a different case from a key stored as 0. Objects
    // left out of expect are simply not checked.
    struct Case {
        const char* key;
        int stored;
        std::vector<std::pair<const char*, bool>> expect; // object, shown
    };
    // The two rows that store 0 show that a key being present isn't enough: ClosetFalled at 0
    // leaves Closet shown, and GarageKey at 0 leaves Key shown and Stone hidden. In the GarageKey
    // 1 row, WindowStone is absent and so counts as not taken, which brings up Stone and not
    // StoneTaken.
    const std::vector<Case> cases = {
        {nullptr, 0, {{"Wake", true}, {"Door", false}, {"Table", false}, {"Closet", true}, {"Bridge", true}}},
        {"WakeUpScene", 1, {{"Wake", false}, {"Door", true}, {"Table", true}}},
        {"ClosetFalled", 1, {{"Closet", false}, {"ClosetExit", true}}},
        {"ClosetFalled", 0, {{"Closet", true}, {"ClosetExit", false}}},
        {"OwnerRoomOpened", 1, {{"OwnerClosed", false}, {"OwnerOpen", true}}},
        {"StairAtticDowned", 1, {{"Stair", false}, {"StairDown", true}}},
        {"CarEscaped", 1, {{"Car", false}, {"CarGone", true}}},
        {"CloseBoardsItem", 1, {{"Boards", false}, {"BoardsGone", true}}},
        {"BridgeBoards", 1, {{"Bridge", false}}},
        {"GarageKey", 1, {{"Key", false}, {"KeyClone", true}, {"Stone", true}, {"StoneTaken", false}}},
        {"GarageKey", 0, {{"Key", true}, {"KeyClone", false}, {"Stone", false}}},
        {"WindowStone", 1, {{"Stone", false}, {"StoneTaken", false}}}, // without the key nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "no keys");
        // Clearing first keeps the cases independent of their order. The flag has to be stored
        // before open(), since the objects are arranged as the scene comes up.
        store->deleteAll();
        if (c.key) store->setInt(c.key, c.stored);
        open();
        for (auto [path, on] : c.expect) EXPECT_EQ(shown(path), on) << path;
    }
    // The key held and the stone taken: its other state shows.
    store->deleteAll();
    store->setInt("GarageKey", 1);
    store->setInt("WindowStone", 1);
    open();
    EXPECT_FALSE(shown("Stone"));
    EXPECT_TRUE(shown("StoneTaken"));
}

// Both entries hold identical objects, so the flag is worked out from which one is open: 1 for
// index 0 and 0 for index 1. The hasKey check shows that opening the scene doesn't write it.
TEST_F(WorldFixture, GorvoAreaIsSetInMemoryOnlyInTheArea) {
    open(0);
    EXPECT_EQ(world().GorvoArea, 1);
    EXPECT_FALSE(store->hasKey("GorvoArea"));
    open(1);
    EXPECT_EQ(world().GorvoArea, 0);
}

TEST_F(WorldFixture, SaveWorldStoresItsTenKeysInOrderAndNotTheWakeUp) {
    open();
    world().WakeUpScene = 1;
    world().ClosetFalled = 1;
    // Anything set while the scene opened is dropped, so the trace below belongs to SaveWorld
    // alone.
    traced.clear();
    world().SaveWorld();
    // Comparing the whole vector fails on a missing, extra or reordered key. Flags still at 0 are
    // written too: just ClosetFalled was changed among these ten.
    EXPECT_EQ(traced,
              (std::vector<std::string>{"ClosetFalled", "OwnerRoomOpened", "StairAtticDowned",
                                        "GorvoReleased", "GorvoReleased1", "WindowStone", "CarEscaped",
                                        "CloseBoardsItem", "BridgeBoards", "GorvoArea"}));
    EXPECT_FALSE(store->hasKey("WakeUpScene"));
    EXPECT_EQ(store->getInt("ClosetFalled"), 1);
}

TEST_F(WorldFixture, AChangeInMemoryIsLostOnRestartAndOneSavedAtOnceSurvives) {
    open();
    // The two calls differ in where they write: closetFalled() changes the component's field,
    // while WakeUped() also reaches the store. Reopening tells them apart, as the first falls back
    // to 0 and the second stays 1.
    world().closetFalled();
    world().WakeUped();
    open(); // a capture and restart before any portal
    EXPECT_EQ(world().ClosetFalled, 0);
    EXPECT_TRUE(shown("Closet"));
    EXPECT_EQ(world().WakeUpScene, 1);
    EXPECT_FALSE(shown("Wake"));
    // Saving the owner's room before opening it stores 0.
    world().OwnerRoomOpenSave();
    // The default of -1 separates a stored 0 from a missing key. The save writes the flag as it
    // stands in memory, and nothing has raised it in this test.
    EXPECT_EQ(store->getInt("OwnerRoomOpened", -1), 0);
}

TEST_F(WorldFixture, TheBoardsNeedTheCrowbar) {
    for (int crowbar : {0, 1}) {
        SCOPED_TRACE(crowbar);
        store->deleteAll();
        // The player's Inventory takes its items from the store when the scene opens, so the
        // crowbar must be in place before open().
        store->setInt("CrowBar", crowbar);
        open();
        auto* boards = rt.scene()->findPath("CloseBoardsItem")->get<SaveWorldConditionActivator>();
        boards->DoSmthng(); // out of range: nothing
        EXPECT_EQ(world().CloseBoardsItem, 0);
        // Active is what puts the player in range. The scene has no volumes to walk into, so the
        // test sets it by hand.
        boards->Active = true;
        boards->DoSmthng();
        // The loop value doubles as the expected result: with 0 the flag stays 0 and no key
        // appears, with 1 the flag becomes 1 and is stored at once.
        EXPECT_EQ(world().CloseBoardsItem, crowbar);
        EXPECT_EQ(store->hasKey("CloseBoardsItem"), crowbar == 1);
        // Its selectors are unset: nothing else changed.
        EXPECT_EQ(world().ClosetFalled, 0);
    }
    // This is the root object named Closet, not W/Closet, which is the one shown or hidden. It
    // acts in the scene left open by the loop's last pass, where the flag is still 0.
    auto* closet = rt.scene()->findPath("Closet")->get<SaveWorldConditionActivator>();
    closet->Active = true;
    closet->DoSmthng();
    EXPECT_EQ(world().ClosetFalled, 1);
    EXPECT_FALSE(store->hasKey("ClosetFalled")); // memory only
}

// Reads its player's items when it first activates, to show they were there already.
struct ItemWatcher : Behaviour {
    int hairPinSeen = -1;
    void onCreate() override {
        if (auto* p = scene().findWithTag("Player")) hairPinSeen = p->get<Inventory>()->HairPin;
    }
};

TEST(InventoryTest, ItemsAreReadBeforeAnyFirstActivationAndSavedInOrder) {
    auto store = PrefsStore::inMemory();
    store->setInt("HairPin", 1);
    Runtime rt;
    rt.setPrefs(store.get());
    rt.scenes().add({"S", [](Scene& s, std::vector<std::string>&) {
                         // The watcher comes first in the scene, the player later.
                         s.create("Watcher").add<ItemWatcher>();
                         GameObject& p = s.create("FPSController");
                         p.setTag("Player");
                         p.add<Inventory>();
                         return true;
                     }});
    ASSERT_TRUE(rt.loadNow(0));
    auto* inv = rt.scene()->findWithTag("Player")->get<Inventory>();
    EXPECT_EQ(inv->HairPin, 1);
    std::vector<std::string> order;
    // Attached after loading, so that the order holds just the writes made by SaveInventory and by
    // crowBar(), which adds none of its own.
    store->setObserver([&](const PrefEvent& e) {
        if (e.kind == PrefEvent::Set) order.push_back(e.key);
    });
    inv->crowBar();
    // All four items are written, including those still at 0, so the expected order lists
    // GarageKey and Canister although the player has neither.
    inv->SaveInventory();
    // The lambda refers to order, which is destroyed before the runtime and the store. It's
    // detached here so that no later write can reach it.
    store->setObserver({});
    EXPECT_EQ(order, (std::vector<std::string>{"GarageKey", "CrowBar", "HairPin", "Canister"}));
    EXPECT_EQ(store->getInt("CrowBar"), 1);
}

// ---------------------------------------------------------------- the album

std::string albumScene() {
    std::string buttons, models, pickups;
    for (int i = 0; i < 15; ++i) {
        std::string n = std::to_string(i);
        // The comma goes before every entry but the first, as JSON allows none at the end: 0 gives
        // "UI/Album/Slot0" and 1 gives , "UI/Album/Slot1". The std::string is needed because two
        // plain literals can't be added.
        buttons += (i ? ", " : "") + std::string("\"UI/Album/Slot") + n + "\"";
        models += (i ? ", " : "") + std::string("\"Viewer/Model") + n + "\"";
    }
    std::string slots, modelObjs;
    // These are the objects that the paths above point to, so names and numbering must match in
    // both loops. They start inactive, so one that shows has been turned on by the game code.
    for (int i = 0; i < 15; ++i) {
        std::string n = std::to_string(i);
        slots += std::string(i ? "," : "") + R"({"name": "Slot)" + n + R"(", "active": false})";
        modelObjs += std::string(i ? "," : "") + R"({"name": "Model)" + n + R"(", "active": false})";
    }
    // A pickup's place in CollectableItems is its slot: seven nulls put Pickup7 at index 7, the
    // same as its ItemIndex. The list stops there, so slots 8 to 14 have a button and a model but
    // no pickup.
    return R"({"objects": [
      {"name": "Album", "tag": "Inventory", "components": [{"type": "CollectablesInventory",
         "Camera": "Viewer/Camera", "ObjectTurnPan": "UI/Turn", "InventoryPan": "UI/Album",
         "Buttons": [)" +
           buttons + R"(], "Collectables": [)" + models + R"(],
         "CollectableItems": [null, null, null, null, null, null, null, "Pickup7"]}]},
      {"name": "Controls", "tag": "Controls"},
      {"name": "Viewer", "children": [{"name": "Camera", "active": false}, )" +
           modelObjs + R"(]},
      {"name": "UI", "components": [{"type": "Canvas"}], "children": [
         {"name": "ActionButton", "components": [{"type": "UIRect"}, {"type": "Image"}, {"type": "Button"}]},
         {"name": "Turn", "active": false},
         {"name": "Album", "active": false, "children": [)" +
           slots + R"(]}]},
      {"name": "Pickup7", "components": [{"type": "CollectablesItem", "ItemIndex": 7, "ActionButton": "UI/ActionButton",
                                          "Mesh": "Pickup7/Shine"}],
       "children": [{"name": "Shine"}]}
    ]})";
}

struct AlbumFixture : ::testing::Test {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    Runtime rt;
    void SetUp() override {
        rt.setPrefs(store.get());
        rt.scenes().add({"A", sceneFromText(albumScene(), "album.json")});
    }
    void open() {
        std::vector<std::string> errors;
        ASSERT_TRUE(rt.loadNow(0, &errors)) << (errors.empty() ? "" : errors[0]);
        rt.frame(1.0 / 60);
    }
    // Gives null when nothing is at the path, which the pickup test relies on to see that an
    // object was destroyed.
    GameObject* at(const char* p) { return rt.scene()->findPath(p); }
    CollectablesInventory& album() { return *rt.scene()->findObjectOfType<CollectablesInventory>(); }
};

TEST_F(AlbumFixture, PickingUpSlotSevenStoresItAtOnceAndOpensTheAlbumOnIt) {
    // A slot filled beforehand makes the count start at 1, so the pickup has to add to what is
    // stored rather than set it.
    store->setInt("CollectIndex2", 1);
    open();
    EXPECT_EQ(album().ItemCount, 1);
    EXPECT_TRUE(at("UI/Album/Slot2")->activeSelf());
    auto* item = at("Pickup7")->get<CollectablesItem>();
    EXPECT_FALSE(at("UI/ActionButton")->activeSelf()); // hidden on first activation
    item->DoSmthng();                                  // out of range
    EXPECT_FALSE(store->hasKey("CollectIndex7"));
    item->Active = true;
    item->DoSmthng();
    EXPECT_EQ(store->getInt("CollectIndex7"), 1);
    // The store began with CollectIndex2 alone. Empty slots are written as well, and a key of any
    // other name would push the size past 15.
    EXPECT_EQ(store->entries().size(), 15u); // all fifteen slots written
    EXPECT_TRUE(at("UI/Album")->activeSelf());
    EXPECT_TRUE(at("Viewer/Model7")->activeSelf());
    EXPECT_TRUE(at("Viewer/Camera")->activeSelf());
    EXPECT_TRUE(at("UI/Turn")->activeSelf());
    EXPECT_TRUE(at("UI/Album/Slot7")->activeSelf());
    EXPECT_FALSE(at("Controls")->activeSelf());
    EXPECT_EQ(album().ItemCount, 2);
    // Destruction waits for the end of the frame, so item is valid up to here and must not be used
    // afterwards.
    rt.frame(1.0 / 60);
    EXPECT_EQ(at("Pickup7"), nullptr); // destroyed at the end of the frame

    // Closing goes in two steps: the first puts away the model and leaves the album open, the
    // second leaves the album and gives the controls back.
    album().HideCollectables();
    EXPECT_FALSE(at("Viewer/Model7")->activeSelf());
    EXPECT_TRUE(at("UI/Album")->activeSelf());
    album().HideInventory();
    EXPECT_TRUE(at("Controls")->activeSelf());

    // Reopened: the pickup is gone and its button shows.
    open();
    // The scene text creates the pickup again, so it's found but hidden, unlike the null after it
    // was taken. Shine's own flag is off too, not just covered by its parent's.
    EXPECT_FALSE(at("Pickup7")->activeSelf());
    EXPECT_FALSE(at("Pickup7/Shine")->activeSelf());
    EXPECT_TRUE(at("UI/Album/Slot7")->activeSelf());
}

TEST_F(AlbumFixture, AStoredValueOtherThanOneCountsButShowsNothing) {
    store->setInt("CollectIndex7", 2);
    store->setInt("CollectIndex14", 1);
    open();
    // The count is the sum of the stored values, 2 + 1 = 3, not the number of filled slots. Hiding
    // a pickup and showing a button both need a value of exactly 1, so slot 7 stays as if
    // untouched.
    EXPECT_EQ(album().ItemCount, 3);
    EXPECT_TRUE(at("Pickup7")->activeSelf());
    EXPECT_FALSE(at("UI/Album/Slot7")->activeSelf());
    // Slot 14 lies past the end of CollectableItems, so its button must show without a pickup to
    // hide.
    EXPECT_TRUE(at("UI/Album/Slot14")->activeSelf());
}

} // namespace
} // namespace gorvo
