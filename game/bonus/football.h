#pragma once
// The bonus level's football and its goal: the player kicks the ball along the cannon's aim from
// close by, and the goal celebrates when the ball leaves it.
#include "engine/scene/registry.h"
#include "game/core/interactive.h"

namespace gorvo {

class ForceKick : public Interactive {
public:
    ForceKick() : Interactive({Variant::Button::ConfiguredIfSet}) {}

    Ref<GameObject> Cannon; // its forward axis is the kick's direction
    float ShotForce = 0;

    void DoSmthng() override;
};

class FootballGate : public Behaviour {
public:
    Template GoalEffect;

    Ref<GameObject> lastEffect() const { return goalEffect; }

protected:
    void onTriggerLeave(Collider& other) override;

private:
    Ref<GameObject> goalEffect; // the effect made last
};

} // namespace gorvo
