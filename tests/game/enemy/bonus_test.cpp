// Gorvo in the bonus level: he hunts the player from his first frame, dies from a shot with one
// of five deaths, vanishes 0.8 s later, scores one and makes room; a catch ends the match.
#include "enemy_fixture.h"

#include "game/bonus/record.h"
#include "game/enemy/enemy_spawner.h"

#include <set>

namespace gorvo::enemytest {
namespace {

// The bonus match on the common enemy fixture: a score, a spawner with its numbers set by hand, a
// lose panel and two bullets. SetUp only fills in the scene's description, so a test can still
// change it before it calls load().
struct EnemyBonus : EnemyFixture {
    void SetUp() override {
        EnemyFixture::SetUp();
        sceneName = "BonusLevel";
        // The score keeper and the spawner hold still: only the enemy changes them here.
        managerComponents = R"(, {"type": "Record", "enabled": false})";
        loseFields = R"(, "LosePan": "LosePanel")";
        // The limit of 2.9 lies just under the ceiling of 3, so one kill can raise it. The bullets
        // wait in far corners and are kinematic, so they neither fall nor drift until shoot()
        // moves one.
        objects = R"(, {"name": "Spawner", "tag": "EnemySpawner", "components": [
              {"type": "EnemySpawner", "enabled": false, "MaxMaxEnemies": 3, "maxEnemies": 2.9, "currentEnemies": 3}]},
            {"name": "LosePanel", "active": false},
            {"name": "Shot", "tag": "Bullet", "position": [30, 0.5, -30], "components": [
              {"type": "SphereCollider", "radius": 0.1}, {"type": "RigidBody", "isKinematic": true}]},
            {"name": "Shot2", "tag": "Bullet", "position": [-30, 0.5, -30], "components": [
              {"type": "SphereCollider", "radius": 0.1}, {"type": "RigidBody", "isKinematic": true}]})";
    }
    EnemySpawner& spawner() { return *find("Spawner")->get<EnemySpawner>(); }
    Record& record() { return *find("GameManager")->get<Record>(); }
    // Puts the bullet inside his body, 1 above his feet and 0.3 along z, instead of flying it
    // there. The contact is found by the physics afterwards, so callers run a few frames before
    // they check.
    void shoot(const char* shot) { find(shot)->transform().setPosition(gorvoAtNow() + Vec3(0, 1, 0.3f)); }
};

TEST_F(EnemyBonus, HuntsThePlayerFromTheStartAndNeverLooks) {
    listen();
    load();
    frames(2);
    EXPECT_EQ(brain().target.get(), &player().transform());
    EXPECT_FLOAT_EQ(agent().speed, 1.0f);
    EXPECT_FALSE(find("AIThirdPersonController/View")->activeSelf());
    EXPECT_TRUE(events("enemy_patrol").empty());
    // Taken before the three seconds of hunting, to show below that he came more than 3 closer.
    float before = flatDistance(gorvoAtNow(), player().transform().position());
    brain().Alarm = true; // nothing handles it here
    seconds(3);
    EXPECT_TRUE(brain().Alarm);
    EXPECT_FALSE(brain().Stop);
    EXPECT_LT(flatDistance(gorvoAtNow(), player().transform().position()), before - 3.0f);
    EXPECT_TRUE(events("enemy_alarm").empty());
}

TEST_F(EnemyBonus, AShotKillsHimOnceScoresOneAndMakesRoom) {
    listen();
    load();
    seconds(0.5);
    shoot("Shot");
    frames(2);
    EXPECT_EQ(gorvo().tag(), "Untagged");
    EXPECT_FALSE(agent().enabled());
    // One kill adds 0.35: 2.9 becomes 3.25, past the ceiling of 3. The count of living enemies
    // drops from 3 to 2.
    EXPECT_FLOAT_EQ(spawner().maxEnemies, 3.25f);
    EXPECT_EQ(spawner().currentEnemies, 2);
    EXPECT_EQ(record().gorvoCounter, 1);
    std::set<std::string> kills;
    for (auto& e : events("animator_trigger"))
        if (e["object"] == "AIThirdPersonController") kills.insert(e["trigger"].get<std::string>());
    ASSERT_EQ(kills.size(), 1u);
    // rfind with position 0 matches only at the start, so this asks whether the name begins with
    // "Kill".
    EXPECT_EQ(kills.begin()->rfind("Kill", 0), 0u);
    // Dying, he stands still; a second shot does nothing.
    Vec3 at = gorvoAtNow();
    shoot("Shot2");
    seconds(0.5);
    EXPECT_EQ(record().gorvoCounter, 1);
    EXPECT_EQ(spawner().currentEnemies, 2);
    EXPECT_LT(flatDistance(gorvoAtNow(), at), 0.3f) << "a stumble at most";
    EXPECT_TRUE(gorvo().get<Animator>()->currentStateName().rfind("Death", 0) == 0);
    // 0.8 s after the shot: the vanishing effect where he stood, turned to face up, and he is gone.
    seconds(0.3);
    // Two frames, 0.5 s and 0.3 s make about 0.83 s since the shot, just past the 0.8 s.
    EXPECT_EQ(find("AIThirdPersonController"), nullptr);
    GameObject* effect = scene().find("Vanish");
    ASSERT_NE(effect, nullptr);
    EXPECT_LT(flatDistance(effect->transform().position(), at), 0.3f);
    EXPECT_GT(dot(effect->transform().forward(), kUp), 0.999f);
}

struct GrowCase {
    float before;
    int ceiling;
    float after;
};

class EnemyBonusRoom : public EnemyBonus, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(EnemyBonusRoom, AKillRaisesTheLimitWhileItIsBelowTheCeiling) {
    const GrowCase& c = GetParam();
    load();
    // Set after load(), so these replace the 2.9 and 3 written in the scene.
    spawner().maxEnemies = c.before;
    spawner().MaxMaxEnemies = c.ceiling;
    frames(1);
    shoot("Shot");
    frames(2);
    EXPECT_FLOAT_EQ(spawner().maxEnemies, c.after);
}

// The limit is compared before it grows, so it may end above the ceiling (2.9 to 3.25) but then
// stays. At exactly the ceiling it does not grow; far below it, 1.0 becomes 1.35.
INSTANTIATE_TEST_SUITE_P(Table, EnemyBonusRoom,
                         ::testing::Values(GrowCase{2.9f, 3, 3.25f}, GrowCase{3.25f, 3, 3.25f},
                                           GrowCase{3.0f, 3, 3.0f}, GrowCase{1.0f, 5, 1.35f}));

TEST_F(EnemyBonus, TheDeathsAreDrawnFromElevenWithTheFirstMostOften) {
    std::map<std::string, int> drawn;
    // 33 seeds are three times the eleven lots. Fixed seeds make the draws the same in every run
    // of the test.
    for (std::uint64_t seed = 1; seed <= 33; ++seed) {
        rt.random().reseed(seed);
        listen();
        load();
        frames(1);
        shoot("Shot");
        frames(2);
        for (auto& e : events("animator_trigger"))
            if (e["object"] == "AIThirdPersonController") ++drawn[e["trigger"].get<std::string>()];
        rt.trace().close();
        // Each seed gets a trace of its own; events left over from an earlier seed would be
        // counted again.
        std::filesystem::remove(traceFile);
    }
    int all = 0;
    for (auto& [name, n] : drawn) {
        EXPECT_TRUE(name == "Kill0" || name == "Kill1" || name == "Kill2" || name == "Kill3" || name == "Kill4")
            << name;
        all += n;
    }
    EXPECT_EQ(all, 33);
    // 6 in 11 of 33 is 18 expected. An even draw among five deaths would give about 6.6, so more
    // than 9 tells the two apart.
    EXPECT_GT(drawn["Kill0"], 9) << "6 in 11";
}

TEST_F(EnemyBonus, ACatchEndsTheMatchWithTheRecordStoredAndTheLosePanelLater) {
    gorvoAt = "[0, 0, 0]";
    playerAt = "[1, 0, 0.4]";
    listen();
    load();
    frames(1);
    // Set once the scene is running but before the catch, which must store this 7.
    record().gorvoCounter = 7;
    frames(3);
    ASSERT_TRUE(player().get<LosePlayer>()->Catched);
    EXPECT_EQ(store->getInt("recordCounter", 0), 7) << "stored at the catch";
    EXPECT_EQ(spawner().currentEnemies, 3) << "a catch is not a kill";
    EXPECT_FALSE(find("LosePanel")->activeSelf());
    // With the next wait this brackets the delay: still hidden 2.9 s on, shown by about 3.1 s.
    seconds(2.9);
    EXPECT_FALSE(find("LosePanel")->activeSelf());
    seconds(0.2);
    EXPECT_TRUE(find("LosePanel")->activeSelf());
    seconds(1);
    EXPECT_EQ(events("scene_loaded").size(), 1u) << "no restart: the scene stays on the lose panel";
    EXPECT_EQ(find("AIThirdPersonController"), nullptr);
}

// A match is what the scene holds (the score on its GameManager), whatever the scene is called: with
// it Gorvo hunts and a catch ends the match; without it he patrols and a catch restarts the level.
struct MatchCase {
    const char* sceneName;
    bool score; // the Record on the GameManager
};

class EnemyMatchFromData : public EnemyBonus, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(EnemyMatchFromData, TheScoreOnTheGameManagerMakesTheMatch) {
    const MatchCase& c = GetParam();
    sceneName = c.sceneName;
    // Without the Record, record() would dereference null, so the score is touched below only in
    // the case that has one.
    if (!c.score) managerComponents.clear();
    listen();
    load();
    frames(2);
    EXPECT_EQ(brain().state(),
              c.score ? AICharacterControl::State::Hunting : AICharacterControl::State::Patrol);
    EXPECT_EQ(events("enemy_patrol").size(), c.score ? 0u : 1u);
    if (c.score) record().gorvoCounter = 4;

    putPlayer(gorvoAtNow() + Vec3(1.0f, 0, 0.3f)); // into his reach
    frames(3);
    ASSERT_TRUE(player().get<LosePlayer>()->Catched);
    // The default of -1 tells "nothing was stored" from a stored score of 0.
    EXPECT_EQ(store->getInt("recordCounter", -1), c.score ? 4 : -1);
    seconds(3.3);
    EXPECT_EQ(find("LosePanel")->activeSelf(), c.score);
    // The first load is the test's own; the second is the restart after a catch outside a match.
    EXPECT_EQ(events("scene_loaded").size(), c.score ? 1u : 2u);
}

// The names are crossed on purpose: "BonusLevel" has no score and must behave as an ordinary
// level, "Arena" has one and must be a match.
INSTANTIATE_TEST_SUITE_P(Table, EnemyMatchFromData,
                         ::testing::Values(MatchCase{"Arena", true}, MatchCase{"BonusLevel", false}),
                         [](const auto& c) { return std::string(c.param.score ? "Score" : "NoScore"); });

} // namespace
} // namespace gorvo::enemytest
