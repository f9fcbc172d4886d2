// What the scene checker says about the enemy's data, on the fixture as it runs (its navigation
// mesh built): each seeded fault is named by object and field, and the fixture itself is clean.
#include "enemy_fixture.h"

#include "engine/scene/scene_checks.h"
#include "tests/support/case_name.h"

namespace gorvo::enemytest {
namespace {

// One row lays extra JSON over the fixture's scene and names the warning that should follow. Empty
// waypoints keep the fixture's four, while empty brainFields or objects add nothing.
struct CheckCase {
    const char* what;
    const char* waypoints;   // the Waypoints list
    // Needs its leading comma, because text() splices it straight after the ChaseMusic entry. The
    // two music rows repeat a key text() has already written and count on the later value winning.
    const char* brainFields; // more fields of the AICharacterControl
    const char* objects;     // more objects
    // Matched as a substring, so a row may give just the tail of a message.
    const char* expect;      // a piece of the warning, or "" for none
};

class EnemyChecks : public EnemyFixture, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(EnemyChecks, NameTheObjectAndTheField) {
    const CheckCase& c = GetParam();
    if (*c.waypoints) waypointList = c.waypoints;
    brainFields = c.brainFields;
    objects = c.objects;
    // The fields above must be set first, since load() builds the scene text from them.
    load();
    std::vector<LoadError> out;
    std::vector<BuildListEntry> list;
    SceneCheckReport report(scene(), "enemy.json", list, false, out);
    runSceneChecks(report);
    std::string all;
    // Warnings about other components are dropped, so the clean row passes or fails on the enemy's
    // two classes alone.
    for (auto& e : out)
        if (e.cls == "AICharacterControl" || e.cls == "RegularEnemySpawner") all += e.format() + "\n";
    // The empty case needs its own branch: find("") succeeds on any string, so it would pass
    // whatever was reported. In the other rows, additional warnings do not fail the test.
    if (!*c.expect)
        EXPECT_EQ(all, "") << c.what;
    else
        EXPECT_NE(all.find(c.expect), std::string::npos) << c.what << "\n" << all;
}

// The off-mesh rows follow from the ground's size: it spans -40 to 40 with its top at y 0, so Far
// at x 200 lies beyond the edge and High hangs 9 m above the floor.
INSTANTIATE_TEST_SUITE_P(
    Table, EnemyChecks,
    ::testing::Values(
        CheckCase{"the fixture as it is", "", "", "", ""},
        CheckCase{"one waypoint", R"(["Waypoints/W1"])", "", "",
                  "AIThirdPersonController: AICharacterControl.Waypoints: needs at least two waypoints"},
        CheckCase{"an untagged waypoint", R"(["Waypoints/W1", "Plain"])", "",
                  R"(, {"name": "Plain", "active": false, "components": [{"type": "BoxCollider", "isTrigger": true}]})",
                  "Plain is not tagged \"Waypoint\""},
        CheckCase{"a waypoint without a volume", R"(["Waypoints/W1", "Bare"])", "",
                  R"(, {"name": "Bare", "tag": "Waypoint", "active": false})", "Bare has no trigger volume"},
        CheckCase{"a waypoint off the ground", R"(["Waypoints/W1", "Far"])", "",
                  R"(, {"name": "Far", "tag": "Waypoint", "active": false, "position": [200, 0, 0],
                        "components": [{"type": "BoxCollider", "isTrigger": true}]})",
                  "AICharacterControl.Waypoints: no navigation mesh under Far"},
        CheckCase{"sight without EnemyVision", "", R"(, "View": "FPSController/FloorScanner")", "",
                  "AICharacterControl.View: FPSController/FloorScanner has no EnemyVision"},
        CheckCase{"music without a fade", "", R"(, "ChaseMusic": "Waypoints")", "",
                  "AICharacterControl.ChaseMusic: Waypoints has no VolumeControler"},
        CheckCase{"no level music", "", R"(, "LevelMusic": null)", "", "AICharacterControl.LevelMusic: no music object"},
        CheckCase{"a spawn point in the air", "", "",
                  R"(, {"name": "Spawns", "components": [{"type": "RegularEnemySpawner", "SpawnPoints": ["Spawns/High"],
                        "DoorSpawnPoint": "Spawns/High", "SaveWorldCond": "GameManager", "Inventory": "FPSController"}],
                        "children": [{"name": "High", "position": [0, 9, 0]}]})",
                  "Spawns: RegularEnemySpawner.SpawnPoints: no navigation mesh under Spawns/High"}),
    testsupport::CaseWhat{});

} // namespace
} // namespace gorvo::enemytest
