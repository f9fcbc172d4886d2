// Where the story scene's enemy is when it opens, and when he comes out, by the scene and the
// saved story.
#include "enemy_fixture.h"

#include "game/enemy/regular_enemy_spawner.h"
#include "game/save/save_world_condition.h"
#include "tests/support/case_name.h"

namespace gorvo::enemytest {
namespace {

// One row gives a scene name and the stored values it opens with; where selects the branch of the
// test that checks his presence over time.
struct ReleaseCase {
    const char* what;
    const char* scene;
    std::vector<std::pair<const char*, int>> stored;
    // Where he is: 'S' at a spawn point from the start, '-' absent for good, 'D' absent, then at
    // the door after `after` seconds, 'C' absent until ReleaseGorvo1Starter, then at the door.
    char where;
    // Read only for 'D'; the other rows leave it 0.
    double after;
    // With nullptr the checks on the release event, the flag and the walk afterwards are skipped.
    const char* releasedFlag; // the flag his release raises in memory, or nullptr
};

// The three points lie far apart compared with the 1.5 m tolerance used below: E0 is about 19.7 m
// from Door. The leading comma lets the text follow the fixture's last object.
const char* kSpawner = R"(, {"name": "EnemySpawns", "components": [{"type": "RegularEnemySpawner",
    "SpawnPoints": ["EnemySpawns/E0", "EnemySpawns/E1"], "DoorSpawnPoint": "EnemySpawns/Door",
    "SaveWorldCond": "GameManager", "Inventory": "FPSController"}],
  "children": [{"name": "E0", "position": [-10, 0, 5]}, {"name": "E1", "position": [10, 0, 5]},
               {"name": "Door", "position": [0, 0, -12]}]})";

class EnemyRelease : public EnemyFixture, public ::testing::WithParamInterface<ReleaseCase> {
public:
    // Either point will do. The fixture's own place for him, the origin, is about 11.2 m from
    // both, so an enemy who was never moved to a spawn point fails here.
    bool atSpawnPoint() {
        Vec3 p = gorvoAtNow();
        return flatDistance(p, {-10, 0, 5}) < 1.5f || flatDistance(p, {10, 0, 5}) < 1.5f;
    }
    bool atDoor() { return flatDistance(gorvoAtNow(), {0, 0, -12}) < 1.5f; }
    bool present() { return gorvo().activeSelf(); }
};

TEST_P(EnemyRelease, ByTheSceneAndTheSavedStory) {
    const ReleaseCase& c = GetParam();
    sceneName = c.scene;
    objects = kSpawner;
    // Stored before load(), so that the scene opens with the saved story already in place.
    for (auto [key, value] : c.stored) store->setInt(key, value);
    // Tracing starts before the load so that a release during the opening frames is recorded too.
    listen();
    load();
    frames(2);
    SaveWorldCondition& world = *find("GameManager")->get<SaveWorldCondition>();
    switch (c.where) {
    case 'S':
        EXPECT_TRUE(present()) << c.what;
        EXPECT_TRUE(atSpawnPoint()) << c.what;
        // Longer than the 8 s delay of the 'D' row, so a delayed release that should not happen
        // would show up.
        seconds(10);
        EXPECT_TRUE(present()) << c.what;
        EXPECT_TRUE(events("enemy_released").empty()) << c.what;
        break;
    case '-':
        EXPECT_FALSE(present()) << c.what;
        seconds(20);
        EXPECT_FALSE(present()) << c.what;
        break;
    case 'D':
        EXPECT_FALSE(present()) << c.what;
        // Brackets the moment of release: with after at 8, he must still be absent at about 7.9 s
        // and present at about 8.1 s, counted from the two frames after loading.
        seconds(c.after - 0.1);
        EXPECT_FALSE(present()) << c.what;
        seconds(0.2);
        ASSERT_TRUE(present()) << c.what;
        EXPECT_TRUE(atDoor()) << c.what;
        break;
    case 'C':
        EXPECT_FALSE(present()) << c.what;
        seconds(10);
        EXPECT_FALSE(present()) << c.what;
        // The call only starts the release; he appears on the following frame, hence the check
        // before and after frames(1).
        find("EnemySpawns")->get<RegularEnemySpawner>()->ReleaseGorvo1Starter();
        EXPECT_FALSE(present()) << "not in the same frame";
        frames(1);
        ASSERT_TRUE(present()) << c.what;
        EXPECT_TRUE(atDoor()) << c.what;
        break;
    }
    if (c.releasedFlag) {
        auto released = events("enemy_released");
        ASSERT_EQ(released.size(), 1u) << c.what;
        EXPECT_EQ(released[0]["spawn_point"], "EnemySpawns/Door");
        // Any name other than "GorvoReleased" reads GorvoReleased1, so a row with a third flag
        // would need another branch here.
        int flag = std::string(c.releasedFlag) == "GorvoReleased" ? world.GorvoReleased : world.GorvoReleased1;
        EXPECT_EQ(flag, 1) << c.what;
        // Holds only while a row with a releasedFlag leaves that key out of its stored values.
        EXPECT_FALSE(store->hasKey(c.releasedFlag)) << "stored with the next world save, not now";
        // Out, he patrols.
        seconds(2);
        // Having left the door by more than 1 m after two seconds shows that he is moving, not
        // just placed there.
        EXPECT_GT(flatDistance(gorvoAtNow(), {0, 0, -12}), 1.0f) << c.what;
    }
}

// The upper floor rows each change one condition of the first: the delayed release needs the stair
// down, the key held and no earlier release. The last row stores both values under another scene
// name, where they have no effect.
INSTANTIATE_TEST_SUITE_P(
    Table, EnemyRelease,
    ::testing::Values(
        ReleaseCase{"upper floor, stair down and key, not yet released", "House2Floor",
                    {{"StairAtticDowned", 1}, {"GarageKey", 1}}, 'D', 8, "GorvoReleased"},
        ReleaseCase{"upper floor, released before", "House2Floor",
                    {{"StairAtticDowned", 1}, {"GarageKey", 1}, {"GorvoReleased", 1}}, 'S', 0, nullptr},
        ReleaseCase{"upper floor, stair still up", "House2Floor", {{"GarageKey", 1}}, 'S', 0, nullptr},
        ReleaseCase{"upper floor, no key", "House2Floor", {{"StairAtticDowned", 1}}, 'S', 0, nullptr},
        ReleaseCase{"lower floor, key taken", "House1Floor", {{"GarageKey", 1}}, 'C', 0, "GorvoReleased1"},
        ReleaseCase{"lower floor, key taken, released before", "House1Floor",
                    {{"GarageKey", 1}, {"GorvoReleased1", 1}}, 'S', 0, nullptr},
        ReleaseCase{"lower floor, no key", "House1Floor", {}, 'S', 0, nullptr},
        ReleaseCase{"the grounds, first visit", "Shed and Area", {}, '-', 0, nullptr},
        ReleaseCase{"the grounds, a visit saved", "Shed and Area", {{"GorvoArea", 1}}, 'S', 0, nullptr},
        ReleaseCase{"any other scene", "Fixture", {{"GarageKey", 1}, {"StairAtticDowned", 1}}, 'S', 0, nullptr}),
    testsupport::CaseWhat{});

using EnemyReleaseAgain = EnemyFixture;

TEST_F(EnemyReleaseAgain, CaughtAfterAReleaseBeforeAnySaveHeIsHeldBackAndReleasedAgain) {
    sceneName = "House2Floor";
    objects = kSpawner;
    store->setInt("StairAtticDowned", 1);
    store->setInt("GarageKey", 1);
    listen();
    load();
    // Just past the 8 s delay, so the first release has happened but no save has.
    seconds(8.2);
    ASSERT_EQ(events("enemy_released").size(), 1u);
    // The restart of a catch: the flag was never stored, so the scene opens as before.
    rt.scenes().load(rt.scenes().currentIndex());
    frames(2);
    EXPECT_FALSE(gorvo().activeSelf());
    seconds(8.2);
    // The trace is opened once and runs on through the restart, so the count covers both visits:
    // one release before it and one after.
    EXPECT_EQ(events("enemy_released").size(), 2u);
}

} // namespace
} // namespace gorvo::enemytest
