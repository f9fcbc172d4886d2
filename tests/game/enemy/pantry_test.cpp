// The ground floor's pantry door, as shipped: its first opening of a visit calls the release,
// which always brings Gorvo out at the pantry and raises "GorvoReleased1" (held back with the
// garage key, or walking his rounds before it is taken); opening it again does not fetch him.
#include "engine/core/trace.h"
#include "game/interaction/doors.h"
#include "game/player/for_cam_rotate.h"
#include "game/save/save_world_condition.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

struct Pantry : ::testing::TestWithParam<int>, testsupport::ShippedGame {
    int released = 0;

    Pantry() : ShippedGame(Adverts::Unsupported, 3) {}
    void SetUp() override {
        rt.trace().setObserver([this](const TraceEvent& e) {
            released += e.event == "enemy_released";
        });
    }
    void TearDown() override { rt.trace().setObserver({}); }
    GameObject& find(const char* path) { return *rt.scene()->findPath(path); }
    Vec3 gorvoAt() { return find("AIThirdPersonController").transform().position(); }
};

TEST_P(Pantry, TheFirstOpeningLetsGorvoOutAndTheNextDoNot) {
    int garageKey = GetParam();
    store->setInt("GarageKey", garageKey);
    ASSERT_TRUE(open("House1Floor"));
    frames(2);
    EXPECT_EQ(find("AIThirdPersonController").activeSelf(), garageKey == 0) << "held back with the key";
    // In the kitchen, facing the pantry door.
    GameObject& player = find("FPSController");
    player.setActive(false);
    player.transform().setPosition({5.6f, 0, 11.7f});
    player.transform().setRotation(eulerToQuat({0, 90, 0}));
    player.get<ForCamRotate>()->_RotatingY = -90; // the look keeps the body's heading
    player.setActive(true);
    frames(5);
    Doors& door = *find("Doors/PantryDoor").get<Doors>();
    ASSERT_TRUE(door.Active);
    pressE();
    frames(30);
    ASSERT_EQ(released, 1);
    EXPECT_TRUE(find("AIThirdPersonController").activeSelf());
    EXPECT_EQ(find("GameManager").get<SaveWorldCondition>()->GorvoReleased1, 1);
    // Out, he walks off (and shuts the door behind him, an ordinary door); opened again, it
    // leaves him where he walks.
    find("AIThirdPersonController").transform().setPosition({-5.5f, 0, 8});
    frames(70);
    if (door.isOpen()) {
        pressE();
        frames(70);
    }
    ASSERT_FALSE(door.isOpen());
    pressE();
    frames(70);
    ASSERT_TRUE(door.isOpen());
    EXPECT_EQ(released, 1);
    EXPECT_GT(glm::distance(gorvoAt(), Vec3(7.3f, 0, 11.7f)), 3.0f);
}

INSTANTIATE_TEST_SUITE_P(Shipped, Pantry, ::testing::Values(0, 1),
                         [](const auto& c) { return c.param ? "GarageKeyHeld" : "BeforeTheKey"; });

} // namespace
} // namespace gorvo
