/*
 * Sets an animator trigger on its own object, either Delay seconds after touching the named
 * trigger volume or at once through DoSmthng. The animator is looked up in onStart, so both paths
 * depend on that having run.
 */
#include "game/props/animation_starter.h"

#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

void FlashLightAnimationStarter::onStart() {
    animator = refTo(object().get<Animator>());
}

void FlashLightAnimationStarter::onTriggerEnter(Collider& other) {
    // Each matching entry starts its own sequence, so entering twice within the delay sets the
    // trigger twice.
    if (other.object().name() == names::kFlashLightTrigger) startSequence(AnimationDelay());
}

Sequence FlashLightAnimationStarter::AnimationDelay() {
    co_await wait(Delay);
    animator->setTrigger(names::kDo);
}

Sequence FlashLightAnimationStarter::DeactivatorDelay() {
    co_await wait(0.1);
    object().setActive(false);
}

void FlashLightAnimationStarter::DoSmthng() {
    // Active gates this path only; the delayed one does not check it.
    if (Active) animator->setTrigger(names::kDo);
}

GORVO_REGISTER(FlashLightAnimationStarter) {
    c.field("_animator", &FlashLightAnimationStarter::_animator).field("Delay", &FlashLightAnimationStarter::Delay);
    c.op("AnimationDelay", &FlashLightAnimationStarter::AnimationDelay)
        .op("DeactivatorDelay", &FlashLightAnimationStarter::DeactivatorDelay)
        .op("DoSmthng", &FlashLightAnimationStarter::DoSmthng);
}

} // namespace gorvo
