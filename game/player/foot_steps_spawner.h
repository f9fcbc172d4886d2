#pragma once
// Leaves a step object where its trigger volume touches a wooden or grassy floor; each copy
// goes after a second.
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"

namespace gorvo {

class FootStepsSpawner : public Behaviour {
public:
    FootStepsSpawner() = default;
    FootStepsSpawner(const FootStepsSpawner& o)
        : Behaviour(o), WoodSteps(o.WoodSteps), GrassSteps(o.GrassSteps) {}

    Template WoodSteps;
    Template GrassSteps;
    Ref<GameObject> footStep; // the copy made last
    bool Stepable = true;

    // Allows spawning again 0.2 s later (nothing blocks it in the first place).
    Sequence StepableDelay();

protected:
    void onTriggerEnter(Collider& other) override;

private:
    void spawn(const Template& steps);
};

} // namespace gorvo
