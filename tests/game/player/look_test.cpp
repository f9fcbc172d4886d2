// The touch look and the torch: drags turn the body and tilt the head by the slider's
// sensitivity; headings written by others give way to _RotatingY; the torch follows, then aims.
#include "game/player/flash_light.h"
#include "player_fixture.h"

namespace gorvo::playertest {
namespace {

struct PlayerLook : PlayerFixture {
    Transform& pivot() { return obj("FPSController/FirstPersonCharacter").transform(); }
    float heading() { return player().transform().eulerAngles().y; }
    float pitch() { return wrap180(pivot().localEulerAngles().x); }
    Slider& slider() { return *obj("UI/Sens").get<Slider>(); }
    // A finger on the look panel (the right half of the screen) dragged by `by` in one frame.
    void drag(Vec2 by, int id = 3) {
        Vec2 at{900, 300};
        pointer(PointerEvent::Down, id, at);
        frame(1.0 / 60);
        pointer(PointerEvent::Move, id, at + by);
        frame(1.0 / 60);
        pointer(PointerEvent::Up, id, at + by);
        frame(1.0 / 60);
    }
};

TEST_F(PlayerLook, HundredPixelsRightAtFiftyTurnsFiftyDegreesRight) {
    load();
    frame(1.0 / 60);
    drag({100, 0});
    EXPECT_NEAR(heading(), 50.0f, 1e-3f);
    EXPECT_NEAR(look()._RotatingY, -50.0f, 1e-3f);
    // Dragging up tilts the view up: pitch goes negative.
    drag({0, 20});
    EXPECT_NEAR(pitch(), -10.0f, 1e-3f);
    EXPECT_NEAR(heading(), 50.0f, 1e-3f);
    // The body walks where it now faces.
    joystick().input = {0, 1};
    steps(10);
    Vec3 v = capsule().velocity();
    EXPECT_NEAR(glm::degrees(std::atan2(v.x, v.z)), 50.0f, 0.5f);
}

struct TiltCase {
    float dragUp; // pixels
    float pitch;  // expected, degrees (positive looks down)
};

class PlayerLookTilt : public PlayerLook, public ::testing::WithParamInterface<TiltCase> {};

TEST_P(PlayerLookTilt, PitchStaysWithinTheLimits) {
    load();
    frame(1.0 / 60);
    drag({0, GetParam().dragUp});
    EXPECT_NEAR(pitch(), GetParam().pitch, 1e-3f);
    EXPECT_NEAR(look()._RotatingX, GetParam().pitch, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerLookTilt,
                         ::testing::Values(TiltCase{30, -15}, TiltCase{-30, 15},
                                           TiltCase{1000, -40}, // TiltMin
                                           TiltCase{-1000, 60}  // TiltMax
                                           ));

TEST_F(PlayerLook, SensitivityZeroTurnsTheLookOffForTheScene) {
    lookFields = R"(, "_mouseSensivity": 0)";
    load();
    frame(1.0 / 60);
    drag({100, 40});
    EXPECT_NEAR(heading(), 0.0f, 1e-3f);
    EXPECT_NEAR(pitch(), 0.0f, 1e-3f);
    // The slider is no longer read either.
    slider().setValue(80);
    drag({100, 40});
    EXPECT_NEAR(heading(), 0.0f, 1e-3f);
}

TEST_F(PlayerLook, ASliderAtZeroTurnsItOffForGood) {
    load();
    slider().setValue(0);
    frame(1.0 / 60);
    EXPECT_EQ(look()._mouseSensivity, 0);
    slider().setValue(50);
    drag({100, 0});
    EXPECT_NEAR(heading(), 0.0f, 1e-3f);
}

TEST_F(PlayerLook, TheSliderSetsTheSensitivityFromTheNextFrame) {
    load();
    slider().setValue(20);
    frame(1.0 / 60);
    drag({100, 0});
    EXPECT_NEAR(heading(), 20.0f, 1e-3f);
}

TEST_F(PlayerLook, AHeadingWrittenByOthersGivesWayToRotatingY) {
    load();
    frame(1.0 / 60);
    player().transform().setEulerAngles({0, 90, 0});
    frame(1.0 / 60);
    EXPECT_NEAR(heading(), 0.0f, 1e-3f);

    // Writing _RotatingY turns the body, and the next drag goes on from there.
    look()._RotatingY = -30;
    frame(1.0 / 60);
    EXPECT_NEAR(heading(), 30.0f, 1e-3f);
    drag({20, 0});
    EXPECT_NEAR(heading(), 40.0f, 1e-3f);

    // A pitch written by others waits for the next press, which clamps it: 350 (a slight upward
    // tilt counted in 0..360) becomes TiltMax.
    look()._RotatingX = 350;
    frame(1.0 / 60);
    EXPECT_NEAR(pitch(), 0.0f, 1e-3f);
    drag({0, 0});
    EXPECT_NEAR(pitch(), 60.0f, 1e-3f);
}

TEST_F(PlayerLook, HeadingWrapsBackOnceTheFingerLifts) {
    load();
    frame(1.0 / 60);
    Vec2 at{900, 300};
    pointer(PointerEvent::Down, 3, at);
    frame(1.0 / 60);
    for (int i = 1; i <= 4; ++i) {
        pointer(PointerEvent::Move, 3, at + Vec2(250.0f * static_cast<float>(i), 0));
        frame(1.0 / 60);
    }
    EXPECT_NEAR(look()._RotatingY, -500.0f, 1e-2f); // not wrapped while dragging
    pointer(PointerEvent::Up, 3, at);
    frame(1.0 / 60);
    frame(1.0 / 60);
    EXPECT_NEAR(look()._RotatingY, -140.0f, 1e-2f);
    EXPECT_NEAR(heading(), 140.0f, 1e-2f);
}

TEST_F(PlayerLook, ASecondFingerTakesOverAndLiftingEitherStops) {
    load();
    frame(1.0 / 60);
    pointer(PointerEvent::Down, 3, {900, 300});
    frame(1.0 / 60);
    pointer(PointerEvent::Down, 4, {1000, 300});
    frame(1.0 / 60);
    pointer(PointerEvent::Move, 3, {960, 300}); // the first finger no longer counts
    pointer(PointerEvent::Move, 4, {1040, 300});
    frame(1.0 / 60);
    EXPECT_NEAR(look()._RotatingY, -20.0f, 1e-3f);
    pointer(PointerEvent::Up, 3, {960, 300});
    frame(1.0 / 60);
    pointer(PointerEvent::Move, 4, {1200, 300});
    frame(1.0 / 60);
    EXPECT_NEAR(look()._RotatingY, -20.0f, 1e-3f);
    EXPECT_FALSE(obj("UI/Look").get<Rotation_Panel>()->isDragging);
}

TEST_F(PlayerLook, TheSingleObjectVariantTurnsItselfBothWays) {
    // The body's look would read the drag first and leave the viewer nothing.
    lookFields = R"(, "_mouseSensivity": 0)";
    objects = R"(, {"name": "Viewer", "rotation": [0, 10, 0],
                   "components": [{"type": "ForCamRotate1", "SliderSens": "UI/Sens", "_mouseSensivity": 50,
                                   "TiltMax": 60, "TiltMin": 40}]})";
    load();
    frame(1.0 / 60);
    auto& v = *obj("Viewer").get<ForCamRotate1>();
    EXPECT_NEAR(v._RotatingY, -10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(v.RotationalDamp, 0.6f);
    drag({40, -20});
    Vec3 e = obj("Viewer").transform().localEulerAngles();
    EXPECT_NEAR(wrap180(e.x), 10.0f, 1e-3f);
    EXPECT_NEAR(e.y, 30.0f, 1e-3f);
}

// ---------------------------------------------------------------- the torch

struct PlayerTorch : PlayerFixture {
    void SetUp() override {
        PlayerFixture::SetUp();
        objects = R"(,
          {"name": "Head", "position": [0, 1.6, 0]},
          {"name": "Aim", "position": [10, 1.6, 0]},
          {"name": "Torch", "position": [0, 1.6, 0], "rotation": [0, 0, 0],
           "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 0.2},
                          {"type": "FlashLight", "Target": "Aim", "Player": "Head", "flashLight": "Torch/Beam"}],
           "children": [{"name": "Beam", "active": false}]},
          {"name": "FlashOnTrigger", "position": [0, 1.6, 20],
           "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]},
          {"name": "OtherSpot", "position": [0, 1.6, 10],
           "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]})";
    }
    FlashLight& torch() { return *obj("Torch").get<FlashLight>(); }
    Transform& t() { return obj("Torch").transform(); }
    void headTo(Vec3 p) {
        obj("Head").transform().setPosition(p);
        steps(1); // the torch follows in this frame's callbacks
        steps(1); // its volume meets the spot in the next physics step
    }
    float angleToAim() {
        return angleBetween(t().forward(), obj("Aim").transform().position() - t().position());
    }
};

TEST_F(PlayerTorch, FollowsBeforeTheSpotAndAimsAfterIt) {
    load();
    steps(1);
    EXPECT_FALSE(torch().FlashOn);
    EXPECT_FLOAT_EQ(torch().RotationalDamp, 0.6f);
    headTo({0, 1.6f, 10}); // through a volume of another name: still off
    EXPECT_NEAR(glm::distance(t().position(), Vec3(0, 1.6f, 10)), 0.0f, 1e-4f);
    EXPECT_FALSE(torch().FlashOn);
    EXPECT_NEAR(angleBetween(t().forward(), kForward), 0.0f, 1e-3f) << "it keeps its rotation";

    headTo({0, 1.6f, 20});
    EXPECT_TRUE(torch().FlashOn);
    EXPECT_TRUE(obj("Torch/Beam").activeSelf());

    // Each frame closes RotationalDamp × frame time of the remaining turn: 1% at 60 frames a second.
    float before = angleToAim();
    frame(1.0 / 60);
    float after = angleToAim();
    EXPECT_NEAR(after, before * 0.99f, 0.05f);

    // Leaving and entering the spot again changes nothing.
    headTo({0, 1.6f, 10});
    headTo({0, 1.6f, 20});
    EXPECT_TRUE(torch().FlashOn);
    EXPECT_TRUE(obj("Torch/Beam").activeSelf());
}

TEST_F(PlayerTorch, ALongFrameSnapsTheBeamOntoTheAim) {
    load();
    steps(1);
    headTo({0, 1.6f, 20});
    ASSERT_TRUE(torch().FlashOn);
    rt.time().setMaxPhysicsStepsPerFrame(1);
    frame(2.0); // 0.6 × 2 s ≥ 1
    // Aimed from where it stood before this frame's follow step moved it.
    EXPECT_NEAR(angleBetween(t().forward(), Vec3(10, 1.6f, 0) - Vec3(0, 1.6f, 20)), 0.0f, 0.05f);
}

} // namespace
} // namespace gorvo::playertest
