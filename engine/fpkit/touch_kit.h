#pragma once
// The touch kit's stock controls: on-screen elements that feed the input registry.
//
//  - VirtualButton: holds a named virtual button ("Jump") down while a finger presses it.
//  - VirtualStick: a fixed stick; its knob (the object's own UIRect) follows the finger up to
//    `movementRange` canvas units from where it rests, and it publishes the deflection, -1..1,
//    on two named axes while it lives.
// Both sit on an element that takes pointer presses (an Image, transparent if need be).
#include "engine/core/behaviour.h"
#include "engine/core/input.h"
#include "engine/core/math.h"

#include <memory>
#include <string>

namespace gorvo {

class VirtualButton : public Behaviour {
public:
    VirtualButton() = default;
    VirtualButton(const VirtualButton& o) : Behaviour(o), buttonName(o.buttonName) {}

    std::string buttonName = "Jump";

protected:
    void onPointerDown(const PointerRecord& p) override;
    void onPointerUp(const PointerRecord& p) override;
    // Hidden with a finger on it: the release would never come.
    void onDisable() override;

private:
    int fingers_ = 0;
};

class VirtualStick : public Behaviour {
public:
    VirtualStick() = default;
    VirtualStick(const VirtualStick& o)
        : Behaviour(o), movementRange(o.movementRange), horizontalAxisName(o.horizontalAxisName),
          verticalAxisName(o.verticalAxisName) {}

    float movementRange = 60;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";

    Vec2 value() const { return value_; }

protected:
    void onStart() override;
    void onPointerDrag(const PointerRecord& p) override;
    void onPointerUp(const PointerRecord& p) override;

private:
    void publish(Vec2 v);

    Vec2 rest_{0};
    Vec2 value_{0};
    std::shared_ptr<VirtualAxis> horizontal_, vertical_;
};

} // namespace gorvo
