#pragma once
// A cutscene that starts by itself when the player walks into its volume: Delay seconds later "Do"
// plays, with the player off and the double acting it out, and at "End" (or "End1") the player is
// handed back. Walking out meanwhile does not stop it; each walk-in starts it again, and the end
// is handled once for every time the machine plays "Do" or "Do1".
#include "engine/anim/animator.h"
#include "game/core/interactive.h"

namespace gorvo {

class ViewInteraction : public Interactive {
public:
    ViewInteraction()
        : Interactive({Variant::Button::ConfiguredIfSet, /*bind*/ false, /*hideOnStart*/ true, /*eKey*/ false}) {}
    ViewInteraction(const ViewInteraction& o)
        : Interactive(o), Delay(o.Delay), otherObj(o.otherObj), flashLight(o.flashLight), OtherObj(o.OtherObj),
          Cutscene(o.Cutscene), UI(o.UI), Player(o.Player), PlayerCam(o.PlayerCam), ScenePlayer(o.ScenePlayer),
          ScenePlayerCam(o.ScenePlayerCam), FlashLight(o.FlashLight), Called(o.Called) {}

    Ref<Animator> _animator; // not used
    float Delay = 0;
    bool otherObj = false; // walking in switches OtherObj off
    bool flashLight = false;
    Ref<GameObject> OtherObj;
    bool Cutscene = false; // walking in switches the flashlight off
    Ref<GameObject> UI;
    Ref<GameObject> Player;
    Ref<GameObject> PlayerCam;
    Ref<GameObject> ScenePlayer;
    Ref<GameObject> ScenePlayerCam;
    Ref<GameObject> FlashLight;
    bool Called = false;

    // Does nothing: this cutscene has no button, and Active is never set.
    void DoSmthng() override;
    Sequence AnimationDelay();
    Sequence DeactivatorDelay();

protected:
    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider&) override {}

private:
    Ref<Animator> animator;
};

} // namespace gorvo
