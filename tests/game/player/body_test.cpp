// The first-person body: speed from the joystick's direction only, stopping, jumping, falling
// off a ledge, footsteps by floor, and pushing loose things.
#include "player_fixture.h"
#include "tests/support/case_name.h"

#include <algorithm>
#include <set>

namespace gorvo::playertest {
namespace {

using PlayerBody = PlayerFixture;

Vec2 flat(Vec3 v) {
    return {v.x, v.z};
}

struct SpeedCase {
    const char* what;
    Vec2 input;
    bool walking;
    Vec2 direction; // expected, world x and z
    float speed;
};

class PlayerBodySpeed : public PlayerBody, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(PlayerBodySpeed, AnyDeflectionMovesAtFullSpeed) {
    const SpeedCase& c = GetParam();
    bodyFields = c.walking ? "" : R"(, "m_IsWalking": false)";
    load();
    steps(3);
    joystick().input = c.input;
    steps(10);
    Vec2 v = flat(capsule().velocity());
    EXPECT_NEAR(glm::length(v), c.speed, 0.02f) << c.what;
    EXPECT_NEAR(glm::dot(glm::normalize(v), c.direction), 1.0f, 1e-3f) << c.what;
    EXPECT_TRUE(capsule().grounded()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerBodySpeed,
                         ::testing::Values(SpeedCase{"a nudge forward", {0, 0.05f}, true, {0, 1}, 3},
                                           SpeedCase{"half right", {0.5f, 0}, true, {1, 0}, 3},
                                           SpeedCase{"full back", {0, -1}, true, {0, -1}, 3},
                                           SpeedCase{
                                               "a small diagonal", {0.1f, 0.1f}, true, {0.7071f, 0.7071f}, 3},
                                           // longer than 1 (set by hand): normalised, same speed
                                           SpeedCase{"too long", {3, 4}, true, {0.6f, 0.8f}, 3},
                                           SpeedCase{"running", {0, 0.2f}, false, {0, 1}, 6}),
                         testsupport::CaseWhat{});

TEST_F(PlayerBody, ReleasedJoystickStopsTheBodyAndTheStepCycle) {
    load();
    listen();
    steps(3);
    joystick().input = {0, 1};
    steps(60);
    float cycle = body().m_StepCycle;
    EXPECT_GT(cycle, 5.0f);
    std::size_t heard = sounds().size();
    EXPECT_GE(heard, 3u);

    joystick().input = Vec2(0);
    steps(1);
    EXPECT_NEAR(glm::length(flat(capsule().velocity())), 0.0f, 1e-4f);
    Vec3 at = position();
    steps(60);
    EXPECT_NEAR(glm::distance(position(), at), 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(body().m_StepCycle, cycle);
    EXPECT_EQ(sounds().size(), heard);
}

TEST_F(PlayerBody, JumpPressedInTheAirFiresOnLanding) {
    playerPosition = "[0, 1.5, 0]";
    load();
    listen();
    steps(2);
    ASSERT_FALSE(capsule().grounded());
    pressJump();
    EXPECT_TRUE(body().m_Jump);
    int landedAt = -1, tookOffAt = -1;
    for (int i = 0; i < 80 && tookOffAt < 0; ++i) {
        bool wasGrounded = capsule().grounded();
        steps(1);
        if (!wasGrounded && capsule().grounded() && landedAt < 0) landedAt = i;
        if (landedAt >= 0 && body().m_Jumping) tookOffAt = i;
    }
    ASSERT_GE(landedAt, 0);
    // The first grounded physics step after the landing takes off.
    EXPECT_EQ(tookOffAt, landedAt + 1);
    EXPECT_FALSE(body().m_Jump);
    EXPECT_NEAR(body().m_MoveDir.y, 5.0f, 1e-4f);
    EXPECT_EQ(sounds(), (std::vector<std::string>{"main sounds/land_wood.wav", "main sounds/jump_wood.wav"}));
    steps(10);
    EXPECT_GT(position().y, 0.5f);
}

TEST_F(PlayerBody, WalkingOffALedgeFallsFromRestAndLands) {
    // A block 2 m high from z -13 to -7; the body walks off its edge towards +z.
    objects = R"(, {"name": "Block", "tag": "WoodFloor", "position": [0, 1, -10],
                   "components": [{"type": "BoxCollider", "size": [10, 2, 6]}]})";
    playerPosition = "[0, 2.02, -8]";
    load();
    listen();
    steps(3);
    ASSERT_TRUE(capsule().grounded());
    EXPECT_FLOAT_EQ(body().m_MoveDir.y, -10.0f); // held to the ground
    joystick().input = {0, 1};
    int i = 0;
    while (capsule().grounded() && i++ < 200) steps(1);
    ASSERT_FALSE(capsule().grounded());
    // The frame that saw the body leave the ground put the vertical speed to rest; the next
    // airborne step adds gravity from there.
    EXPECT_FLOAT_EQ(body().m_MoveDir.y, 0.0f);
    steps(1);
    EXPECT_NEAR(body().m_MoveDir.y, -20.0f * 0.02f, 1e-4f);
    EXPECT_FALSE(body().m_Jumping);
    while (!capsule().grounded() && i++ < 400) steps(1);
    ASSERT_TRUE(capsule().grounded());
    steps(1);
    EXPECT_NEAR(position().y, 0.0f, 0.05f);
    // The landing as the scene opened was silent: the scanner had not looked yet and the source
    // had no clip to keep.
    auto s = sounds();
    EXPECT_EQ(std::count(s.begin(), s.end(), "main sounds/land_wood.wav"), 1);
}

// Footsteps drawn straight from the body, standing on wood: element 0 holds the clip played last
// and is never drawn, so no clip plays twice in a row; with fewer than two clips nothing plays.
struct DrawCase {
    int clips;
    bool plays;
};

class PlayerBodyFootstepDraw : public PlayerBody, public ::testing::WithParamInterface<DrawCase> {};

TEST_P(PlayerBodyFootstepDraw, NeverRepeatsAClip) {
    const DrawCase& c = GetParam();
    load();
    steps(3);
    listen();
    auto& wood = body().m_FootstepSounds;
    wood.resize(static_cast<std::size_t>(c.clips));
    source().setVolume(0.25f);
    for (int i = 0; i < 40; ++i) body().PlayFootStepAudio();
    std::vector<std::string> played;
    for (auto& s : sounds()) played.push_back(s.substr(s.find(' ') + 1));
    if (!c.plays) {
        EXPECT_TRUE(played.empty());
        EXPECT_FLOAT_EQ(source().volume(), 0.25f) << "a footstep skipped leaves the volume";
        return;
    }
    ASSERT_EQ(played.size(), 40u);
    for (std::size_t i = 1; i < played.size(); ++i) EXPECT_NE(played[i], played[i - 1]) << i;
    EXPECT_EQ(std::set<std::string>(played.begin(), played.end()).size(), static_cast<std::size_t>(c.clips));
    EXPECT_EQ(wood[0].name, played.back());
    EXPECT_FLOAT_EQ(source().volume(), 0.7f);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerBodyFootstepDraw,
                         ::testing::Values(DrawCase{0, false}, DrawCase{1, false}, DrawCase{2, true},
                                           DrawCase{3, true}),
                         [](const auto& c) { return std::to_string(c.param.clips) + "Clips"; });

TEST_F(PlayerBody, FootstepsFollowTheFloorAndItsVolume) {
    load();
    listen();
    steps(3);
    joystick().input = {1, 0}; // from the wood at x 0 onto the grass beyond x 5
    std::vector<float> grassVolumes;
    for (int i = 0; i < 150; ++i) {
        std::size_t before = sounds().size();
        steps(1);
        auto s = sounds();
        if (s.size() > before && s.back().find("grass") != std::string::npos)
            grassVolumes.push_back(source().volume());
    }
    auto s = sounds();
    ASSERT_GE(s.size(), 5u);
    auto firstGrass =
        std::find_if(s.begin(), s.end(), [](auto& x) { return x.find("grass") != std::string::npos; });
    ASSERT_NE(firstGrass, s.end());
    ASSERT_GE(firstGrass - s.begin(), 2);
    for (auto it = s.begin(); it != firstGrass; ++it)
        EXPECT_EQ(it->rfind("oneshot sounds/footstep_wood_", 0), 0u) << *it;
    for (auto it = firstGrass; it != s.end(); ++it)
        EXPECT_EQ(it->rfind("oneshot sounds/footstep_grass_", 0), 0u) << *it;
    // The new floor's volume from its first step on.
    ASSERT_FALSE(grassVolumes.empty());
    for (float v : grassVolumes) EXPECT_FLOAT_EQ(v, 0.4f);
}

TEST_F(PlayerBody, SilentStopsFootstepsButNotJumpAndLanding) {
    bodyFields = R"(, "Silent": true)";
    load();
    listen();
    steps(3);
    joystick().input = {0, 1};
    steps(60);
    pressJump();
    steps(60);
    auto s = sounds();
    EXPECT_EQ(std::count_if(s.begin(), s.end(), [](auto& x) { return x.rfind("oneshot", 0) == 0; }), 0);
    EXPECT_EQ(s, (std::vector<std::string>{"main sounds/jump_wood.wav", "main sounds/land_wood.wav"}));
}

// The body walks along +z into a box on the wood; a recorder beside the body counts the moves
// that touch it and notes its speed after each physics step.
struct PushCase {
    const char* what;
    const char* body; // the box's RigidBody, or "" for none
    bool pushed;
};

struct HitCounter : Behaviour {
    const Collider* box = nullptr;
    int touches = 0;
    void onCapsuleHit(const CapsuleHit& h) override {
        if (h.collider == box) ++touches;
    }
};

class PlayerBodyPush : public PlayerBody, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PlayerBodyPush, PushesOnlyLooseBodiesFromTheSecondContact) {
    const PushCase& c = GetParam();
    objects = std::string(R"(, {"name": "Box", "position": [0, 0.4, 2],
        "components": [{"type": "BoxCollider", "size": [1.2, 0.8, 0.8]})") +
              (*c.body ? std::string(", ") + c.body : "") + "]}";
    load();
    auto& counter = player().add<HitCounter>();
    counter.box = obj("Box").get<BoxCollider>();
    steps(10);
    Vec3 start = obj("Box").transform().position();
    joystick().input = {0, 1};
    // The box's speed after each physics step that touched it.
    std::vector<float> speeds;
    for (int i = 0; i < 60; ++i) {
        int before = counter.touches;
        steps(1);
        RigidBody* rb = obj("Box").get<RigidBody>();
        if (counter.touches > before) speeds.push_back(rb ? rb->velocity().z : 0.0f);
    }
    ASSERT_GE(speeds.size(), 2u) << c.what;
    EXPECT_NEAR(speeds[0], 0.0f, 1e-3f)
        << c.what << ": the move before the first contact touched only the ground";
    float moved = obj("Box").transform().position().z - start.z;
    if (c.pushed) {
        // The push is the capsule's speed of its previous move × 0.1: a real kick at the second
        // contact, while a capsule held against the box barely moves and barely pushes.
        EXPECT_GT(speeds[1], 0.02f) << c.what;
        EXPECT_GT(moved, 1e-3f) << c.what;
    } else {
        EXPECT_NEAR(moved, 0.0f, 1e-4f) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerBodyPush,
    ::testing::Values(PushCase{"loose", R"({"type": "RigidBody", "mass": 1})", true},
                      PushCase{"kinematic", R"({"type": "RigidBody", "isKinematic": true})", false},
                      PushCase{"no body", "", false}),
    [](const auto& c) { return std::string(c.param.what) == "no body" ? "none" : c.param.what; });

TEST_F(PlayerBody, HeadBobMovesTheCameraOnlyWhileWalkingAndDipsOnLanding) {
    load();
    steps(30); // the landing at the start has dipped and come back
    Transform& cam = obj("FPSController/FirstPersonCharacter").transform();
    EXPECT_NEAR(cam.localPosition().y, 1.6f, 1e-4f);
    joystick().input = {0, 1};
    float lo = 10, hi = -10;
    for (int i = 0; i < 100; ++i) {
        steps(1);
        lo = std::min(lo, cam.localPosition().y);
        hi = std::max(hi, cam.localPosition().y);
    }
    EXPECT_GT(hi - lo, 0.05f);
    joystick().input = Vec2(0);
    steps(2);
    EXPECT_NEAR(cam.localPosition().y, 1.6f, 1e-4f);
}

// A cutscene switching the player off in the middle of a landing dip: the camera is back at its
// height when the player is switched on again, and stays there.
TEST_F(PlayerBody, SwitchedOffMidDipTheCameraComesBackToItsHeight) {
    playerPosition = "[0, 0.6, 0]"; // a short drop to land from
    load();
    Transform& cam = obj("FPSController/FirstPersonCharacter").transform();
    int i = 0;
    while (cam.localPosition().y > 1.6f - 0.03f && i++ < 60) steps(1);
    ASSERT_LT(cam.localPosition().y, 1.6f - 0.03f) << "the landing dips";
    player().setActive(false);
    steps(20);
    player().setActive(true);
    EXPECT_NEAR(cam.localPosition().y, 1.6f, 1e-4f);
    steps(30);
    EXPECT_NEAR(cam.localPosition().y, 1.6f, 1e-4f);
}

} // namespace
} // namespace gorvo::playertest
