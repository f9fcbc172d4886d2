/*
 * Drives props through physics: one reacts to magnet zones by setting its ConstantForce, the other
 * two act once in onStart, with a timed force or with impulses.
 */
#include "game/props/physics_props.h"

#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

void MagneticStuff::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(names::kMagnetTag)) return;
    ConstantForce& f = require<ConstantForce>("ConstantForce");
    // Assigned, not added, so entering a second zone does not double the lift or the spin.
    f.force = kLift;
    f.torque = kSpin;
}

void MagneticStuff::onTriggerLeave(Collider& other) {
    // No count of zones: leaving any one of them drops the object.
    if (!other.object().compareTag(names::kMagnetTag)) return;
    ConstantForce& f = require<ConstantForce>("ConstantForce");
    f.force = Vec3(0);
    f.torque = Vec3(0);
}

void ObjPusher::onStart() {
    // Switched on here and off by ForceDelay, so the push lasts as long as that wait.
    require<ConstantForce>("ConstantForce").setEnabled(true);
    startSequence(ForceDelay());
}

Sequence ObjPusher::ForceDelay() {
    co_await wait(0.1);
    require<ConstantForce>("ConstantForce").setEnabled(false);
}

void ForceGiver::onStart() {
    RigidBody& body = require<RigidBody>("RigidBody");
    // Both directions are the object's own axes, so a tilted prop is thrown along its tilt.
    body.addImpulse(kUp * transform().up());
    body.addImpulse(kForward * transform().forward());
}

GORVO_REGISTER(MagneticStuff) {}
GORVO_REGISTER(ObjPusher) {
    c.op("ForceDelay", &ObjPusher::ForceDelay);
}
GORVO_REGISTER(ForceGiver) {}

} // namespace gorvo
