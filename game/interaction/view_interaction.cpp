/*
 * Plays a cutscene that starts when the player's view enters the trigger, not on a button or key:
 * a use does nothing here. Entry starts a delayed trigger, and onFrame then follows the animator's
 * state, keeping the player off during the clip and handing back at its end. Nothing marks it as
 * spent, so a later entry can fire it again.
 */
#include "game/interaction/view_interaction.h"

#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"
#include "game/interaction/hand_back.h"

namespace gorvo {

void ViewInteraction::onStart() {
    animator = object().getRef<Animator>();
    obtainActionButton(); // hides the button if one is set
}

void ViewInteraction::DoSmthng() {
    if (!Active) return;
}

void ViewInteraction::onTriggerEnter(Collider& other) {
    if (!isPlayerView(other)) return;
    startSequence(AnimationDelay());
    if (otherObj) OtherObj->setActive(false);
    if (Cutscene) FlashLight->setActive(false);
}

void ViewInteraction::onFrame() {
    const std::string& state = animator->currentStateName();
    bool playing = state == names::kDo || state == names::kDo1;
    // Called limits the hand-back to one per run. The machine can rest in End for many frames, and
    // without the flag each of them would put the player back at the double. Reaching Do or Do1
    // clears it for the next run.
    if (playing)
        Called = false;
    else if (Called)
        return;
    if (playing) {
        UI->setActive(false);
        playerOff(&*Player, ScenePlayer.get());
        if (flashLight) FlashLight->setActive(false);
    }
    if (state == names::kEnd || state == names::kEnd1) {
        handBack(*Player, PlayerCam.get(), *ScenePlayer, ScenePlayerCam.get(), &object());
        if (flashLight) FlashLight->setActive(true);
        UI->setActive(true);
        if (ActionButton) ActionButton->setActive(false);
        Called = true;
    }
}

Sequence ViewInteraction::AnimationDelay() {
    co_await wait(Delay);
    // Only Do is fired from here, though onFrame follows Do1 just as well.
    animator->setTrigger(names::kDo);
}

Sequence ViewInteraction::DeactivatorDelay() {
    co_await wait(0.1);
    object().setActive(false);
}

GORVO_REGISTER(ViewInteraction) {
    using V = ViewInteraction;
    c.base<Interactive>();
    c.field("_animator", &V::_animator)
        .field("Delay", &V::Delay)
        .field("otherObj", &V::otherObj)
        .field("flashLight", &V::flashLight)
        .field("OtherObj", &V::OtherObj)
        .field("Cutscene", &V::Cutscene)
        .field("UI", &V::UI)
        .field("Player", &V::Player)
        .field("PlayerCam", &V::PlayerCam)
        .field("ScenePlayer", &V::ScenePlayer)
        .field("ScenePlayerCam", &V::ScenePlayerCam)
        .field("FlashLight", &V::FlashLight)
        .field("Called", &V::Called);
    c.op("AnimationDelay", &V::AnimationDelay).op("DeactivatorDelay", &V::DeactivatorDelay);
}

} // namespace gorvo
