// The device's comfort settings on the player: field of view, head bob, the landing dip, the
// inverted look, and the mouse's and pad's sensitivities apart from the touch slider.
#include "engine/platform/desktop_controls.h"
#include "engine/platform/device_settings.h"
#include "engine/render/renderer.h"
#include "player_fixture.h"

namespace gorvo::playertest {
namespace {

struct PlayerComfort : PlayerFixture {
    DeviceSettingsFile settings;
    DesktopControls controls;
    DesktopInputState state;
    PlayerComfort() { rt.provide<DeviceSettingsFile>(&settings); }

    Transform& camera() { return obj("FPSController/FirstPersonCharacter").transform(); }
    float heading() { return player().transform().eulerAngles().y; }
    // `n` frames of one step each with the desktop's devices as in `state`; motion counts once.
    void desktop(int n) {
        for (int i = 0; i < n; ++i) {
            state.dt = rt.time().fixedDeltaTime();
            controls.update(rt, state);
            state.mouseMotion = Vec2(0);
            steps(1);
        }
    }
    void touchDrag(Vec2 by) {
        Vec2 at{900, 300};
        pointer(PointerEvent::Down, 3, at);
        steps(1);
        pointer(PointerEvent::Move, 3, at + by);
        steps(1);
        pointer(PointerEvent::Up, 3, at + by);
        steps(1);
    }
    // The camera's lowest and highest height over `n` steps of walking forward.
    std::pair<float, float> walkHeights(int n) {
        joystick().input = {0, 1};
        float lo = 10, hi = -10;
        for (int i = 0; i < n; ++i) {
            steps(1);
            lo = std::min(lo, camera().localPosition().y);
            hi = std::max(hi, camera().localPosition().y);
        }
        joystick().input = Vec2(0);
        return {lo, hi};
    }
};

TEST_F(PlayerComfort, TheFieldOfViewIsTheDevicesAndFollowsItsChanges) {
    settings.values.fieldOfView = 90;
    load();
    steps(2);
    Camera& cam = *camera().object().get<Camera>();
    EXPECT_EQ(cam.fieldOfView, 90);
    settings.set("fieldOfView", 75);
    steps(1);
    EXPECT_EQ(cam.fieldOfView, 75);
}

TEST_F(PlayerComfort, HeadBobAndTheLandingDipEachHaveTheirSwitch) {
    struct Case {
        bool headBob, jumpKick;
        bool bobs;  // the camera moves while walking
        bool dips;  // and drops on landing
    };
    for (Case c : {Case{true, true, true, true}, Case{false, true, false, true}, Case{true, false, true, false},
                   Case{false, false, false, false}}) {
        SCOPED_TRACE(std::string("headBob ") + (c.headBob ? "on" : "off") + ", jumpKick " + (c.jumpKick ? "on" : "off"));
        settings.values.headBob = c.headBob;
        settings.values.jumpKick = c.jumpKick;
        playerPosition = "[0, 0.6, 0]"; // a short drop to land from
        load();
        float lowest = 10;
        for (int i = 0; i < 40; ++i) {
            steps(1);
            lowest = std::min(lowest, camera().localPosition().y);
        }
        EXPECT_EQ(lowest < 1.6f - 0.02f, c.dips) << "lowest " << lowest;
        auto [lo, hi] = walkHeights(100);
        EXPECT_EQ(hi - lo > 0.05f, c.bobs) << hi - lo;
    }
}

TEST_F(PlayerComfort, InvertedLookTiltsTheOtherWayForTouchAndMouse) {
    settings.values.invertLook = true;
    load();
    steps(2);
    touchDrag({0, 20});
    EXPECT_NEAR(look()._RotatingX, 10.0f, 1e-3f) << "dragging up looks down";
    state.cursorCaptured = true;
    desktop(3);
    state.mouseMotion = {0, -40};
    desktop(2);
    EXPECT_NEAR(look()._RotatingX, -10.0f, 1e-3f) << "moving the mouse down looks up";
}

TEST_F(PlayerComfort, MouseAndPadHaveSensitivitiesApartFromTheTouchSlider) {
    settings.values.mouseSensitivity = 2;
    settings.values.padSensitivity = 0.5f;
    load();
    // The touch slider at its top doubles the touch look, and leaves the mouse and the pad alone.
    obj("UI/Sens").get<Slider>()->setValue(100);
    steps(2);
    touchDrag({50, 0});
    EXPECT_NEAR(heading(), 50.0f, 1e-3f) << "50 pixels at the slider's 100";
    state.cursorCaptured = true;
    desktop(3);
    state.mouseMotion = {50, 0};
    desktop(2);
    EXPECT_NEAR(heading(), 100.0f, 1e-3f) << "50 pixels at twice the mouse's base speed";
    state.cursorCaptured = false;
    desktop(2);
    // Full right for half a second: 210 pixels at the pad's base speed, half of it here.
    state.padRightStick = {1, 0};
    desktop(1);
    desktop(25);
    state.padRightStick = Vec2(0);
    desktop(2);
    EXPECT_NEAR(heading(), 100.0f + 52.5f, 0.05f);
}

} // namespace
} // namespace gorvo::playertest
