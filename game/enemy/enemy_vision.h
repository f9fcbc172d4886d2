#pragma once
// The enemy's sight, on its View object: one ray a frame straight ahead, Range long, through the
// layers in IgnoreRaycast. When the first thing it hits is the player (tagged "Player"), and the
// enemy is not chasing already, the enemy's Alarm goes up. A wall, a closed door or a player
// hidden in a wardrobe ("Untagged") in the way: nothing.
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"

namespace gorvo {

class EnemyVision : public Behaviour {
public:
    EnemyVision() = default;
    EnemyVision(const EnemyVision& o) : Behaviour(o), Enemy(o.Enemy), IgnoreRaycast(o.IgnoreRaycast), Range(o.Range) {}

    Ref<GameObject> Enemy; // the object with the AICharacterControl
    LayerMask IgnoreRaycast{0};
    float Range = 0;

    // What the last ray saw (a development aid; play does not read it).
    bool Seen = false;

protected:
    void onFrame() override;
};

} // namespace gorvo
