// Keyboard, mouse and pad on top of the touch controls, fed as the window would feed them: one
// DesktopInputState before every frame.
#include "engine/platform/desktop_controls.h"
#include "player_fixture.h"
#include "tests/support/case_name.h"

namespace gorvo::playertest {
namespace {

// Holds the simulated devices between calls: a key, stick or capture set in state stays set over
// several run() calls until the test clears it, while mouse motion has to be set anew for each
// movement.
struct PlayerDesktop : PlayerFixture {
    DesktopControls controls;
    DesktopInputState state;

    // `n` frames of one physics step each, the devices as in `state`. Mouse motion counts once.
    void run(int n) {
        for (int i = 0; i < n; ++i) {
            // The controls get exactly one physics step of time, so stick look, which builds up
            // over time, can be counted in frames.
            state.dt = rt.time().fixedDeltaTime();
            // Devices are fed before the step, so the frame that follows already sees the joystick
            // input and pointer events they cause.
            controls.update(rt, state);
            state.mouseMotion = Vec2(0);
            steps(1);
        }
    }
    Vec2 walkVelocity() { return {capsule().velocity().x, capsule().velocity().z}; }
    float heading() { return player().transform().eulerAngles().y; }
};

// The expected input is either zero or of unit length; the test uses it directly as a direction.
struct KeyCase {
    const char* what;
    std::vector<Key> keys;
    Vec2 input;
};

class PlayerDesktopKeys : public PlayerDesktop, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PlayerDesktopKeys, SetTheJoystickAndTheBodyWalks) {
    const KeyCase& c = GetParam();
    load();
    run(3);
    for (Key k : c.keys) state.setKey(k, true);
    run(10);
    EXPECT_NEAR(joystick().input.x, c.input.x, 1e-4f) << c.what;
    EXPECT_NEAR(joystick().input.y, c.input.y, 1e-4f) << c.what;
    // Keys that cancel leave no velocity, and normalising a zero vector would give no usable
    // direction to compare.
    if (c.input != Vec2(0)) {
        EXPECT_NEAR(glm::length(walkVelocity()), 3.0f, 0.02f) << c.what;
        EXPECT_NEAR(glm::dot(glm::normalize(walkVelocity()), c.input), 1.0f, 1e-3f) << c.what;
    }
    // Let go: the stick rests again and the body stops.
    state.keys.reset();
    run(2);
    EXPECT_EQ(joystick().input, Vec2(0)) << c.what;
    EXPECT_NEAR(glm::length(walkVelocity()), 0.0f, 1e-4f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerDesktopKeys,
                         ::testing::Values(KeyCase{"W", {Key::W}, {0, 1}},
                                           KeyCase{"Down arrow", {Key::Down}, {0, -1}},
                                           KeyCase{"D", {Key::D}, {1, 0}},
                                           KeyCase{"Left arrow", {Key::Left}, {-1, 0}},
                                           KeyCase{"W and A", {Key::W, Key::A}, {-0.70710677f, 0.70710677f}},
                                           KeyCase{"W and S cancel", {Key::W, Key::S}, {0, 0}}),
                         testsupport::CaseWhat{});

TEST_F(PlayerDesktop, AFingerOnTheJoystickWinsOverTheKeys) {
    load();
    run(3);
    state.setKey(Key::W, true);
    run(2);
    EXPECT_EQ(joystick().input, Vec2(0, 1));
    pointer(PointerEvent::Down, 1, {200, 300});
    run(1);
    // The drag of 60 pixels is well past the 10 that give full deflection, so the input is exactly
    // one unit to the right. The move is needed because an unmoved touch is measured from the
    // joystick's previous centre.
    pointer(PointerEvent::Move, 1, {260, 300});
    run(3);
    EXPECT_EQ(joystick().input, Vec2(1, 0));
    pointer(PointerEvent::Up, 1, {260, 300});
    run(1);
    EXPECT_EQ(joystick().input, Vec2(0, 1)) << "the keys take over again at once";
}

TEST_F(PlayerDesktop, AHiddenJoystickIsNotDriven) {
    load();
    run(3);
    state.setKey(Key::W, true);
    run(2);
    // W stays held from here on, so a zero input shows that the keys no longer reach the hidden
    // joystick.
    obj("UI/Joystick").setActive(false);
    run(2);
    EXPECT_EQ(joystick().input, Vec2(0)) << "put to rest as it hides";
    EXPECT_NEAR(glm::length(walkVelocity()), 0.0f, 1e-4f);
}

TEST_F(PlayerDesktop, SpaceAndThePadsSouthButtonJumpOncePerPress) {
    load();
    listen();
    run(5);
    for (bool pad : {false, true}) {
        if (pad)
            state.padSouth = true;
        else
            state.setKey(Key::Space, true);
        run(1);
        // After a single frame the jump may still be waiting in m_Jump or have taken off already,
        // so either flag will do.
        EXPECT_TRUE(body().m_Jumping || body().m_Jump) << pad;
        run(5);
        EXPECT_GT(position().y, 0.2f) << pad;
        // Held down it jumps no more.
        run(60);
        // Leaving the ground at 5 against a gravity of 20 takes about half a second, or 25 steps,
        // to come down, so 60 steps leave ample time to land.
        EXPECT_TRUE(capsule().grounded()) << pad;
        EXPECT_FALSE(body().m_Jump) << pad;
        // A fresh state releases everything, so the pad's pass starts with a new press.
        state = DesktopInputState{};
        run(2);
        EXPECT_FALSE(rt.input().button("Jump"));
    }
    auto s = sounds();
    // One jump from the key and one from the pad; a repeat while either was held would raise the
    // count.
    EXPECT_EQ(std::count(s.begin(), s.end(), "main sounds/jump_wood.wav"), 2);
}

TEST_F(PlayerDesktop, CapturedMouseMotionDragsTheLookPanel) {
    load();
    run(2);
    // Not captured: the mouse's motion is the window's business.
    state.mouseMotion = {100, 0};
    run(2);
    EXPECT_NEAR(heading(), 0.0f, 1e-3f);
    EXPECT_FALSE(controls.lookPointerHeld());

    // Tab asks for the capture; the platform grants it.
    state.setKey(Key::Tab, true);
    run(1);
    // Asking and getting are separate: the controls only report the wish, and the test plays the
    // platform by setting cursorCaptured itself.
    EXPECT_TRUE(controls.wantsCursorCaptured());
    state.setKey(Key::Tab, false);
    state.cursorCaptured = true;
    run(2); // the look pointer presses the panel
    ASSERT_TRUE(controls.lookPointerHeld());
    EXPECT_TRUE(obj("UI/Look").get<Rotation_Panel>()->isDragging);
    state.mouseMotion = {100, 0};
    run(2);
    // The look turns half a degree per pixel here, so 100 pixels make 50 degrees.
    EXPECT_NEAR(heading(), 50.0f, 1e-3f);
    state.mouseMotion = {0, -40};
    run(2);
    EXPECT_NEAR(look()._RotatingX, 20.0f, 1e-3f) << "moving the mouse down looks down";

    // A click on the panel takes it over; once it lets go the look pointer presses again.
    Vec2 click = screenCenter(obj("UI/Look")) + Vec2(100, 50);
    pointer(PointerEvent::Down, 0, click);
    run(1);
    pointer(PointerEvent::Up, 0, click);
    run(3);
    state.mouseMotion = {-40, 0};
    run(2);
    // The click did not move, so it turned nothing: 50 degrees less 40 pixels at half a degree
    // leaves 30.
    EXPECT_NEAR(heading(), 30.0f, 1e-3f);

    // Escape lets the mouse go; the look pointer lifts.
    state.setKey(Key::Escape, true);
    run(1);
    EXPECT_FALSE(controls.wantsCursorCaptured());
    state.cursorCaptured = false;
    run(1);
    EXPECT_FALSE(controls.lookPointerHeld());
    EXPECT_FALSE(obj("UI/Look").get<Rotation_Panel>()->isDragging);
}

TEST_F(PlayerDesktop, ThePadsSticksWalkAndLook) {
    load();
    run(2);
    // The stick's length is about 0.18, just under the 0.2 where input begins.
    state.padLeftStick = {0.1f, 0.15f}; // inside the dead zone
    run(5);
    EXPECT_EQ(joystick().input, Vec2(0));
    state.padLeftStick = {0, 0.6f};
    run(5);
    EXPECT_NEAR(joystick().input.y, 0.5f, 1e-4f); // (0.6 - 0.2) / 0.8
    // Half deflection still walks at full speed, since the body takes only the direction from the
    // joystick.
    EXPECT_NEAR(glm::length(walkVelocity()), 3.0f, 0.02f);
    state.padLeftStick = Vec2(0);

    // Full right for half a second (after the frame that presses): 210 pixels, 105 degrees at 50.
    state.padRightStick = {1, 0};
    run(1);
    run(25);
    // The panel's angle runs opposite to the player's heading, hence the minus sign here and the
    // plus below. Each of the 25 frames adds 8.4 pixels, or 4.2 degrees.
    EXPECT_NEAR(look()._RotatingY, -105.0f, 0.01f);
    state.padRightStick = Vec2(0);
    run(2);
    EXPECT_FALSE(controls.lookPointerHeld());
    EXPECT_NEAR(heading(), 105.0f, 0.01f);
}

TEST_F(PlayerDesktop, AMenuOverTheLookPanelHoldsTheLookBack) {
    // The cover stretches over its whole canvas, which sorts above the touch controls, so its
    // image takes presses meant for the look panel.
    objects = R"(, {"name": "Menu", "active": false, "components": [{"type": "Canvas", "sortOrder": 3}],
                   "children": [{"name": "Cover", "components": [
                       {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                       {"type": "Image"}]}]})";
    load();
    obj("Menu").setActive(true);
    state.cursorCaptured = true;
    run(3);
    EXPECT_FALSE(controls.lookPointerHeld()) << "no spot of the panel takes a press";
    obj("Menu").setActive(false);
    run(2);
    // The capture was never dropped, so the look pointer presses by itself once the panel is free.
    EXPECT_TRUE(controls.lookPointerHeld());
}

TEST_F(PlayerDesktop, ASceneWithoutTouchControlsIsLeftAlone) {
    // This replaces the fixture's usual scene, so helpers that read the player, such as heading(),
    // have nothing to work on here.
    rt.scenes().clear();
    rt.scenes().add({"Empty", [](Scene& s, std::vector<std::string>&) {
                         s.create("Nothing");
                         return true;
                     }});
    ASSERT_TRUE(rt.loadNow(0));
    state.setKey(Key::W, true);
    state.setKey(Key::Space, true);
    state.cursorCaptured = true;
    state.mouseMotion = {10, 10};
    run(3);
    EXPECT_FALSE(controls.lookPointerHeld());
    // The jump button is set on the runtime's input and needs no object in the scene.
    EXPECT_TRUE(rt.input().button("Jump"));
}

} // namespace
} // namespace gorvo::playertest
