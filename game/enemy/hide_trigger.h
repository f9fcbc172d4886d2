#pragma once
// The inside of a wardrobe: knows whether the player stands in it. The wardrobe's door reads
// Drobed when it is shut, to hide the player from Gorvo. A player who walks out still hidden
// (Gorvo opened the wardrobe, so the player never opened it himself) is the player again.
#include "engine/core/behaviour.h"

namespace gorvo {

class HideTrigger : public Behaviour {
public:
    bool Drobed = false;

protected:
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;
};

} // namespace gorvo
