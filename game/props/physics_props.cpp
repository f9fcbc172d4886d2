#include "game/props/physics_props.h"

#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

namespace {
ConstantForce& constantForceOf(Behaviour& b) {
    ConstantForce* f = b.object().get<ConstantForce>();
    if (!f) throwMissingReference(typeid(ConstantForce), "ConstantForce");
    return *f;
}
} // namespace

void MagneticStuff::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(names::kMagnetTag)) return;
    ConstantForce& f = constantForceOf(*this);
    f.force = kLift;
    f.torque = kSpin;
}

void MagneticStuff::onTriggerLeave(Collider& other) {
    // No count of zones: leaving any one of them drops the object.
    if (!other.object().compareTag(names::kMagnetTag)) return;
    ConstantForce& f = constantForceOf(*this);
    f.force = Vec3(0);
    f.torque = Vec3(0);
}

void ObjPusher::onStart() {
    constantForceOf(*this).setEnabled(true);
    startSequence(ForceDelay());
}

Sequence ObjPusher::ForceDelay() {
    co_await wait(0.1);
    constantForceOf(*this).setEnabled(false);
}

void ForceGiver::onStart() {
    RigidBody* body = object().get<RigidBody>();
    if (!body) throwMissingReference(typeid(RigidBody), "RigidBody");
    body->addImpulse(kUp * transform().up());
    body->addImpulse(kForward * transform().forward());
}

GORVO_REGISTER(MagneticStuff) {}
GORVO_REGISTER(ObjPusher) {
    c.op("ForceDelay", &ObjPusher::ForceDelay);
}
GORVO_REGISTER(ForceGiver) {}

} // namespace gorvo
