#include "game/enemy/hause_hider.h"

#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

void HauseHider::onStart() {
    InnerObjects->setActive(false);
}

// The swap follows the stay reports, so it holds from the first step after the player enters
// (or, starting inside, from the first step of the scene).
void HauseHider::onTriggerStay(Collider& other) {
    if (!other.object().compareTag(names::kPlayerTag) || !HideObject) return;
    HideObject->setActive(false);
    InnerObjects->setActive(true);
}

void HauseHider::onTriggerLeave(Collider& other) {
    if (!other.object().compareTag(names::kPlayerTag) || !HideObject) return;
    HideObject->setActive(true);
    InnerObjects->setActive(false);
}

GORVO_REGISTER(HauseHider) {
    c.field("HideObject", &HauseHider::HideObject).field("InnerObjects", &HauseHider::InnerObjects);
}

} // namespace gorvo
