// The enemy's body, driven by hand (the brain is off): the turn and forward amounts it makes of a
// desired velocity, easing to a stand, footsteps by floor, headroom, extra gravity, and the pace
// rules near the player.
#include "enemy_fixture.h"

#include "game/locale_audio/sound_randomiser.h"
#include "tests/support/case_name.h"

#include <cmath>
#include <numbers>

namespace gorvo::enemytest {
namespace {

struct EnemyBody : EnemyFixture {
    Scene& loadWithoutBrain() {
        Scene& s = load();
        brain().setEnabled(false); // never started: nothing steers him but the test
        agent().setEnabled(false); // nor places him on the mesh
        frames(3);
        return s;
    }
    // One frame of walking with `move` handed to the body, as the brain would.
    void walk(Vec3 move, int n = 1) {
        for (int i = 0; i < n; ++i) {
            body().Move(move, false, false);
            frames(1);
        }
    }
    // His step objects (the player leaves marks of the same names).
    int count(const char* name) {
        int n = 0;
        for (GameObject* o : scene().roots()) n += o->name() == name && o->get<SoundRandomiser>() ? 1 : 0;
        return n;
    }
};

struct AmountCase {
    const char* what;
    Vec3 move;
    float forward;
    float turn;    // radians
    float degrees; // the extra turn of one 1/60 s frame
};

class EnemyBodyAmounts : public EnemyBody, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(EnemyBodyAmounts, TurnsTowardsTheMoveAndStridesByItsForwardPart) {
    const AmountCase& c = GetParam();
    loadWithoutBrain();
    float before = gorvo().transform().eulerAngles().y;
    body().Move(c.move, false, false);
    EXPECT_NEAR(body().m_ForwardAmount, c.forward, 1e-3f) << c.what;
    EXPECT_NEAR(std::fabs(body().m_TurnAmount), std::fabs(c.turn), 1e-3f) << c.what;
    float turned = wrap180(gorvo().transform().eulerAngles().y - before);
    EXPECT_NEAR(std::fabs(turned), c.degrees, 0.02f) << c.what;
    if (c.turn > 0 && c.turn < 3) {
        EXPECT_GT(turned, 0) << "to his right is a positive heading";
    }
}

constexpr float kPi = std::numbers::pi_v<float>;
INSTANTIATE_TEST_SUITE_P(
    Table, EnemyBodyAmounts,
    ::testing::Values(
        // Longer than 1: normalised, so the forward amount is never above 1 (moving turn speed).
        AmountCase{"ahead too fast", {0, 0, 3}, 1.0f, 0, 0},
        AmountCase{"ahead at the patrol speed", {0, 0, 0.5f}, 0.5f, 0, 0},
        AmountCase{"ahead at the chase speed", {0, 0, 0.9f}, 0.9f, 0, 0},
        // Standing turn speed: 180 "degrees" per radian and second.
        AmountCase{"to his right", {0.5f, 0, 0}, 0.0f, kPi / 2, kPi / 2 * 180 / 60},
        // Straight behind: turn ±π, forward negative, and still the standing turn speed.
        AmountCase{"straight behind", {0, 0, -0.9f}, -0.9f, kPi, kPi * 180 / 60},
        // Half ahead: the turn speed is halfway between standing and striding.
        AmountCase{"ahead and right", {0.5f, 0, 0.5f}, 0.5f, kPi / 4, kPi / 4 * 270 / 60}),
    testsupport::CaseWhat{});

TEST_F(EnemyBody, StandingStillEasesTheStrideAwayAndMakesNoSteps) {
    loadWithoutBrain();
    Animator& a = *gorvo().get<Animator>();
    body().m_AnimSpeedMultiplier = 1.3f;
    walk({0, 0, 0.5f}, 60);
    EXPECT_NEAR(a.getFloat("Forward"), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(a.speed(), 1.3f) << "walking plays at the body's pace";
    int steps = count("WoodStep");
    walk(Vec3(0), 6); // 0.1 s
    EXPECT_NEAR(a.getFloat("Forward"), 0.05f, 0.005f) << "90% of the way in 0.1 s";
    EXPECT_FLOAT_EQ(a.speed(), 1.0f);
    walk(Vec3(0), 60);
    EXPECT_NEAR(a.getFloat("Forward"), 0.0f, 1e-4f);
    EXPECT_EQ(a.currentStateName(), "Grounded");
    EXPECT_LE(count("WoodStep"), steps) << "no new steps, the old ones go";
}

struct StepCase {
    const char* floor;
    const char* object; // the step object made, or ""
    const char* clip;   // what it sounds, a prefix
};

class EnemySteps : public EnemyBody, public ::testing::WithParamInterface<StepCase> {};

TEST_P(EnemySteps, LeavesStepObjectsOnlyOnWoodAndGrass) {
    const StepCase& c = GetParam();
    groundTag = c.floor;
    listen();
    loadWithoutBrain();
    body().StepRate = 0.5f;
    walk({0, 0, 0.5f}, 1);
    if (!*c.object) {
        walk({0, 0, 0.5f}, 120);
        EXPECT_EQ(count("WoodStep") + count("GrassStep"), 0) << c.floor;
        return;
    }
    EXPECT_EQ(count(c.object), 1) << "the first frame of walking steps at once";
    walk({0, 0, 0.5f}, 179); // 3 s in all
    // One step, then one each StepRate (counted down from the frame after it).
    int made = 0;
    for (auto& e : events("sound_played"))
        if (e["kind"] == "oneshot" && e["clip"].get<std::string>().rfind(c.clip, 0) == 0) ++made;
    EXPECT_GE(made, 5);
    EXPECT_LE(made, 6);
    EXPECT_LE(count(c.object), 2) << "each goes a second after it was made";
}

INSTANTIATE_TEST_SUITE_P(Table, EnemySteps,
                         ::testing::Values(StepCase{"WoodFloor", "WoodStep", "sounds/gorvo_step_wood_"},
                                           StepCase{"GrassFloor", "GrassStep", "sounds/gorvo_step_grass_"},
                                           StepCase{"StoneFloor", "", ""}, StepCase{"GroundFloor", "", ""}),
                         [](const auto& c) { return std::string(c.param.floor); });

TEST_F(EnemyBody, ALowCeilingMarksHimCrouchingWithoutShrinkingHim) {
    objects = R"(, {"name": "Ceiling", "position": [0, 2.05, 0],
        "components": [{"type": "BoxCollider", "size": [3, 0.2, 3]}]})";
    loadWithoutBrain();
    walk(Vec3(0), 2);
    EXPECT_TRUE(body().m_Crouching);
    EXPECT_FLOAT_EQ(gorvo().get<CapsuleCollider>()->height, 1.95f);
    find("Ceiling")->setActive(false);
    walk(Vec3(0), 2);
    EXPECT_FALSE(body().m_Crouching);
    EXPECT_FLOAT_EQ(gorvo().get<CapsuleCollider>()->height, 1.95f);
}

TEST_F(EnemyBody, FallsWithDoubleGravity) {
    gorvoAt = "[20, 6, 20]";
    loadWithoutBrain();
    walk(Vec3(0), 6);
    ASSERT_FALSE(body().m_IsGrounded);
    float v0 = gorvo().get<RigidBody>()->velocity().y;
    walk(Vec3(0), 12); // 0.2 s
    float dv = gorvo().get<RigidBody>()->velocity().y - v0;
    EXPECT_NEAR(dv, -2 * 9.81f * 0.2f, 0.5f);
    EXPECT_FLOAT_EQ(body().m_GroundCheckDistance, 0.25f) << "falling: the full ground ray (the template's)";
    walk(Vec3(0), 90);
    EXPECT_TRUE(body().m_IsGrounded);
    EXPECT_NEAR(gorvoAtNow().y, 0.0f, 0.05f);
}

struct PaceCase {
    bool creature, lady;
    float near, away; // m_MoveSpeedMultiplier with the player in reach, and after
};

class EnemyPace : public EnemyBody, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(EnemyPace, NearThePlayerTheFlagsSetThePace) {
    const PaceCase& c = GetParam();
    playerAt = "[20, 0, 20]";
    loadWithoutBrain();
    player().setTag("Untagged"); // no catch, only the name counts here
    body().Creature = c.creature;
    body().Lady = c.lady;
    putPlayer(gorvoAtNow() + Vec3(0.8f, 0, 0.3f));
    walk(Vec3(0), 3);
    EXPECT_FLOAT_EQ(body().m_MoveSpeedMultiplier, c.near);
    putPlayer({20, 0, 20});
    walk(Vec3(0), 3);
    EXPECT_FLOAT_EQ(body().m_MoveSpeedMultiplier, c.away);
}

INSTANTIATE_TEST_SUITE_P(Table, EnemyPace,
                         ::testing::Values(PaceCase{false, false, 1.0f, 1.0f}, PaceCase{true, false, 1.0f, 1.5f},
                                           PaceCase{false, true, 0.2f, 0.5f},
                                           PaceCase{true, true, 0.2f, 0.5f})); // Lady is written last

} // namespace
} // namespace gorvo::enemytest
