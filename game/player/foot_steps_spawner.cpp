/*
 * Answers a trigger contact by copying the template that matches the floor's tag, and schedules
 * the copy's destruction at once, so no later step has to track it.
 */
#include "game/player/foot_steps_spawner.h"

#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/scene/instantiate.h"
#include "game/core/names.h"

namespace gorvo {

void FootStepsSpawner::spawn(const Template& steps) {
    // The identity rotation lays each copy along the world axes, however this object is turned.
    GameObject* copy = instantiate(steps, transform().position(), identityQuat());
    footStep = refTo(copy);
    // Skipped when instantiate gives no copy; footStep is then empty too.
    if (copy) scene().destroy(*copy, 1.0);
}

void FootStepsSpawner::onTriggerEnter(Collider& other) {
    const GameObject& floor = other.object();
    if (floor.compareTag(names::kWoodFloor) && Stepable) spawn(WoodSteps);
    if (floor.compareTag(names::kGrassFloor) && Stepable) spawn(GrassSteps);
}

Sequence FootStepsSpawner::StepableDelay() {
    co_await wait(0.2);
    Stepable = true;
}

GORVO_REGISTER(FootStepsSpawner) {
    c.field("WoodSteps", &FootStepsSpawner::WoodSteps)
        .field("GrassSteps", &FootStepsSpawner::GrassSteps)
        .field("footStep", &FootStepsSpawner::footStep)
        .field("Stepable", &FootStepsSpawner::Stepable)
        .op("StepableDelay", &FootStepsSpawner::StepableDelay);
}

} // namespace gorvo
