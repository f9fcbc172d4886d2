#include "game/enemy/enemy_vision.h"

#include "engine/physics/physics.h"
#include "game/core/names.h"
#include "game/enemy/ai_character_control.h"

namespace gorvo {

void EnemyVision::onFrame() {
    Transform& t = transform();
    auto hit = raycast(scene(), t.position(), t.forward(), Range, QueryFilter{LayerMask{~IgnoreRaycast.bits}, false});
    Seen = hit && hit->owner->compareTag(names::kPlayerTag);
    if (!Seen) return;
    AICharacterControl& brain = Enemy->require<AICharacterControl>("Enemy");
    if (!brain.Stop) brain.Alarm = true;
}

GORVO_REGISTER(EnemyVision) {
    c.field("Enemy", &EnemyVision::Enemy).field("IgnoreRaycast", &EnemyVision::IgnoreRaycast).field("Range", &EnemyVision::Range);
}

} // namespace gorvo
