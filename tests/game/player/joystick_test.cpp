// The on-screen joystick: the first touch against the old centre, proportional and full
// deflection, the three direction modes, release, and the reset when a scene opens.
#include "player_fixture.h"
#include "tests/support/case_name.h"

namespace gorvo::playertest {
namespace {

// The ring is 200 units wide on a canvas at scale 1: full deflection 10 pixels from the centre,
// and the knob travels at most 50 (a quarter of the ring).
struct PlayerJoystick : PlayerFixture {
    UIRect& ring() { return *obj("UI/Joystick/Ring").get<UIRect>(); }
    UIRect& knob() { return *obj("UI/Joystick/Ring/Knob").get<UIRect>(); }
    void touch(Vec2 at) {
        pointer(PointerEvent::Down, 1, at);
        steps(1);
    }
    void drag(Vec2 to) {
        pointer(PointerEvent::Move, 1, to);
        steps(1);
    }
    void lift() {
        pointer(PointerEvent::Up, 1, Vec2(0));
        steps(1);
    }
};

void expectNear(Vec2 a, Vec2 b, const char* what = "") {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
}

TEST_F(PlayerJoystick, TouchesAreMeasuredFromThePreviousTouchUntilTheFingerMoves) {
    joystickFields = R"(, "HandleLimit": 3)";
    load();
    steps(1);
    EXPECT_FLOAT_EQ(joystick().HandleLimit, 0.5f); // whatever the scene says
    EXPECT_FALSE(ring().object().activeSelf());

    // The very first touch, never moved: the direction from the screen's corner.
    touch({300, 400});
    expectNear(joystick().input, glm::normalize(Vec2(300, 400)));
    EXPECT_TRUE(ring().object().activeSelf());
    expectNear(ring().screenPosition(), {300, 400});
    expectNear(knob().anchoredPosition, Vec2(0), "the knob shows centred all the same");
    // The body walks that way until the finger moves or lifts.
    steps(5);
    expectNear(body().m_Input, glm::normalize(Vec2(300, 400)));

    lift();
    expectNear(joystick().input, Vec2(0));
    EXPECT_FALSE(ring().object().activeSelf());
    expectNear(knob().anchoredPosition, Vec2(0));
    expectNear(joystick().JoyPosition, {300, 400}, "lifting keeps the centre");

    // A later touch close to the old centre: proportional, against that centre.
    touch({303, 404});
    expectNear(joystick().input, {0.3f, 0.4f});
    lift();
}

struct DragCase {
    const char* what;
    const char* mode;
    Vec2 drag;     // from the touch point, pixels
    Vec2 expected; // input
};

class PlayerJoystickDrag : public PlayerJoystick, public ::testing::WithParamInterface<DragCase> {};

TEST_P(PlayerJoystickDrag, GivesTheInputAndPlacesTheKnob) {
    const DragCase& c = GetParam();
    joystickFields = std::string(R"(, "JoystickDirection": ")") + c.mode + "\"";
    load();
    steps(1);
    Vec2 centre{200, 300};
    touch(centre);
    drag(centre + c.drag);
    expectNear(joystick().input, c.expected, c.what);
    expectNear(knob().anchoredPosition, c.expected * 50.0f, c.what);
    EXPECT_LE(glm::length(joystick().input), 1.0f + 1e-5f);
    EXPECT_EQ(rt.input().axisRegistered("Horizontal"), std::string(c.mode) == "Horizontal") << c.what;
    EXPECT_EQ(rt.input().axisRegistered("Vertical"), std::string(c.mode) == "Vertical") << c.what;
    lift();
    expectNear(joystick().input, Vec2(0), c.what);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerJoystickDrag,
                         ::testing::Values(
                             // within a twentieth of the ring's width: proportional
                             DragCase{"small drag", "Both", {3, -4}, {0.3f, -0.4f}},
                             DragCase{"exactly at the limit", "Both", {6, 8}, {0.6f, 0.8f}},
                             // beyond it: a unit vector, however far
                             DragCase{"long drag", "Both", {120, 90}, {0.8f, 0.6f}},
                             DragCase{"horizontal mode keeps x only", "Horizontal", {120, 90}, {0.8f, 0}},
                             DragCase{"horizontal mode, small", "Horizontal", {3, 4}, {0.3f, 0}},
                             DragCase{"vertical mode keeps y only", "Vertical", {120, 90}, {0, 0.6f}}),
                         testsupport::CaseWhat{});

TEST_F(PlayerJoystick, UpperHidesAndResetsItThenShowsItWhenAsked) {
    objects = R"(, {"name": "Upper", "components": [{"type": "JoystickUpper", "Joystick": "UI/Joystick"}]})";
    load();
    // The body found the joystick before the reset hid it.
    steps(1);
    EXPECT_FALSE(obj("UI/Joystick").activeSelf());
    EXPECT_EQ(body().DJstick.get(), &joystick());
    expectNear(joystick().input, Vec2(0));

    // A touch on the hidden joystick goes nowhere.
    touch({200, 200});
    expectNear(joystick().input, Vec2(0));
    lift();

    auto& upper = *obj("Upper").get<JoystickUpper>();
    upper.Activated = true;
    steps(1);
    EXPECT_TRUE(obj("UI/Joystick").activeSelf());
    EXPECT_FALSE(upper.Activated);
    touch({200, 200});
    drag({200, 300});
    expectNear(joystick().input, {0, 1});
}

} // namespace
} // namespace gorvo::playertest
