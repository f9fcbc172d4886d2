// The bonus level's spawner: the first Gorvos 3 s after the match starts, never more than the
// limit allows, replacements after kills, and the pace of later copies.
#include "bonus_fixture.h"

namespace gorvo::bonustest {
namespace {

GORVO_REGISTER(FixtureGorvo) {}

using BonusSpawner = BonusFixture;

TEST_F(BonusSpawner, ThreeGorvosShowUpInQuickSuccessionThreeSecondsAfterTheStartAndNoFourth) {
    load();
    obj("Spawner").setActive(true);
    seconds(2.9);
    EXPECT_EQ(count("Gorvo"), 0);
    EXPECT_EQ(spawner().currentEnemies, 0);
    seconds(0.2);
    EXPECT_EQ(count("Gorvo"), 3);
    seconds(10);
    EXPECT_EQ(count("Gorvo"), 3);
    EXPECT_EQ(spawner().currentEnemies, 3);
    EXPECT_EQ(count("Effect"), 0); // each spawn's effect went after its second
    for (GameObject* g : all("Gorvo")) {
        Vec3 p = g->transform().position();
        EXPECT_TRUE(p == Vec3(20, 0, 20) || p == Vec3(-20, 0, 20)) << p.x;
        EXPECT_NEAR(glm::angle(g->transform().rotation()), 0, 1e-5f);
    }
}

TEST_F(BonusSpawner, AKilledGorvoIsReplacedThreeSecondsLater) {
    load();
    obj("Spawner").setActive(true);
    // The stand-in dies as a Gorvo does: the counters change, the copy goes 0.8 s later.
    auto kill = [&] {
        --spawner().currentEnemies;
        spawner().maxEnemies += 0.35f;
        scene().destroy(*all("Gorvo").front(), 0.8);
    };
    seconds(3.5);
    ASSERT_EQ(count("Gorvo"), 3);
    EXPECT_EQ(spawner().pendingDelays(), 0) << "one delay for each place, none left over";
    for (double at : {0.0, 6.0}) { // just after the arena filled, and long after
        seconds(at);
        kill();
        seconds(2.9);
        EXPECT_EQ(spawner().currentEnemies, 2);
        seconds(0.2);
        EXPECT_EQ(spawner().currentEnemies, 3);
        EXPECT_EQ(count("Gorvo"), 3);
    }
}

// Frames go on while the game is paused, and time does not: no more delays wait than there are
// places, and none of them is lost (the Gorvos come 3 s of play after the match starts).
TEST_F(BonusSpawner, APausedMatchHoldsOneDelayAPlace) {
    load();
    obj("Spawner").setActive(true);
    rt.time().setTimeScale(0);
    frames(600);
    EXPECT_EQ(spawner().pendingDelays(), 3);
    rt.time().setTimeScale(1);
    seconds(3.1);
    EXPECT_EQ(count("Gorvo"), 3);
    EXPECT_EQ(spawner().pendingDelays(), 0);
    // A spawner switched off ends its delays, and counts them ended.
    spawner().maxEnemies = 6;
    frames(3);
    EXPECT_EQ(spawner().pendingDelays(), 3);
    obj("Spawner").setActive(false);
    EXPECT_EQ(spawner().pendingDelays(), 0);
}

TEST_F(BonusSpawner, WholeLimitStaysAtMostTheCeilingWhateverTheFraction) {
    load();
    obj("Spawner").setActive(true);
    spawner().maxEnemies = 5.3f; // a kill may take it 0.35 past MaxMaxEnemies
    seconds(4);
    EXPECT_EQ(count("Gorvo"), 5);
    // Spawn re-checks the room itself, so a direct call cannot overfill the arena either.
    spawner().Spawn();
    EXPECT_EQ(count("Gorvo"), 5);
}

TEST(BonusSpawnerPace, LaterGorvosAreFasterUpToTheCapAndTheirStepsNeverComeEveryFrame) {
    struct Row {
        int n; // the n-th enemy of a match
        float move, anim, step;
    };
    const Row rows[] = {
        {1, 0.5f, 1.0f, 0.35f},     {2, 0.51f, 1.01f, 0.348f},
        {101, 1.5f, 2.0f, 0.15f},   {126, 1.75f, 2.25f, 0.1f}, // the floor and the cap begin here
        {176, 1.75f, 2.25f, 0.1f},                             // would have been 0: a step object every frame
        {600, 1.75f, 2.25f, 0.1f}, // would have been 6.49 and 6.99: forty-five times the first's pace
        {5000, 1.75f, 2.25f, 0.1f},
    };
    for (const Row& r : rows) {
        float counter = 0;
        for (int i = 1; i < r.n; ++i) counter += 0.01f; // as the spawner adds it, copy by copy
        EnemySpawner::Pace p = EnemySpawner::paceFor(counter);
        EXPECT_NEAR(p.moveSpeed, r.move, 5e-4f) << r.n;
        EXPECT_NEAR(p.animSpeed, r.anim, 5e-4f) << r.n;
        EXPECT_NEAR(p.stepRate, r.step, 1e-4f) << r.n;
    }
}

} // namespace
} // namespace gorvo::bonustest
