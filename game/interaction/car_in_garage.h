#pragma once
// The garage car the player escapes in. The first use with the canister fills the tank
// ("TankFill"); without it the tank hint shows for 5 s. With the tank full and the gate open (its
// marker shown) the escape plays ("CarEscape") with the player off and the double in the car;
// otherwise the gate hint shows. When the machine reaches "End" (or "End1") the player is handed
// back where the double ended and the car is done.
#include "engine/anim/animator.h"
#include "game/core/interactive.h"

namespace gorvo {

class CarInGarage : public Interactive {
public:
    CarInGarage() : Interactive({Variant::Button::Found, /*bind*/ true, /*hideOnStart*/ false}) {}
    CarInGarage(const CarInGarage& o)
        : Interactive(o), PlayerCam(o.PlayerCam), ScenePlayer(o.ScenePlayer), ScenePlayerCam(o.ScenePlayerCam),
          TankHint(o.TankHint), GateHint(o.GateHint), OpenGateMarker(o.OpenGateMarker), UI(o.UI),
          TankFilled(o.TankFilled) {}

    Ref<Animator> _animator; // not used
    Ref<GameObject> Player;  // the object tagged "Player", found on first activation
    Ref<GameObject> PlayerCam;
    Ref<GameObject> ScenePlayer;
    Ref<GameObject> ScenePlayerCam;
    Ref<GameObject> TankHint;       // "The tank is empty."
    Ref<GameObject> GateHint;       // "The gate is closed."
    Ref<GameObject> OpenGateMarker; // shown once the garage gate is open
    Ref<GameObject> UI;
    bool Called = false; // the end of the escape has been handled
    bool TankFilled = false;

    void DoSmthng() override;
    Sequence HideCommentDelay();

protected:
    void onStart() override;
    void onFrame() override;

private:
    Ref<Animator> animator;
};

} // namespace gorvo
