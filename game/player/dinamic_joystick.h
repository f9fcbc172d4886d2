#pragma once
// The on-screen joystick the player walks with: the ring shows where the finger lands in the
// touch area, the knob leans towards the finger, and `input` is the deflection the body reads.
// JoystickUpper hides and resets the joystick when a scene opens and shows it when asked.
#include "engine/core/behaviour.h"
#include "engine/core/input.h"
#include "engine/fpkit/touch_kit.h"
#include "engine/platform/desktop_controls.h"
#include "game/core/names.h"

#include <memory>
#include <string>

namespace gorvo {

class UIRect;

enum class JoyStickDirection { Horizontal = 0, Vertical = 1, Both = 2 };

class DinamicJoystick : public Behaviour, public DrivenStick {
public:
    DinamicJoystick() = default;
    DinamicJoystick(const DinamicJoystick& o)
        : Behaviour(o), JoystickDirection(o.JoystickDirection), Background(o.Background), Handle(o.Handle),
          HandleLimit(o.HandleLimit), input(o.input), horizontalAxisName(o.horizontalAxisName),
          verticalAxisName(o.verticalAxisName) {}

    JoyStickDirection JoystickDirection = JoyStickDirection::Both;
    Ref<UIRect> Background; // the ring
    Ref<UIRect> Handle;     // the knob, a child of the ring
    float HandleLimit = 1;
    Vec2 input{0}; // x right, y up; length at most 1
    Vec2 JoyPosition{0};
    std::shared_ptr<VirtualAxis> m_HorizontalVirtualAxis;
    std::shared_ptr<VirtualAxis> m_VerticalVirtualAxis;
    std::string horizontalAxisName = names::kHorizontal;
    std::string verticalAxisName = names::kVertical;
    Ref<VirtualStick> Jstick;

    float Horizontal() const { return input.x; }
    float Vertical() const { return input.y; }

    // Keys and pads while no finger holds it.
    void driveStick(Vec2 v) override;

protected:
    void onStart() override;
    void onPointerDown(const PointerRecord& p) override;
    void onPointerDrag(const PointerRecord& p) override;
    void onPointerUp(const PointerRecord& p) override;

private:
    // `input` after the direction mode, and the knob placed for it.
    void applyMode(bool registerAxes);
};

class JoystickUpper : public Behaviour {
public:
    Ref<GameObject> Joystick;
    bool Activated = false;

protected:
    void onStart() override;
    void onFrame() override;
};

} // namespace gorvo
