// Hiding from the real Gorvo: shut in a wardrobe while he chases, the player is untagged and he
// goes back to his patrol; shutting it from outside does not stop him.
#include "game/interaction/doors.h"
#include "tests/game/enemy/enemy_fixture.h"

namespace gorvo {
namespace {

struct WardrobeGorvo : enemytest::EnemyFixture {
    void SetUp() override {
        EnemyFixture::SetUp();
        sceneName = "House1Floor";
        playerAt = "[20, 0, 19.6]"; // inside the wardrobe, facing its door
        objects = R"(, {"template": "Wardrobe", "name": "Drobe", "position": [20, 0, 20]})";
    }
    Doors& drobe() { return *find("Drobe")->get<Doors>(); }
    int patrols() { return static_cast<int>(events("enemy_patrol").size()); }
    void chase() {
        brain().Alarm = true;
        frames(2);
        ASSERT_EQ(targetIndex(), -1) << "after the player";
    }
};

TEST_F(WardrobeGorvo, ShutInsideWhileHeChasesHeGoesBackToHisPatrol) {
    listen();
    load();
    frames(3);
    ASSERT_TRUE(drobe().Active);
    chase();
    drobe().DoSmthng(); // open
    int before = patrols();
    drobe().DoSmthng(); // and shut from inside
    EXPECT_EQ(player().tag(), "Untagged");
    EXPECT_GE(targetIndex(), 1) << "a waypoint again";
    EXPECT_EQ(patrols(), before + 1);
    EXPECT_FALSE(brain().Alarm);
}

TEST_F(WardrobeGorvo, ShuttingItFromOutsideDoesNotStopHim) {
    playerAt = "[20, 0, 20.45]"; // just outside it, facing away
    listen();
    load();
    frames(3);
    ASSERT_TRUE(drobe().Active);
    chase();
    drobe().DoSmthng();
    drobe().DoSmthng();
    EXPECT_EQ(player().tag(), "Player");
    EXPECT_EQ(targetIndex(), -1);
}

} // namespace
} // namespace gorvo
