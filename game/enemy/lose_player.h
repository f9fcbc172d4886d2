#pragma once
// The player's side of a capture, on the player's body "FPSController". When an enemy (tagged
// "Enemy") touches the player: the catch plays on AnimationObj ("PlayerCatched"), the on-screen
// controls go, the body can no longer move or look, Player is switched off, and the view turns
// towards the marker the enemy left; 3 s later the level restarts. In a match (the bonus level:
// its "GameManager" keeps one) the catch is reported to the match instead, which stores the
// record at once, and the lose panel shows 3 s later.
#include "engine/core/behaviour.h"

namespace gorvo {

class Animator;

class LosePlayer : public Behaviour {
public:
    LosePlayer() = default;
    LosePlayer(const LosePlayer& o)
        : Behaviour(o), AnimationObj(o.AnimationObj), Player(o.Player), Manager(o.Manager), LosePan(o.LosePan) {}

    static constexpr float kTurnRate = 6; // of the remaining angle, per second

    Ref<Animator> animator;
    Ref<Animator> animatorFade;
    Ref<GameObject> UI;
    Ref<GameObject> AnimationObj;
    Ref<GameObject> Player; // switched off at the catch; never the object that carries this
    Ref<GameObject> Manager;
    Ref<GameObject> LosePan;
    Ref<GameObject> manager;
    Ref<Transform> viewDirectionMarker;
    bool Catched = false;

    // The restart of a capture, for animation events and buttons.
    void Lose();
    void ViewMarkerAssign();
    Sequence RestartDelay();
    Sequence RestartDelay1();
    Sequence LosePanDelay();
    Sequence FadeInDelay();

protected:
    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
};

} // namespace gorvo
