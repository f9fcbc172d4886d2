// The enemy's sight: one ray ahead from View. Only a player it hits first, while he is not
// chasing already, raises the alarm.
#include "enemy_fixture.h"
#include "tests/support/case_name.h"

namespace gorvo::enemytest {
namespace {

struct SightCase {
    const char* what;
    const char* objects;      // put between them
    const char* playerTag;    // the player's tag when the ray is cast
    const char* range;        // EnemyVision.Range
    bool chasing;             // Stop already set
    bool alarm;
};

class EnemySight : public EnemyFixture, public ::testing::WithParamInterface<SightCase> {};

TEST_P(EnemySight, SeesOnlyAPlayerInFrontOfEverythingElse) {
    const SightCase& c = GetParam();
    gorvoAt = "[0, 0, 0]";
    playerAt = "[0, 0, 9]"; // straight ahead
    objects = c.objects;
    load();
    find("AIThirdPersonController/View")->get<EnemyVision>()->Range = std::stof(c.range);
    player().setTag(c.playerTag);
    brain().Stop = c.chasing;
    brain().setEnabled(false); // nobody handles the alarm: it stays as the sight left it
    frames(3);
    EXPECT_EQ(brain().Alarm, c.alarm) << c.what;
}

const char* kDoor = R"(, {"name": "Door", "position": [0, 0, 5],
  "components": [{"type": "BoxCollider", "center": [0, 1.05, 0], "size": [1.1, 2.1, 0.05]}]})";
const char* kVolume = R"(, {"name": "Room", "position": [0, 0, 5],
  "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [4, 2, 4]}]})";

INSTANTIATE_TEST_SUITE_P(
    Table, EnemySight,
    ::testing::Values(SightCase{"in plain sight", "", "Player", "15", false, true},
                      SightCase{"through a trigger volume", kVolume, "Player", "15", false, true},
                      SightCase{"behind a closed door", kDoor, "Player", "15", false, false},
                      SightCase{"hidden in a wardrobe", "", "Untagged", "15", false, false},
                      SightCase{"out of range", "", "Player", "8", false, false},
                      SightCase{"already chasing", "", "Player", "15", true, false}),
    testsupport::CaseWhat{});

using EnemyAlarm = EnemyFixture;

TEST_F(EnemyAlarm, ASightingTurnsHimTowardsThePlayer) {
    gorvoAt = "[0, 0, 0]";
    playerAt = "[0, 0, 9]";
    listen();
    load();
    frames(2);
    ASSERT_EQ(events("enemy_alarm").size(), 1u);
    EXPECT_EQ(brain().target.get(), &player().transform());
    // The player steps aside; he turns to follow.
    putPlayer({7, 0, 6});
    seconds(1.5);
    Vec3 to = glm::normalize(Vec3(7, 0, 6) - gorvoAtNow());
    Vec3 f = gorvo().transform().forward();
    EXPECT_GT(glm::dot(glm::normalize(Vec3(f.x, 0, f.z)), Vec3(to.x, 0, to.z)), 0.95f);
}

} // namespace
} // namespace gorvo::enemytest
