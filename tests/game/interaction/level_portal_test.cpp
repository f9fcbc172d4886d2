// Level portals: what each kind stores, the fade, the load a second later after the advert, the
// refusals with their hint, the button that changes scene from afar, and a portal aimed at a
// scene that does not exist.
#include "game/flow/game_manager.h"
#include "game/interaction/level_portal.h"
#include "game/save/collectables_inventory.h"
#include "tests/game/interaction/world_fixture.h"

#include <set>

namespace gorvo {
namespace {

// An accepted use writes these four keys together, whatever kind of portal it is. A refusal, or
// the change from afar by button, writes none of them.
const std::set<std::string> kItems = {"GarageKey", "CrowBar", "HairPin", "Canister"};
// Kept apart from the items because some accepted uses leave these out: a portal used in scene 2,
// and one named "BonusPortal".
const std::set<std::string> kWorld = {"ClosetFalled", "OwnerRoomOpened", "StairAtticDowned", "GorvoReleased",
                                      "GorvoReleased1", "WindowStone", "CarEscaped", "CloseBoardsItem",
                                      "BridgeBoards", "GorvoArea"};

struct PortalTest : worldtest::WorldFixture {
    // A portal at x = 0 (its volume from -2.5 to 2.5) with an opening sound to copy.
    void portal(const std::string& name, const std::string& fields) {
        // The portal's own fields follow a comma inside its component, so `fields` carries no
        // leading comma. Each call also adds an inactive root "OpenSound" as the model. sounds()
        // allows for a single model, so a test calling this twice would count one copy too many.
        objects += R"(, {"name": ")" + name + R"(", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [5, 3, 3], "center": [0, 1.5, 0]},
            {"type": "LevelPortal", "Hint": "UI/Hint", "OpenSound": "OpenSound", "LoadPan": "UI/Loading")" +
                   (fields.empty() ? "" : ", " + fields) + R"(}]},
            {"name": "OpenSound", "active": false})";
    }
    LevelPortal& thePortal(const std::string& name) { return get<LevelPortal>(name); }
    // Keys written to the store so far, and how many copies of the opening sound were made.
    std::set<std::string> stored() {
        // Read from the trace rather than from the store, so it tells which keys were written even
        // where the value equals the default. Being a set, it hides repeated writes.
        std::set<std::string> out;
        for (auto& e : events("pref_set")) out.insert(e["key"].get<std::string>());
        return out;
    }
    int sounds() {
        // After one use there are two roots named "OpenSound", the model and its copy: -1 + 2 = 1.
        // The inactive model has to be among the roots for this to hold.
        int n = -1; // the model itself
        for (GameObject* o : rt.scene()->roots())
            if (o->name() == "OpenSound") ++n;
        return n;
    }
    // True when all of `part` was written; further keys in `all` do not matter.
    static bool has(const std::set<std::string>& all, const std::set<std::string>& part) {
        for (auto& k : part)
            if (!all.count(k)) return false;
        return true;
    }
    // Not the opposite of has(): with one of the four items written both return false, so a
    // half-finished save fails whichever way a test asks.
    static bool none(const std::set<std::string>& all, const std::set<std::string>& part) {
        for (auto& k : part)
            if (all.count(k)) return false;
        return true;
    }
};

TEST_F(PortalTest, AnOpenPortalStoresEverythingFadesAndLoadsItsSceneASecondLater) {
    // Scene indices run from 0, so six scenes are needed for index 5 to exist.
    sceneCount = 6;
    portal("Door", R"("LevelManager": 5, "PortalIndex": 2)");
    open(0, true);
    walkTo(-1);
    pressE();
    EXPECT_EQ(events("pref_set").size(), 0u) << "the E key does not reach a portal";
    click();
    EXPECT_EQ(store->getInt("PortalIndex", -1), 2);
    // The stored progress is one less than the target scene: 5 - 1 = 4.
    EXPECT_EQ(store->getInt("levelmanager", -1), 4);
    auto keys = stored();
    EXPECT_TRUE(has(keys, kItems));
    EXPECT_TRUE(has(keys, kWorld));
    EXPECT_EQ(triggers("Manager"), std::vector<std::string>{"Do"});
    EXPECT_EQ(sounds(), 1);
    // The first write happens on the click itself, so its time stands for the moment of use when
    // the advert's delay is measured below.
    double used = events("pref_set").front()["t"];

    seconds(0.5);
    EXPECT_GT(get<Image>("Manager/FadeCanvas/Black").color.a, 0.5f) << "the screen darkens";
    // 0.5 + 0.6 = 1.1 s after the click, just past the one-second wait.
    seconds(0.6);
    ASSERT_EQ(events("advert_shown").size(), 1u);
    EXPECT_NEAR(events("advert_shown")[0]["t"].get<double>() - used, 1.0, 0.05);
    seconds(2); // the advert stops time; the scene loads in the same step
    auto loads = events("scene_loaded");
    // The first load is the scene the test opened, the second is the portal's.
    ASSERT_EQ(loads.size(), 2u);
    EXPECT_EQ(loads[1]["index"], 5);
    EXPECT_EQ(rt.scenes().currentIndex(), 5);
    EXPECT_EQ(player().transform().position().x, -12.0f) << "at spawn point 2";
    // The next scene starts dark and lifts.
    seconds(1);
    EXPECT_FALSE(obj("Manager/FadeCanvas/Black").activeSelf());
}

// `loads` stands for more than the scene change: the portal index, the items and the fade are
// expected exactly when it is true, the hint exactly when it is false.
struct StoreCase {
    const char* name;
    const char* objectName;
    const char* fields;
    int scene;      // where the portal is used
    int collected;  // the album's count
    bool loads;     // to scene 1
    bool progress;  // "levelmanager" stored
    bool world;     // the world flags stored
    bool sound;     // the opening sound copied
};

struct PortalStores : PortalTest, ::testing::WithParamInterface<StoreCase> {};

TEST_P(PortalStores, WhatAUseStores) {
    const StoreCase& c = GetParam();
    portal(c.objectName, std::string(R"("LevelManager": 1, "PortalIndex": 1)") + (*c.fields ? ", " : "") + c.fields);
    // A value no case would write: the portal stores 1 - 1 = 0, so a 7 afterwards proves that
    // progress was left alone.
    store->setInt("levelmanager", 7);
    open(c.scene, true);
    // Set after open(), since the album exists only once the scene is loaded, and before the click
    // that reads the count.
    get<CollectablesInventory>("Album").ItemCount = c.collected;
    walkTo(-1);
    click();
    auto keys = stored();
    EXPECT_EQ(keys.count("PortalIndex"), c.loads ? 1u : 0u);
    EXPECT_EQ(has(keys, kItems), c.loads);
    EXPECT_EQ(store->getInt("levelmanager", -1), c.progress ? 0 : 7);
    // All of the world flags or not one of them; a partial save fails both ways.
    EXPECT_TRUE(c.world ? has(keys, kWorld) : none(keys, kWorld));
    EXPECT_EQ(sounds(), c.sound ? 1 : 0);
    EXPECT_EQ(triggers("Manager").size(), c.loads ? 1u : 0u) << "the fade";
    EXPECT_EQ(obj("UI/Hint").activeSelf(), !c.loads);
    seconds(3);
    EXPECT_EQ(rt.scenes().currentIndex(), c.loads ? 1 : c.scene);
    if (!c.loads) {
        // 3 + 2.1 = 5.1 s since the click, just over the hint's five seconds.
        seconds(2.1);
        EXPECT_FALSE(obj("UI/Hint").activeSelf()) << "the hint goes after five seconds";
    }
}

// The values after the fields are scene, collected, loads, progress, world, sound. The two arch
// rows differ only in the count, which pins the threshold at ten.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PortalStores,
    ::testing::Values(StoreCase{"Open", "Door", "", 0, 0, true, true, true, true},
                      StoreCase{"OpenFromTheBonusLevel", "Door", "", 2, 0, true, true, false, true},
                      StoreCase{"LockedWithKey", "Door", R"("Locked": true, "pickedKey": true)", 0, 0, true, false,
                                true, false},
                      StoreCase{"LockedWithoutKey", "Door", R"("Locked": true)", 0, 0, false, false, false, false},
                      StoreCase{"BonusArchWithNine", "BonusPortal", "", 0, 9, false, false, false, false},
                      StoreCase{"BonusArchWithTen", "BonusPortal", "", 0, 10, true, false, false, true}),
    [](const ::testing::TestParamInfo<StoreCase>& i) { return std::string(i.param.name); });

TEST_F(PortalTest, TheButtonChangesSceneFromAfarWithTheLoadingPanelAndNoFade) {
    portal("Door", R"("LevelManager": 1, "PortalIndex": 2)");
    open(0, true);
    thePortal("Door").BackToHausButton(); // the player is ten metres away
    EXPECT_TRUE(obj("UI/Loading").activeSelf());
    EXPECT_EQ(store->getInt("PortalIndex", -1), 2);
    // 1 - 1 = 0, the same rule as for a portal used by hand, though the items are not saved here.
    EXPECT_EQ(store->getInt("levelmanager", -1), 0);
    EXPECT_TRUE(none(stored(), kItems));
    EXPECT_EQ(triggers("Manager"), std::vector<std::string>{});
    seconds(3);
    EXPECT_EQ(rt.scenes().currentIndex(), 1);
}

TEST_F(PortalTest, UsedAgainBeforeTheLoadItStoresAgainAndTheFirstSwitchLoads) {
    portal("Door", R"("LevelManager": 1, "PortalIndex": 1)");
    open(0, true);
    walkTo(-1);
    click();
    // Half of the one-second wait, so the second click lands while the first switch is still
    // pending.
    seconds(0.5);
    click();
    EXPECT_EQ(triggers("Manager"), (std::vector<std::string>{"Do", "Do"}));
    EXPECT_EQ(sounds(), 2);
    seconds(3);
    // The opened scene and one switch. A second switch left running from the later click would
    // make it three.
    EXPECT_EQ(events("scene_loaded").size(), 2u) << "one load";
    EXPECT_EQ(rt.scenes().currentIndex(), 1);
}

TEST_F(PortalTest, APortalToASceneThatDoesNotExistSaysSoAndStaysShut) {
    portal("Door", R"("LevelManager": 9, "PortalIndex": 1)");
    open(0, true);
    walkTo(-1);
    // Drops whatever loading the scene logged, so that the count below belongs to the click alone.
    warnings.clear();
    click();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Door"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("9"), std::string::npos) << warnings[0];
    EXPECT_EQ(events("pref_set").size(), 0u) << "nothing stored";
    EXPECT_EQ(triggers("Manager"), std::vector<std::string>{}) << "the screen stays lit";
    // The button makes the same check of the target, hence a second warning and still no load.
    thePortal("Door").BackToHausButton();
    EXPECT_EQ(warnings.size(), 2u);
    seconds(3);
    EXPECT_EQ(rt.scenes().currentIndex(), 0);
    EXPECT_EQ(events("scene_loaded").size(), 1u);
}

} // namespace
} // namespace gorvo
