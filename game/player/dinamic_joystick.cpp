/*
 * Turns touches, or a vector from driveStick(), into the deflection `input` and a matching knob
 * position. Both routes end in applyMode(), which drops the axis the direction mode excludes
 * before it places the knob. JoyPosition, the centre that drags are measured from, outlives a
 * touch. JoystickUpper works on the joystick from outside, clearing and hiding it at start and
 * showing it on request.
 */
#include "game/player/dinamic_joystick.h"

#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

#include <cmath>

namespace gorvo {

void DinamicJoystick::onStart() {
    Jstick = refTo(scene().findObjectOfType<VirtualStick>());
    // The knob travels a quarter of the ring's width whatever the scene says.
    HandleLimit = 0.5f;
}

void DinamicJoystick::onPointerDown(const PointerRecord& p) {
    Background->object().setActive(true);
    // Still against the previous touch's centre: a touch that never moves walks that way.
    onPointerDrag(p);
    // Later drags of this touch are measured from where it landed. Only the knob is centred below;
    // `input` keeps the value just worked out.
    JoyPosition = p.position;
    Background->setScreenPosition(p.position);
    Handle->setAnchoredPosition(Vec2(0));
}

void DinamicJoystick::onPointerDrag(const PointerRecord& p) {
    // With a ring 200 wide r is 10: an offset of (5, 0) gives (0.5, 0), and (30, 40) gives (0.6,
    // 0.8). The zero test matters when r is 0, where normalising a zero offset would give NaN.
    Vec2 d = p.position - JoyPosition;
    float r = Background->rectSize().x / 20;
    // Full deflection a twentieth of the ring's width from the centre; a ring of no width (bad
    // scene data) gives only directions.
    if (glm::length(d) > r || r <= 0)
        input = glm::length(d) > 0 ? glm::normalize(d) : Vec2(0);
    else
        input = d / r;
    applyMode(true);
}

// The excluded axis is cleared without rescaling the other: (0.6, 0.8) becomes (0.6, 0) in
// Horizontal mode. The accessor is written Behaviour::input() because the member `input` hides it.
void DinamicJoystick::applyMode(bool registerAxes) {
    switch (JoystickDirection) {
    case JoyStickDirection::Horizontal:
        input.y = 0;
        // Published for the platform; nothing in the game reads these axes.
        if (registerAxes) m_HorizontalVirtualAxis = Behaviour::input().registerAxis(horizontalAxisName);
        break;
    case JoyStickDirection::Vertical:
        input.x = 0;
        if (registerAxes) m_VerticalVirtualAxis = Behaviour::input().registerAxis(verticalAxisName);
        break;
    case JoyStickDirection::Both:
        break;
    }
    // For a ring 200 wide, full deflection to the right puts the knob at 200 * 0.5 * 0.5 = 50.
    Handle->setAnchoredPosition(input * Background->rectSize().x * 0.5f * HandleLimit);
}

// Without clearing `input` the last deflection would remain after the finger lifts. JoyPosition is
// kept, and the next touch starts against it.
void DinamicJoystick::onPointerUp(const PointerRecord&) {
    Background->object().setActive(false);
    input = Vec2(0);
    Handle->setAnchoredPosition(Vec2(0));
}

// Longer vectors are cut to length 1, so (1, 1) becomes about (0.71, 0.71), while a partial tilt
// keeps its size. A NaN length fails the first test and yields zero. The ring's visibility and
// JoyPosition are untouched.
void DinamicJoystick::driveStick(Vec2 v) {
    float len = glm::length(v);
    input = len > 1 ? v / len : (std::isfinite(len) ? v : Vec2(0));
    applyMode(false);
}

// The object in Joystick must carry a DinamicJoystick. The ring is switched off separately, so
// showing the joystick later does not show the ring until a touch lands.
void JoystickUpper::onStart() {
    auto& stick = Joystick->require<DinamicJoystick>("Joystick");
    stick.Background->object().setActive(false);
    stick.input = Vec2(0);
    stick.Handle->setAnchoredPosition(Vec2(0));
    Joystick->setActive(false);
}

// Activated is a one-shot request, cleared once served. onStart() does not clear it, so a request
// already set then is still honoured.
void JoystickUpper::onFrame() {
    if (!Activated) return;
    Joystick->setActive(true);
    Activated = false;
}

namespace {
const EnumInfo kDirections = enumNames<JoyStickDirection>({{"Horizontal", JoyStickDirection::Horizontal},
                                                           {"Vertical", JoyStickDirection::Vertical},
                                                           {"Both", JoyStickDirection::Both}});
} // namespace

// A HandleLimit from the scene lasts only until onStart() replaces it.
GORVO_REGISTER(DinamicJoystick) {
    c.field("JoystickDirection", &DinamicJoystick::JoystickDirection, &kDirections)
        .field("Background", &DinamicJoystick::Background)
        .field("Handle", &DinamicJoystick::Handle)
        .field("HandleLimit", &DinamicJoystick::HandleLimit)
        .field("input", &DinamicJoystick::input)
        .field("JoyPosition", &DinamicJoystick::JoyPosition)
        .field("horizontalAxisName", &DinamicJoystick::horizontalAxisName)
        .field("verticalAxisName", &DinamicJoystick::verticalAxisName)
        .field("Jstick", &DinamicJoystick::Jstick);
}

GORVO_REGISTER(JoystickUpper) {
    c.field("Joystick", &JoystickUpper::Joystick).field("Activated", &JoystickUpper::Activated);
}

} // namespace gorvo
