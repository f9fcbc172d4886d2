/*
 * Runs a one-shot cutscene by polling: a use only fires a trigger, and on each frame the name of
 * the animator's current state tells whether the clip is playing or has ended. While it plays the
 * player is kept off; at the end state the hand-back runs and spent_ makes later uses, frames and
 * trigger entries do nothing. The behaviour is then removed, either at once or just after its
 * object has been switched off.
 */
#include "game/interaction/interaction_obj.h"

#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"
#include "game/interaction/hand_back.h"

namespace gorvo {

namespace {
bool playing(const std::string& state) {
    return state == names::kDo || state == names::kDo1;
}
bool ended(const std::string& state) {
    return state == names::kEnd || state == names::kEnd1;
}
} // namespace

void InteractionObj::onStart() {
    animator = object().getRef<Animator>();
    obtainActionButton();
}

void InteractionObj::DoSmthng() {
    if (!Active || spent_) return;
    animator->setTrigger(Activate ? names::kDo1 : names::kDo);
    if (otherObj) OtherObj->setActive(true);
    // The chained object gets its flag only if it asks for it with needActivate, and only a second
    // later. Activate is read when a use begins, so a use made within that second still plays Do.
    if (OtherObj)
        if (auto* other = OtherObj->get<InteractionObj>(); other && other->needActivate)
            startSequence(ActivatorDelay());
    if (Cutscene) {
        playerOff(Player.get(), ScenePlayer.get());
        if (UI) UI->setActive(false);
        if (flashLight) FlashLight->setActive(false);
    }
}

void InteractionObj::onFrame() {
    if (spent_) return;
    Interactive::onFrame(); // the E key
    if (spent_) return;
    const std::string& state = animator->currentStateName();
    // While Called is true an end state is ignored until Do or Do1 has been seen, so a machine
    // that merely rests in End hands nobody back.
    if (playing(state))
        Called = false;
    else if (Called)
        return;
    if (playing(state)) {
        if (UI) UI->setActive(false);
        if (Player) playerOff(Player.get(), ScenePlayer.get());
        if (flashLight) FlashLight->setActive(false);
    }
    // Kept as the last step, because end() may remove this behaviour.
    if (ended(state)) end();
}

void InteractionObj::onTriggerEnter(Collider& other) {
    // Handed back inside its own volume: a spent interaction no longer offers the button.
    if (!spent_) Interactive::onTriggerEnter(other);
}

void InteractionObj::end() {
    if (Player) handBack(*Player, PlayerCam.get(), *ScenePlayer, ScenePlayerCam.get(), &object());
    if (flashLight) FlashLight->setActive(true);
    if (UI) UI->setActive(true);
    // Spent, it offers the button no more; the player who walked on into another volume while it
    // played keeps that one's button.
    if (Active) ActionButton->setActive(false);
    Called = true;
    spent_ = true;
    // A sequence ends with its behaviour: the behaviour stays, spent, until the object is off.
    if (NeedOff && startSequence(DeactivatorDelay()).running()) return;
    // Reached when NeedOff is false or the sequence is not running; no member may be touched after
    // it.
    object().remove(*this);
}

Sequence InteractionObj::AnimationDelay() {
    co_await wait(Delay);
    animator->setTrigger(names::kDo);
}

Sequence InteractionObj::DeactivatorDelay() {
    co_await wait(0.1);
    GameObject& self = object();
    self.setActive(false);
    if (spent_) self.remove(*this);
}

Sequence InteractionObj::ActivatorDelay() {
    co_await wait(1);
    // Looked up afresh after the wait, since the other interaction may have been spent and removed
    // meanwhile.
    if (auto* other = OtherObj->get<InteractionObj>()) other->Activate = true;
}

GORVO_REGISTER(InteractionObj) {
    using I = InteractionObj;
    c.base<Interactive>();
    c.field("_animator", &I::_animator)
        .field("Player", &I::Player)
        .field("PlayerCam", &I::PlayerCam)
        .field("ScenePlayer", &I::ScenePlayer)
        .field("ScenePlayerCam", &I::ScenePlayerCam)
        .field("FlashLight", &I::FlashLight)
        .field("Called", &I::Called)
        .field("Delay", &I::Delay)
        .field("otherObj", &I::otherObj)
        .field("OtherObj", &I::OtherObj)
        .field("UI", &I::UI)
        .field("Activate", &I::Activate)
        .field("needActivate", &I::needActivate)
        .field("NeedOff", &I::NeedOff)
        .field("flashLight", &I::flashLight)
        .field("Cutscene", &I::Cutscene);
    c.op("AnimationDelay", &I::AnimationDelay)
        .op("DeactivatorDelay", &I::DeactivatorDelay)
        .op("ActivatorDelay", &I::ActivatorDelay);
}

} // namespace gorvo
