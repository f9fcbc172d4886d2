#include "game/enemy/hide_trigger.h"

#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/flow/names.h"

namespace gorvo {

// Only the tag counts: a player already hidden (untagged) changes nothing here.
void HideTrigger::onTriggerEnter(Collider& other) {
    if (other.object().compareTag(names::kPlayerTag)) Drobed = true;
}

void HideTrigger::onTriggerLeave(Collider& other) {
    if (other.object().compareTag(names::kPlayerTag)) Drobed = false;
}

GORVO_REGISTER(HideTrigger) {
    c.field("Drobed", &HideTrigger::Drobed);
}

} // namespace gorvo
