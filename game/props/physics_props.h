#pragma once
// Props that move on their own: MagneticStuff hovers and spins while inside a magnet zone (a
// collider tagged "Magnet"), ObjPusher gives its object one tenth-of-a-second pulse of its
// ConstantForce, ForceGiver throws its object up and forward once. The forces are fixed.
#include "engine/core/behaviour.h"

namespace gorvo {

class MagneticStuff : public Behaviour {
public:
    static constexpr Vec3 kLift{0, 11, 0};
    static constexpr Vec3 kSpin{0, 0, 0.5f};

protected:
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;
};

class ObjPusher : public Behaviour {
public:
    Sequence ForceDelay();

protected:
    void onStart() override;
};

class ForceGiver : public Behaviour {
public:
    static constexpr float kUp = 3;
    static constexpr float kForward = 5;

protected:
    void onStart() override;
};

} // namespace gorvo
