// The shipped scenes joined by their portals, played headless: out of the area through the front
// door into the house, up the stairs and down again and back out; the back door that wants the
// hair pin; the stone arch that wants ten collectables. Each scene change is traced, with the
// portal's stores and the fade, and the player stands at the spawn point the portal named.
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/flow/game_manager.h"
#include "game/interaction/doors.h"
#include "game/player/for_cam_rotate.h"
#include "game/interaction/level_portal.h"
#include "game/save/collectables.h"
#include "tests/support/files.h"
#include "tests/support/shipped_game.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace gorvo {
namespace {

// Drives the real runtime frame by frame against an in-memory store. A test opens a scene at a
// numbered spawn point, turns the player, walks the capsule into a trigger volume and clicks the
// action button, in that order, because use() insists that the portal is already active. The
// outcome is then read from three places: the current scene and player position, the store, and
// the trace file, which events() parses back. The store outlasts scene loads, so progress and
// items carry over from one open() to the next within a test.
constexpr int kArea = 2, kHouse1 = 3, kHouse2 = 4, kBonus = 5;

struct PortalRoute : ::testing::Test, testsupport::ShippedGame {
    std::filesystem::path traceFile = testsupport::testPath("route", ".jsonl");

    void SetUp() override {
        store->setInt("WakeUpScene", 1); // woken up in the shed before: the area opens in play
        ASSERT_TRUE(rt.trace().open(traceFile));
        store->setObserver([this](const PrefEvent& e) {
            if (e.kind == PrefEvent::Set) rt.trace().emit("pref_set", {{"key", e.key}, {"value", e.value.i}});
        });
    }
    void TearDown() override {
        store->setObserver({});
        rt.trace().close();
        std::filesystem::remove(traceFile);
    }

    void open(int index, int portalIndex) {
        store->setInt("PortalIndex", portalIndex);
        ASSERT_TRUE(ShippedGame::open(index));
        frames(3);
    }
    GameObject& player() { return *rt.scene()->findPath("FPSController"); }
    Vec3 spawn(int i) {
        return rt.scene()->findObjectOfType<GameManager>()->SpawnPoint[static_cast<std::size_t>(i)]->transform().position();
    }
    // Turns the player to a heading, as a drag on the look panel would.
    void face(float heading) {
        player().get<ForCamRotate>()->_RotatingY = -heading;
        frames(2);
    }
    // Walks the capsule to each point in turn at a walking pace, up stairs too.
    void walk(std::initializer_list<Vec3> points) {
        Driving::walk(*player().get<CharacterCapsule>(), points, 400);
    }
    LevelPortal& portal(const std::string& name) {
        GameObject* o = rt.scene()->find(name);
        if (!o || !o->get<LevelPortal>()) throw std::runtime_error("no portal " + name);
        return *o->get<LevelPortal>();
    }
    // Presses the action button of the portal the player stands at, and waits for what follows.
    void use(const std::string& name, double wait = 1.5) {
        LevelPortal& p = portal(name);
        ASSERT_TRUE(p.Active) << "not in range of " << name << " at " << player().transform().position().x << ", "
                              << player().transform().position().z;
        p.ActionButton->get<Button>()->click();
        frames(static_cast<int>(wait * 60));
    }
    void expectAtSpawn(int scene, int index) {
        EXPECT_EQ(rt.scenes().currentIndex(), scene);
        Vec3 at = player().transform().position(), want = spawn(index);
        EXPECT_NEAR(at.x, want.x, 0.05) << "spawn point " << index;
        EXPECT_NEAR(at.z, want.z, 0.05) << "spawn point " << index;
    }
    std::vector<nlohmann::json> events(const std::string& name) const {
        return testsupport::traceEvents(traceFile, name);
    }
    std::vector<int> loads() const {
        std::vector<int> out;
        for (auto& e : events("scene_loaded")) out.push_back(e["index"]);
        return out;
    }
};

TEST_F(PortalRoute, FromTheAreaIntoTheHouseUpTheStairsDownAndOutAgain) {
    open(kArea, 1);
    expectAtSpawn(kArea, 1);
    face(0);
    walk({{0, 0, 5.1f}});
    use("FrontDoor");
    expectAtSpawn(kHouse1, 0);
    EXPECT_EQ(store->getInt("PortalIndex"), 0);
    // Progress is stored as the scene index less one: 2 for the first house scene.
    EXPECT_EQ(store->getInt("levelmanager"), kHouse1 - 1);

    face(0);
    walk({{1.4f, 0, 8.0f}, {1.4f, 0, 12.9f}});
    use("StairsUp");
    expectAtSpawn(kHouse2, 0);
    EXPECT_EQ(store->getInt("levelmanager"), kHouse2 - 1);

    face(180);
    walk({{1.4f, 3.2f, 14.0f}});
    use("StairsDown");
    expectAtSpawn(kHouse1, 1);

    face(180);
    walk({{0, 0, 7.0f}});
    use("FrontDoorIn");
    expectAtSpawn(kArea, 1);
    EXPECT_EQ(loads(), (std::vector<int>{kArea, kHouse1, kHouse2, kHouse1, kArea}));
    // Each use stored the spawn point, the progress, the items and the world, and faded out.
    int fades = 0;
    // Only portal uses fade; the direct load in open() does not, hence four fades against five
    // loads.
    for (auto& e : events("animator_trigger"))
        if (e["object"] == "GameManager" && e["trigger"] == "Do") ++fades;
    EXPECT_EQ(fades, 4);
    int spawns = 0, items = 0, world = 0;
    for (auto& e : events("pref_set")) {
        // Each comparison adds 0 or 1, so these count writes, not changes: HairPin is written on
        // all four uses although nothing here picks it up.
        spawns += e["key"] == "PortalIndex";
        items += e["key"] == "HairPin";
        world += e["key"] == "GorvoArea";
    }
    EXPECT_EQ(spawns, 5); // four uses and the test's own start
    EXPECT_EQ(items, 4);
    EXPECT_EQ(world, 4);
}

TEST_F(PortalRoute, TheBackDoorRefusesWithoutTheHairPinAndOpensWithIt) {
    open(kHouse1, 2);
    expectAtSpawn(kHouse1, 2);
    face(0);
    walk({{5.5f, 0, 17.1f}});
    use("BackDoorIn", 0.5);
    EXPECT_TRUE(portal("BackDoorIn").Hint->activeSelf());
    // With the 30 frames above this makes 150, well past the 90 a successful use gets, so a late
    // scene change would be caught.
    frames(120);
    EXPECT_EQ(rt.scenes().currentIndex(), kHouse1);

    // The scene is opened again, so it starts with the pin already in the store.
    store->setInt("HairPin", 1);
    open(kHouse1, 2);
    face(0);
    walk({{5.5f, 0, 17.1f}});
    use("BackDoorIn");
    expectAtSpawn(kArea, 2);
    EXPECT_EQ(store->getInt("levelmanager", -1), kArea - 1) << "unlocked by the stored hair pin, an open portal";
}

TEST_F(PortalRoute, TheArchRefusesWithNineCollectablesAndOpensWithTen) {
    // The first key has no number: CollectIndex, then CollectIndex1 to CollectIndex8, nine in all.
    // CollectIndex9 below is the tenth.
    for (int i = 0; i < 9; ++i) store->setInt(i ? "CollectIndex" + std::to_string(i) : "CollectIndex", 1);
    open(kArea, 3);
    expectAtSpawn(kArea, 3);
    face(270);
    walk({{-28.9f, 0, 2.0f}});
    use("BonusPortal", 0.5);
    EXPECT_TRUE(portal("BonusPortal").Hint->activeSelf());
    frames(120);
    EXPECT_EQ(rt.scenes().currentIndex(), kArea);

    store->setInt("CollectIndex9", 1);
    open(kArea, 3);
    face(270);
    walk({{-28.9f, 0, 2.0f}});
    use("BonusPortal");
    EXPECT_EQ(rt.scenes().currentIndex(), kBonus);
    EXPECT_EQ(store->getInt("PortalIndex"), 0);
    // Falling back to -1 shows that the key was never written.
    EXPECT_EQ(store->getInt("levelmanager", -1), -1) << "the bonus arch records no progress";
}

TEST_F(PortalRoute, TheMagicDrobeOpensTheWayIntoTheNookOnce) {
    open(kHouse1, 0);
    face(270);
    walk({{-0.6f, 0, 9.0f}});
    rt.scene()->find("LivingRoomDoor")->get<Doors>()->DoSmthng();
    frames(90); // the door swings open
    walk({{-3.0f, 0, 9.0f}, {-4.0f, 0, 9.9f}});
    face(0);
    GameObject* back = rt.scene()->findPath("Place/Furniture/MagicDrobeShell/Back");
    ASSERT_NE(back, nullptr);
    auto* drobe = rt.scene()->find("MagicDrobe")->get<Doors>();
    ASSERT_NE(drobe, nullptr);
    // DoSmthng() is called directly here, without the button, so being in range is checked first.
    ASSERT_TRUE(drobe->Active);
    drobe->DoSmthng();
    frames(90);
    EXPECT_FALSE(back->activeSelf());
    // Looked up again, because the earlier pointer may no longer be valid once the component is
    // gone.
    EXPECT_EQ(rt.scene()->find("MagicDrobe")->get<Doors>(), nullptr) << "used once";
    walk({{-4.0f, 0, 12.9f}}); // through the wardrobe into the nook
    EXPECT_GT(player().transform().position().z, 12.4f);
}

TEST_F(PortalRoute, TheGateLeverOpensTheGateAndStaysToBeUsedAgain) {
    open(kArea, 2);
    face(45);
    walk({{8.5f, 0, 27.5f}, {15.0f, 0, 32.9f}});
    GameObject& lever = *rt.scene()->find("GateLever");
    auto* use = lever.get<Collectables>();
    ASSERT_TRUE(use->Active) << "at " << player().transform().position().x << ", " << player().transform().position().z;
    use->ActionButton->get<Button>()->click();
    frames(2);
    EXPECT_TRUE(rt.scene()->findPath("Gate/Open")->activeSelf());
    EXPECT_FALSE(rt.scene()->findPath("Gate/Closed")->activeSelf());
    EXPECT_NE(rt.scene()->find("OpenGateMarker"), nullptr) << "the car's way out";
    EXPECT_TRUE(lever.activeSelf());
    pressE();
    EXPECT_TRUE(rt.scene()->findPath("Gate/Open")->activeSelf());
    EXPECT_TRUE(lever.activeSelf());
}

TEST_F(PortalRoute, TheWayBackFromTheBonusLevelLeadsToTheArchAndStoresNoWorld) {
    open(kBonus, 0);
    expectAtSpawn(kBonus, 0);
    face(180);
    walk({{0, 0, -21.3f}}); // back to the gate in the arena's south wall
    use("WayBack");
    expectAtSpawn(kArea, 3);
    bool world = false;
    for (auto& e : events("pref_set")) world = world || e["key"] == "GorvoArea";
    EXPECT_FALSE(world);
    // Progress is still recorded on this way back, as 1, even though the world is not.
    EXPECT_EQ(store->getInt("levelmanager", -1), kArea - 1);
}

} // namespace
} // namespace gorvo
