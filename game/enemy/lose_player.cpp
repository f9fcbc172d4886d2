#include "game/enemy/lose_player.h"

#include "engine/anim/animator.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/enemy_match.h"
#include "game/core/names.h"
#include "game/flow/game_manager.h"
#include "game/player/first_person_controller.h"
#include "game/player/for_cam_rotate.h"

namespace gorvo {

void LosePlayer::onStart() {
    animator = AnimationObj->getRef<Animator>();
    manager = refTo(scene().findWithTag(names::kGameManagerTag));
    if (manager) animatorFade = manager->getRef<Animator>();
    UI = refTo(scene().find(names::kControls));
}

void LosePlayer::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(names::kEnemyTag)) return;
    // Hidden in a closed wardrobe the player cannot be caught, however close he walks by.
    if (!object().compareTag(names::kPlayerTag)) return;
    // Gorvo's reach and body touch the player's capsule and view one after another, each a
    // contact of its own: the steps repeat, as they may, but the catch is one event.
    Trace& trace = runtime().trace();
    if (trace.enabled() && !Catched) trace.emit("player_caught", {{"enemy", other.owner().path()}});
    animator->setTrigger(names::kPlayerCatched);
    if (EnemyMatch* match = matchOn(manager.get())) {
        startSequence(LosePanDelay());
        match->playerCaught();
    } else {
        startSequence(RestartDelay());
        startSequence(RestartDelay1());
    }
    UI->setActive(false);
    if (auto* body = object().get<FirstPersonController>()) body->setEnabled(false);
    if (auto* look = object().get<ForCamRotate>()) look->setEnabled(false);
    Player->setActive(false);
    Catched = true;
}

void LosePlayer::onFrame() {
    if (!Catched) return;
    // Looked up again each frame, because the marker may appear only after the catch.
    ViewMarkerAssign();
    Transform* marker = viewDirectionMarker.get();
    if (!marker) return; // not made yet
    Transform& t = transform();
    // From the middle of the body: the object's origin is at its feet, and looking from there
    // would tip the view far back when the marker is close.
    Vec3 from = t.position();
    if (const auto* capsule = object().get<CharacterCapsule>()) from = t.transformPoint(capsule->center);
    Vec3 towards = marker->position() - from;
    // With the marker at the body's centre there is no direction to look in, and a rotation built
    // from a near-zero vector would be meaningless.
    if (length(towards) < 1e-5f) return;
    Quat goal = lookRotation(towards, kUp);
    // At 60 frames a second the share is 6 / 60 = 0.1 of what remains, so a gap of 90 degrees
    // shrinks to 81, then to 72.9: quick at first, then easing in.
    t.setRotation(slerp(t.rotation(), goal, time().deltaTime() * kTurnRate));
}

void LosePlayer::ViewMarkerAssign() {
    GameObject* marker = scene().findWithTag(names::kViewDirectionMarkerTag);
    viewDirectionMarker = marker ? Ref<Transform>(&marker->transform(), marker->life()) : Ref<Transform>();
}

// Only the restart: Catched stays as it was, so this call alone neither turns the view nor plays
// the catch.
void LosePlayer::Lose() {
    startSequence(RestartDelay());
    startSequence(RestartDelay1());
}

Sequence LosePlayer::RestartDelay() {
    co_await wait(3.0);
    Manager->require<GameManager>("Manager").Restart();
}

Sequence LosePlayer::RestartDelay1() {
    co_await wait(3.0);
    manager->require<GameManager>("manager").Restart();
}

Sequence LosePlayer::LosePanDelay() {
    co_await wait(3.0);
    LosePan->setActive(true);
}

// Started at the same moment as a restart, it sets off the fade 1 s before the level restarts (2 s
// against 3 s).
Sequence LosePlayer::FadeInDelay() {
    co_await wait(2.0);
    animatorFade->setTrigger(names::kDo);
}

GORVO_REGISTER(LosePlayer) {
    c.field("AnimationObj", &LosePlayer::AnimationObj)
        .field("Player", &LosePlayer::Player)
        .field("Manager", &LosePlayer::Manager)
        .field("LosePan", &LosePlayer::LosePan)
        .field("viewDirectionMarker", &LosePlayer::viewDirectionMarker)
        .op("Lose", &LosePlayer::Lose)
        .op("ViewMarkerAssign", &LosePlayer::ViewMarkerAssign)
        .op("RestartDelay", &LosePlayer::RestartDelay)
        .op("RestartDelay1", &LosePlayer::RestartDelay1)
        .op("LosePanDelay", &LosePlayer::LosePanDelay)
        .op("FadeInDelay", &LosePlayer::FadeInDelay);
}

} // namespace gorvo
