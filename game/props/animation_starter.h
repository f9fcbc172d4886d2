#pragma once
// Starts a scripted animation on its own object when the object named "FlashLightTrigger"
// reaches it: Delay seconds after it enters the trigger volume, the object's animation state
// machine gets "Do". Every entry starts its own wait; leaving cancels nothing.
#include "engine/core/behaviour.h"

namespace gorvo {

class Animator;

class FlashLightAnimationStarter : public Behaviour {
public:
    float Delay = 0;

    Sequence AnimationDelay();
    // Not started by the game; scene data may call it: the object switches itself off 0.1 s later.
    Sequence DeactivatorDelay();
    // Fires "Do" only while Active, which nothing ever sets.
    void DoSmthng();

    Ref<Animator> _animator; // kept for the scene data; nothing uses it

protected:
    void onStart() override;
    void onTriggerEnter(Collider& other) override;

private:
    Ref<Animator> animator;
    bool Active = false;
};

} // namespace gorvo
