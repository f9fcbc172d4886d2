// Key-item pickups and unlockers: taking an item sets it in memory only and unlocks what the
// pickup lists; a restart before a portal brings the item back; a scene opened with the item
// already stored hides its pickup and starts with its locks open; a fixed switch stays.
#include "game/flow/game_manager.h"
#include "game/interaction/doors.h"
#include "game/interaction/level_portal.h"
#include "game/save/collectables.h"
#include "game/save/inventory.h"
#include "tests/game/interaction/world_fixture.h"

namespace gorvo {
namespace {

using worldtest::door;

struct KeyItems : worldtest::WorldFixture {
    // A pickup at `x` (its volume from x-1 to x+1) that unlocks the door "Shed", the portal "Gate"
    // and the plain object "Sign"; the door and the portal stand well away.
    void pickup(const std::string& name, float x, const std::string& fields = "") {
        objects += R"(, {"name": ")" + name + R"(", "position": [)" + std::to_string(x) + R"(, 0, 0], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [2, 3, 3], "center": [0, 1.5, 0]},
            {"type": "Collectables", "Player": "FPSController", "ActionButton": ")" +
                   worldtest::kButtonPath +
                   R"(", "Door": ["Shed", "Gate", "Sign", null], "PickUpSound": "Sound", "Comment": "UI/Hint2")" +
                   (fields.empty() ? "" : ", " + fields) + "}]}";
    }
    void lockedThings(const std::string& unlockers = "") {
        objects += ", " + door("Shed", 40, R"("Locked": true)") + R"(, {"name": "Gate", "position": [60, 0, 0], "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [5, 3, 3], "center": [0, 1.5, 0]},)" +
                   unlockers + R"({"type": "LevelPortal", "Locked": true, "LevelManager": 1}]},
            {"name": "Sign"}, {"name": "Sound", "active": false})";
    }
    Inventory& inventory() { return get<Inventory>("FPSController"); }
    bool keyed() { return get<Doors>("Shed").pickedKey && get<LevelPortal>("Gate").pickedKey; }
    int soundCopies() {
        int n = -1;
        for (GameObject* o : rt.scene()->roots())
            if (o->name() == "Sound") ++n;
        return n;
    }
};

TEST_F(KeyItems, TakingTheCrowbarSetsItInMemoryShowsTheCommentAndUnlocks) {
    pickup("CrowBar", 0);
    lockedThings();
    open();
    pressE(); // out of range
    EXPECT_EQ(inventory().CrowBar, 0);
    walkTo(-0.5);
    pressE();
    EXPECT_EQ(inventory().CrowBar, 1);
    EXPECT_FALSE(store->hasKey("CrowBar")) << "stored only at a portal";
    EXPECT_TRUE(obj("UI/Hint2").activeSelf()) << "the comment";
    EXPECT_EQ(soundCopies(), 1);
    EXPECT_TRUE(keyed());
    EXPECT_FALSE(button().activeSelf());
    EXPECT_EQ(rt.scene()->findPath("CrowBar"), nullptr) << "gone at the end of the frame";

    // Caught before reaching a portal: the scene restarts as it was stored.
    rt.scene()->findObjectOfType<GameManager>()->Restart();
    seconds(2); // with the advert on the way
    EXPECT_NE(rt.scene()->findPath("CrowBar"), nullptr);
    EXPECT_TRUE(obj("CrowBar").activeSelf());
    EXPECT_EQ(inventory().CrowBar, 0);
    EXPECT_FALSE(get<Doors>("Shed").pickedKey);
}

TEST_F(KeyItems, APickupOfAnotherNameGivesNothingButIsTakenAndUnlocks) {
    pickup("OldKey", 0);
    lockedThings();
    open();
    walkTo(-0.5);
    click();
    const Inventory& inv = inventory();
    EXPECT_EQ(inv.GarageKey + inv.CrowBar + inv.HairPin + inv.Canister, 0);
    EXPECT_FALSE(obj("UI/Hint2").activeSelf());
    EXPECT_EQ(rt.scene()->findPath("OldKey"), nullptr);
    EXPECT_TRUE(keyed());
}

TEST_F(KeyItems, AFixedSwitchStaysAndActsEachTimeItIsUsed) {
    pickup("Lever", 0, R"("notCollect": true, "Trigger": true)");
    objects += R"(, {"name": "GateOpen", "active": false}, {"name": "GateClosed"})";
    lockedThings();
    // The switch's own object carries the TriggerAction it fires.
    objects.insert(objects.find(R"({"type": "Collectables")"),
                   R"({"type": "TriggerAction", "Obj1": "GateOpen", "Obj2": "GateClosed"}, )");
    open();
    walkTo(-0.5);
    click();
    EXPECT_TRUE(obj("GateOpen").activeSelf());
    EXPECT_FALSE(obj("GateClosed").activeSelf());
    EXPECT_TRUE(keyed());
    obj("GateOpen").setActive(false);
    get<Doors>("Shed").pickedKey = false;
    pressE();
    EXPECT_TRUE(obj("GateOpen").activeSelf());
    EXPECT_TRUE(get<Doors>("Shed").pickedKey);
    EXPECT_TRUE(obj("Lever").activeSelf());
    EXPECT_EQ(soundCopies(), 0);
}

TEST_F(KeyItems, ASceneOpenedWithItemsStoredHidesTheirPickupsAndStartsUnlocked) {
    store->setInt("HairPin", 1);
    store->setInt("GarageKey", 1);
    pickup("HairPin", 0);
    pickup("CrowBar", 5);
    pickup("GarageKey", 10); // put right by the world condition, not here
    lockedThings(R"({"type": "Unlocker", "HairPin": true},)");
    objects += ", " + door("Garage", 80, R"("Locked": true)") + ", " + door("Closet", 100, R"("Locked": true)");
    // Unlockers ride on the doors they open; the one for the crowbar finds it not yet held.
    auto addUnlocker = [&](const std::string& name, const std::string& flag) {
        auto at = objects.find(R"({"type": "Doors")", objects.find("\"" + name + "\""));
        objects.insert(at, R"({"type": "Unlocker", ")" + flag + R"(": true}, )");
    };
    addUnlocker("Garage", "GarageKey");
    addUnlocker("Closet", "CrowBar");
    open();
    EXPECT_FALSE(obj("HairPin").activeSelf());
    EXPECT_TRUE(obj("CrowBar").activeSelf());
    EXPECT_TRUE(obj("GarageKey").activeSelf());
    EXPECT_FALSE(get<LevelPortal>("Gate").Locked);
    EXPECT_FALSE(get<Doors>("Garage").Locked);
    EXPECT_TRUE(get<Doors>("Closet").Locked);
    EXPECT_TRUE(get<Doors>("Shed").Locked);
}

// Doors and portals share one lock, but each item is for one kind of it: a door's key held does
// not open a portal that a careless scene gave its unlocker, nor the hair pin a door.
TEST_F(KeyItems, AnUnlockerOpensOnlyTheKindOfLockItsItemIsFor) {
    store->setInt("HairPin", 1);
    store->setInt("GarageKey", 1);
    lockedThings(R"({"type": "Unlocker", "GarageKey": true},)");
    objects.insert(objects.find(R"({"type": "Doors")", objects.find("\"Shed\"")),
                   R"({"type": "Unlocker", "HairPin": true}, )");
    open();
    EXPECT_TRUE(get<LevelPortal>("Gate").Locked);
    EXPECT_TRUE(get<Doors>("Shed").Locked);
    auto said = [&](const std::string& what) {
        for (auto& w : warnings)
            if (w.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(said("Gate has no Doors"));
    EXPECT_TRUE(said("Shed has no LevelPortal"));
}

} // namespace
} // namespace gorvo
