#include "game/flow/ending.h"

#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"
#include "game/save/save_world_condition.h"

namespace gorvo {

void Ending::onStart() {
    Manager = refTo(scene().findWithTag(names::kGameManagerTag));
}

void Ending::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(names::kPlayerTag)) return;
    EndingPanel->setActive(true);
    Manager->require<SaveWorldCondition>("Manager").SaveWorld();
    object().setActive(false);
}

GORVO_REGISTER(Ending) {
    c.field("EndingPanel", &Ending::EndingPanel).field("Manager", &Ending::Manager);
}

} // namespace gorvo
