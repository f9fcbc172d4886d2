/*
 * Runs the garage car as two uses of one action, followed by a watch on the state machine.
 * DoSmthng fires the triggers, first for the fill and then for the escape, and TankFilled carries
 * the progress from one use to the next. onFrame reads the machine's current state and finishes
 * the escape when an end state appears. Called then shuts both methods.
 */
#include "game/interaction/car_in_garage.h"

#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"
#include "game/interaction/hand_back.h"
#include "game/save/inventory.h"

namespace gorvo {

void CarInGarage::onStart() {
    animator = object().getRef<Animator>();
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    obtainActionButton(); // found and bound; the button keeps its visibility
}

void CarInGarage::DoSmthng() {
    if (!Active || Called) return;
    // Tested before the canister, so that once the tank is full the inventory is not looked at
    // again.
    if (TankFilled) {
        if (OpenGateMarker->activeInHierarchy()) {
            animator->setTrigger(names::kCarEscape);
            playerOff(&*Player, ScenePlayer.get());
            if (UI) UI->setActive(false);
        } else {
            GateHint->setActive(true);
            startSequence(HideCommentDelay());
        }
        return;
    }
    if (Player->require<Inventory>("Player").Canister == 1) {
        // The button stays: the player, still by the car, drives off with it next.
        animator->setTrigger(names::kTankFill);
        TankFilled = true; // the canister stays counted
    } else {
        TankHint->setActive(true);
        startSequence(HideCommentDelay());
    }
}

void CarInGarage::onFrame() {
    Interactive::onFrame(); // the E key
    if (Called) return;
    const std::string& state = animator->currentStateName();
    // Holds in every frame the escape state lasts, so the UI and the player stay off throughout
    // and not just at the moment of the trigger.
    if (state == names::kCarEscape) {
        if (UI) UI->setActive(false);
        if (Player) playerOff(Player.get(), ScenePlayer.get());
    }
    if (state == names::kEnd || state == names::kEnd1) {
        if (Player) handBack(*Player, PlayerCam.get(), *ScenePlayer, ScenePlayerCam.get(), &object());
        if (UI) UI->setActive(true);
        ActionButton->setActive(false);
        Called = true;
        object().remove(*this);
    }
}

// Hides both hints, whichever of them was shown, since both branches of DoSmthng share this delay.
Sequence CarInGarage::HideCommentDelay() {
    co_await wait(5);
    if (TankHint) TankHint->setActive(false);
    if (GateHint) GateHint->setActive(false);
}

GORVO_REGISTER(CarInGarage) {
    using C = CarInGarage;
    c.base<Interactive>();
    c.field("_animator", &C::_animator)
        .field("Player", &C::Player)
        .field("PlayerCam", &C::PlayerCam)
        .field("ScenePlayer", &C::ScenePlayer)
        .field("ScenePlayerCam", &C::ScenePlayerCam)
        .field("TankHint", &C::TankHint)
        .field("GateHint", &C::GateHint)
        .field("OpenGateMarker", &C::OpenGateMarker)
        .field("UI", &C::UI)
        .field("Called", &C::Called)
        .field("TankFilled", &C::TankFilled);
    c.op("HideCommentDelay", &C::HideCommentDelay);
}

} // namespace gorvo
