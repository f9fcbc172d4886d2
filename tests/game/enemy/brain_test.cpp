// The enemy's brain: the patrol's picks and pauses, the alarm, the chase and its end, the music it
// swaps, and what happens when he reaches the player.
#include "enemy_fixture.h"

#include "engine/core/random.h"

#include <cmath>
#include <set>

namespace gorvo::enemytest {
namespace {

using EnemyBrain = EnemyFixture;

// Reads each waypoint's own switch, not its parents'. The brain turns a waypoint on when it
// becomes the target and off on arrival, so while he walks the count is 1.
int activeWaypoints(EnemyFixture& f) {
    int n = 0;
    for (int i = 0; i < 4; ++i) n += f.waypointObject(i).activeSelf() ? 1 : 0;
    return n;
}

// The pick falls in the first frame, so the seed is set before load() and each seed gives a new
// first leg.
TEST_F(EnemyBrain, FirstLegNeverGoesToTheFirstWaypoint) {
    std::set<int> picks;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        rt.random().reseed(seed);
        load();
        frames(1);
        int i = targetIndex();
        EXPECT_NE(i, 0) << "seed " << seed;
        ASSERT_GE(i, 0) << "seed " << seed;
        EXPECT_TRUE(waypointObject(i).activeSelf());
        EXPECT_EQ(activeWaypoints(*this), 1) << "only the target is on";
        picks.insert(i);
    }
    // Comparing the whole set checks both sides: the first waypoint is left out, and each of the
    // other three does come up within the twelve seeds.
    EXPECT_EQ(picks, (std::set<int>{1, 2, 3}));
}

TEST_F(EnemyBrain, PausesWholeSecondsAtEachWaypointAndThenMayGoAnywhere) {
    listen();
    load();
    std::set<int> later;
    int arrivals = 0;
    double arrivedAt = -1;
    int heading = -1;
    // The loop is a small state machine. While arrivedAt is negative he is walking, and his target
    // being switched off marks the arrival; otherwise he is pausing, until a new leg begins. The
    // bound of 150 simulated seconds keeps a stuck enemy from hanging the test.
    for (int f = 0; f < 60 * 150 && arrivals < 6; ++f) {
        frames(1);
        int i = targetIndex();
        ASSERT_GE(i, 0);
        if (arrivedAt < 0 && !waypointObject(i).activeSelf()) {
            arrivedAt = rt.time().time();
            heading = i;
            EXPECT_LT(flatDistance(gorvoAtNow(), waypointObject(i).transform().position()), 2.5f);
            EXPECT_TRUE(brain().MainNextWay.running());
        }
        // A changed target is not enough to see the pause end, because NextWay may pick the
        // waypoint he stands on. The index then stays the same, and its being switched on again is
        // the sign.
        if (arrivedAt >= 0 && (i != heading || waypointObject(i).activeSelf())) {
            double pause = rt.time().time() - arrivedAt;
            // NextWay waits whole seconds from the frame it started: the arrival's physics step.
            EXPECT_GE(pause, 4.0 - 2 * kFrame);
            EXPECT_LE(pause, 9.0 + 2 * kFrame);
            // Whole seconds are checked by distance to the nearest one: a pause of 5.98 s is 0.02
            // from 5 or 6 at the closest, within two frames, while 5.5 s would fail.
            EXPECT_NEAR(pause, std::round(pause), 2 * kFrame);
            later.insert(i);
            ++arrivals;
            arrivedAt = -1;
        }
    }
    EXPECT_EQ(arrivals, 6);
    // The loop stops in the frame where the sixth pause ends, so the last leg counted is the one
    // that follows it: 1 + 6 = 7.
    EXPECT_EQ(events("enemy_patrol").size(), 7u); // the first leg and one after each pause
    EXPECT_EQ(events("enemy_patrol")[0]["object"], "AIThirdPersonController");
}

TEST_F(EnemyBrain, AWaypointSwitchedOnUnderHimIsANewArrival) {
    // Both entries are the same waypoint: every pick of NextWay is the one he stands on.
    waypointList = R"(["Waypoints/W1", "Waypoints/W1"])";
    // He starts on the waypoint itself. The first leg skips entry 0, but entry 1 is the same
    // object, so he has arrived without walking.
    gorvoAt = "[8, 0, -8]";
    listen();
    load();
    frames(3);
    EXPECT_FALSE(waypointObject(1).activeSelf()) << "arrived at once";
    seconds(30);
    auto legs = events("enemy_patrol");
    // Even with the longest pause of 9 s, new legs come by about 9, 18 and 27 s, which with the
    // first makes four inside the 30 s.
    ASSERT_GE(legs.size(), 4u) << "a pause, a pick of the same waypoint, another pause, ...";
    for (std::size_t k = 1; k < legs.size(); ++k) {
        double gap = legs[k]["t"].get<double>() - legs[k - 1]["t"].get<double>();
        EXPECT_GE(gap, 4.0 - 3 * kFrame);
        EXPECT_LE(gap, 9.0 + 3 * kFrame);
        EXPECT_EQ(legs[k]["waypoint"], "Waypoints/W1");
    }
    EXPECT_LT(flatDistance(gorvoAtNow(), {8, 0, -8}), 0.5f) << "he stays";
}

TEST_F(EnemyBrain, SightingWhileWaitingCutsThePauseShort) {
    listen();
    load();
    frames(1);
    int i = targetIndex();
    // Put him on his waypoint: he arrives at the next physics step and waits.
    gorvo().transform().setPosition(waypointObject(i).transform().position());
    frames(3);
    ASSERT_FALSE(waypointObject(i).activeSelf());
    ASSERT_TRUE(brain().MainNextWay.running());
    seconds(1);

    // Set by hand in place of a sighting; the brain takes it up on its next frame and clears it.
    brain().Alarm = true;
    frames(1);
    EXPECT_FALSE(brain().Alarm);
    EXPECT_TRUE(brain().Stop);
    EXPECT_FALSE(brain().MainNextWay.running()) << "the pause is over";
    EXPECT_EQ(brain().target.get(), &player().transform());
    EXPECT_FLOAT_EQ(agent().speed, 0.9f);
    EXPECT_FLOAT_EQ(body().StepRate, 0.35f);
    // A chase begins with this wide give-up distance, whatever ChaseDistance says, and narrows to
    // ChaseDistance later.
    EXPECT_FLOAT_EQ(brain().ChaseDistance1, 50.0f);
    EXPECT_FALSE(find("AIThirdPersonController/View")->activeSelf());
    EXPECT_TRUE(find("AIThirdPersonController/Alarm")->activeSelf());
    ASSERT_EQ(events("enemy_alarm").size(), 1u);

    std::size_t legs = events("enemy_patrol").size();
    // Longer than the longest pause of 9 s, so a NextWay still running would have sent him to a
    // waypoint by now.
    seconds(9.5);
    EXPECT_EQ(events("enemy_patrol").size(), legs) << "no waypoint after the cut pause";
    EXPECT_EQ(brain().target.get(), &player().transform());
    EXPECT_FALSE(waypointObject(i).activeSelf());
}

TEST_F(EnemyBrain, ChaseSpeedOnTheGroundsIsAHairFaster) {
    // The speed depends on the scene's name, which therefore has to be set before load();
    // elsewhere the chase runs at 0.9.
    sceneName = "Shed and Area";
    load();
    frames(1);
    brain().Alarm = true;
    frames(1);
    EXPECT_FLOAT_EQ(agent().speed, 0.95f);
}

TEST_F(EnemyBrain, SightingBeyondFiftyUnitsEndsTheChaseInTheSameFrame) {
    gorvoAt = "[-10, 0, -10]";
    playerAt = "[30, 0, 30]"; // 56.6 away
    listen();
    load();
    frames(1);
    // The alarm starts the chase and the distance check then ends it within one frame, since 56.6
    // is over the starting limit of 50. What is left to see afterwards is the patrol state.
    brain().Alarm = true;
    frames(1);
    EXPECT_FALSE(brain().Stop);
    EXPECT_GE(targetIndex(), 1) << "straight back to a patrol leg, never the first waypoint";
    EXPECT_FLOAT_EQ(agent().speed, 0.5f);
    EXPECT_FLOAT_EQ(body().StepRate, 0.5f);
    EXPECT_FALSE(find("AIThirdPersonController/Alarm")->activeSelf());
    int alarms = 0;
    // The alarm object is off again by the end of the frame, so the trace is what shows that it
    // sounded. The comparison adds 1 for each match.
    for (auto& e : events("sound_played")) alarms += e["clip"] == "sounds/alarm_loop.wav";
    EXPECT_EQ(alarms, 1) << "on and off in the same frame";

    // The chase music still starts a second later, over a patrol.
    seconds(0.9);
    EXPECT_FALSE(find("GameManager/ChaseMusic")->activeSelf());
    seconds(0.15);
    // StopMethod does not cancel the delayed start of the music: it is still off 0.9 s after the
    // alarm frame and on at 1.05 s.
    EXPECT_TRUE(find("GameManager/ChaseMusic")->activeSelf());
    EXPECT_NEAR(volume("GameManager/ChaseMusic"), 0.7f, 1e-4f);
    EXPECT_TRUE(levelMusic().MusicOff);
    EXPECT_FALSE(levelMusic().MusicOn);
    // The sight comes back 2 s after StopMethod.
    EXPECT_FALSE(find("AIThirdPersonController/View")->activeSelf());
    // This brings the time since StopMethod to about 2.05 s, just past the return of his sight.
    seconds(1);
    EXPECT_TRUE(find("AIThirdPersonController/View")->activeSelf());
}

TEST_F(EnemyBrain, TheGiveUpDistanceShrinksFifteenSecondsIntoAChase) {
    // Well below both 50 and the 20 units kept between them, so the same distance is within reach
    // early in the chase and out of reach once the limit changes.
    brainFields = R"(, "ChaseDistance": 12)";
    load();
    frames(1);
    brain().Alarm = true;
    frames(1);
    agent().setEnabled(false); // he stands, the player keeps 20 m off
    putPlayer(gorvoAtNow() + Vec3(20, 0, 0));
    // The two waits end at 14.8 and 15.2 s, one on each side of the change.
    seconds(14.8);
    EXPECT_TRUE(brain().Stop) << "inside 50";
    seconds(0.4);
    EXPECT_FLOAT_EQ(brain().ChaseDistance1, 12.0f);
    EXPECT_FALSE(brain().Stop) << "beyond 12 once the 15 s are up";
}

TEST_F(EnemyBrain, StopMethodDuringAPatrolSendsHimToAnotherWaypointSlower) {
    load();
    frames(2);
    std::set<int> picks;
    for (int k = 0; k < 12; ++k) {
        // Called outside a chase, it must still pick a new leg at once: the target is read before
        // another frame runs. Twelve calls give the first waypoint ample chance to turn up if it
        // were allowed.
        brain().StopMethod();
        picks.insert(targetIndex());
        EXPECT_FLOAT_EQ(agent().speed, 0.5f);
        EXPECT_FLOAT_EQ(body().StepRate, 0.5f);
        frames(1);
    }
    EXPECT_EQ(picks.count(0), 0u) << "never the first waypoint";
    EXPECT_FALSE(brain().Stop);
    // His sight was on and stays on (the wardrobe hides the player from it anyway).
    EXPECT_TRUE(find("AIThirdPersonController/View")->activeSelf());
}

TEST_F(EnemyBrain, AChaseSwapsTheMusicAndStopMethodSwapsItBack) {
    listen();
    load();
    frames(1);
    brain().Alarm = true;
    frames(1);
    agent().setEnabled(false); // he stands, so the player stays within reach
    seconds(1.05);
    ASSERT_TRUE(find("GameManager/ChaseMusic")->activeSelf());
    EXPECT_NEAR(volume("GameManager/ChaseMusic"), 0.7f, 1e-4f);
    // That the object is on does not prove that its clip was started, so the trace is searched for
    // it.
    bool chaseFromTheTop = false;
    for (auto& e : events("sound_played")) chaseFromTheTop |= e["clip"] == "sounds/music_chase_loop.wav";
    EXPECT_TRUE(chaseFromTheTop);
    // The level music fades at 0.1 a second: silent 6 s later, still playing.
    seconds(3);
    // The fade begins with the chase music, about a second after the alarm: some 3.05 s at 0.1 a
    // second take 0.6 down to 0.295, inside the tolerance.
    EXPECT_NEAR(volume("GameManager/LevelMusic"), 0.3f, 0.01f);
    seconds(3.1);
    EXPECT_FLOAT_EQ(volume("GameManager/LevelMusic"), 0.0f);
    EXPECT_TRUE(find("GameManager/LevelMusic")->get<AudioSource>()->isPlaying());

    brain().StopMethod(); // the player hid
    seconds(3);
    // Both volumes now move at 0.1 a second in opposite directions: after 3 s the level music has
    // risen from 0 to 0.3 and the chase music has dropped from 0.7 to 0.4.
    EXPECT_NEAR(volume("GameManager/LevelMusic"), 0.3f, 0.01f);
    EXPECT_NEAR(volume("GameManager/ChaseMusic"), 0.4f, 0.01f);
    seconds(7.1);
    // About 10.1 s after StopMethod both have reached their ends, as the rise to 0.6 takes 6 s and
    // the fall from 0.7 takes 7 s.
    EXPECT_NEAR(volume("GameManager/LevelMusic"), 0.6f, 0.002f) << "back up to its Volume, no further";
    EXPECT_FLOAT_EQ(volume("GameManager/ChaseMusic"), 0.0f);
    EXPECT_TRUE(find("GameManager/ChaseMusic")->activeSelf()) << "it stays on, silent";
    EXPECT_FALSE(find("AIThirdPersonController/Alarm")->activeSelf());
}

TEST_F(EnemyBrain, HeWalksTheWayTheAgentWantsAndLeansIntoTheChase) {
    load();
    frames(1);
    // Both points are taken before he moves, so the later distance can be compared with that of
    // the start.
    Vec3 to = waypointObject(targetIndex()).transform().position();
    Vec3 from = gorvoAtNow();
    seconds(3);
    Vec3 now = gorvoAtNow();
    // On his way, facing it, at a walk.
    EXPECT_LT(flatDistance(now, to), flatDistance(from, to) - 2.5f);
    Vec3 facing = gorvo().transform().forward();
    Vec3 way = glm::normalize(Vec3(to.x - now.x, 0, to.z - now.z));
    // Height is left out of the direction, and 0.95 allows him to be about 18 degrees off while he
    // turns.
    EXPECT_GT(dot(facing, way), 0.95f);
    Animator& a = *gorvo().get<Animator>();
    EXPECT_EQ(a.currentStateName(), "Walk");
    // The stride follows the agent's speed, 0.5 on patrol and 0.9 in a chase, and that value is
    // also what moves the animator from Walk to Run.
    EXPECT_NEAR(a.getFloat("Forward"), 0.5f, 0.02f);

    brain().Alarm = true;
    seconds(2);
    EXPECT_EQ(a.currentStateName(), "Run");
    EXPECT_NEAR(a.getFloat("Forward"), 0.9f, 0.05f);
}

} // namespace
} // namespace gorvo::enemytest
