#pragma once
// Catches a player who falls out of the world (through a gap, into the stream, below a floor)
// and puts them back at the spawn point the scene placed them at, instead of letting them fall
// for ever. The places of the story scenes carry one on their root.
#include "engine/core/behaviour.h"

namespace gorvo {

class FallRespawn : public Behaviour {
public:
    // Below this height (metres, world y) the player counts as fallen out.
    float MinHeight = -10;
    // How often a player was put back in this visit.
    int respawns() const { return respawns_; }

protected:
    void onStart() override;
    void onFrame() override;

private:
    Ref<GameObject> player_;
    Vec3 startPosition_{0};
    Quat startRotation_{1, 0, 0, 0};
    int respawns_ = 0;
};

} // namespace gorvo
