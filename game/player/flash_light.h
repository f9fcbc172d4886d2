#pragma once
// The player's torch: it rides along with the player and, once switched on at the
// "FlashOnTrigger" spot, swings its beam smoothly after the aim point, so the light trails
// behind every turn.
#include "engine/core/behaviour.h"

namespace gorvo {

class FlashLight : public Behaviour {
public:
    Ref<Transform> Target;       // the aim point
    float RotationalDamp = 0.6f; // the share of the remaining turn closed per second
    Ref<GameObject> Player;
    Ref<GameObject> flashLight;
    bool FlashOn = false;

protected:
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
};

} // namespace gorvo
