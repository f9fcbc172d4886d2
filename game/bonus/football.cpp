/*
 * Pushes the ball with one physics impulse while the player is in range, and marks the ball's exit
 * from the gate's trigger with an effect that is handed to the scene for delayed destruction.
 */
#include "game/bonus/football.h"

#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

void ForceKick::DoSmthng() {
    // Interactive::onFrame calls this on the E key wherever the player stands, so the range test
    // has to be here.
    if (!Active) return;
    require<RigidBody>("RigidBody").addImpulse(Cannon->transform().forward() * ShotForce);
}

void FootballGate::onTriggerLeave(Collider& other) {
    if (other.object().name() != names::kBall) return;
    GameObject* effect = instantiate(GoalEffect, transform().position() + Vec3{0, 0.8f, 0}, transform().rotation());
    goalEffect = refTo(effect);
    if (effect) scene().destroy(*effect, 1.0);
}

GORVO_REGISTER(ForceKick) {
    c.base<Interactive>();
    c.field("Cannon", &ForceKick::Cannon).field("ShotForce", &ForceKick::ShotForce);
}

GORVO_REGISTER(FootballGate) {
    c.field("GoalEffect", &FootballGate::GoalEffect);
}

} // namespace gorvo
