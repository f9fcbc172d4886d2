#include "game/enemy/hide_trigger.h"

#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

// Only the tag counts: a player already hidden (untagged) changes nothing here.
void HideTrigger::onTriggerEnter(Collider& other) {
    if (other.object().compareTag(names::kPlayerTag)) Drobed = true;
}

void HideTrigger::onTriggerLeave(Collider& other) {
    GameObject& o = other.object();
    if (o.compareTag(names::kPlayerTag)) {
        Drobed = false;
        return;
    }
    // A player shut in and then let out by Gorvo opening the wardrobe walks out still untagged:
    // out of the wardrobe he is seen and caught again, and no longer inside it.
    if (o.name() == names::kFPSController && o.compareTag(names::kUntagged)) {
        o.setTag(names::kPlayerTag);
        Drobed = false;
    }
}

GORVO_REGISTER(HideTrigger) {
    c.field("Drobed", &HideTrigger::Drobed);
}

} // namespace gorvo
