#pragma once
// A cutscene started with the action button or the E key: "Do" (or "Do1", its alternative) plays
// on the object's own state machine while the player is off and the scene player, the player's
// double, acts it out; when the machine reaches "End" (or "End1") the player is handed back where
// the double ended and the interaction is spent. Using it can also switch on a second interaction
// object and, a second later, make that one play its alternative.
#include "engine/anim/animator.h"
#include "game/core/interactive.h"

namespace gorvo {

class InteractionObj : public Interactive {
public:
    InteractionObj() : Interactive({Variant::Button::Configured}) {}
    // Configuration only: a copy starts unused, with its own state machine found again.
    InteractionObj(const InteractionObj& o)
        : Interactive(o), Player(o.Player), PlayerCam(o.PlayerCam), ScenePlayer(o.ScenePlayer),
          ScenePlayerCam(o.ScenePlayerCam), FlashLight(o.FlashLight), Called(o.Called), Delay(o.Delay),
          otherObj(o.otherObj), OtherObj(o.OtherObj), UI(o.UI), Activate(o.Activate),
          needActivate(o.needActivate), NeedOff(o.NeedOff), flashLight(o.flashLight), Cutscene(o.Cutscene) {}

    Ref<Animator> _animator; // not used
    Ref<GameObject> Player;
    Ref<GameObject> PlayerCam;
    Ref<GameObject> ScenePlayer;
    Ref<GameObject> ScenePlayerCam;
    Ref<GameObject> FlashLight;
    bool Called = false; // the end of the current run has been handled
    float Delay = 0;     // the wait of AnimationDelay
    bool otherObj = false;
    Ref<GameObject> OtherObj;
    Ref<GameObject> UI;
    bool Activate = false;     // play the alternative: "Do1" instead of "Do"
    bool needActivate = false; // an interaction that chains to this one switches Activate on
    bool NeedOff = true;       // the object switches itself off 0.1 s after the end
    bool flashLight = false;   // hide the flashlight during the cutscene
    bool Cutscene = false;     // the player goes off at once, not when "Do" is reached

    void DoSmthng() override;
    Sequence AnimationDelay();
    Sequence DeactivatorDelay();
    Sequence ActivatorDelay();

    // Spent: the end has been handled; the behaviour stays only until its object has switched
    // itself off (NeedOff), and does nothing meanwhile.
    bool spent() const { return spent_; }

protected:
    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;

private:
    void end();
    Ref<Animator> animator;
    bool spent_ = false;
};

} // namespace gorvo
