#pragma once
// The enemy's brain, beside its body (ThirdPersonCharacter) on the object "AIThirdPersonController"
// tagged "Enemy". In the story scenes it patrols its waypoints with pauses of 4 to 9 s; when its
// sight (EnemyVision on View) raises Alarm it sounds the alarm, swaps the level music for the chase
// music and runs after the player until the player is out of reach or hides (StopMethod). Touching
// the player leaves a marker for the capture camera and removes the enemy 0.1 s later.
//
// In a match (a scene whose "GameManager" keeps one: the bonus level) every copy walks straight at
// the player, never looks or patrols, and dies from a cannon shot: a death clip, the vanishing
// effect 0.8 s later, and the kill reported to the match (a point on the score, room for the
// spawner to grow).
//
// Every frame the brain steers its navigation agent and hands the agent's desired velocity to the
// body, which turns and walks (the agent moves the object, the body turns it).
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"

#include <vector>

namespace gorvo {

class Animator;
class NavAgent;
class ThirdPersonCharacter;

class AICharacterControl : public Behaviour {
public:
    AICharacterControl() = default;
    AICharacterControl(const AICharacterControl& o);

    // What he is doing. A story scene's Gorvo patrols (walks to a waypoint), waits at one and
    // chases; a match's hunts from the start. Either dies of a projectile.
    enum class State { Patrol, Waiting, Chasing, Dying, Hunting };

    // Agent speeds (m/s) and body step intervals (s) of the chase and of the patrol after it.
    static constexpr float kChaseSpeed = 0.9f;
    static constexpr float kChaseSpeedArea = 0.95f; // on the open grounds
    static constexpr float kChaseStepRate = 0.35f;
    static constexpr float kPatrolSpeed = 0.5f;
    static constexpr float kPatrolStepRate = 0.5f;
    static constexpr float kBonusSpeed = 1.0f;
    // How far the player may get in the first 15 s of a chase.
    static constexpr float kFirstChaseDistance = 50.0f;
    static constexpr float kMarkerHeight = 1.2f;

    Ref<NavAgent> agent;
    Ref<ThirdPersonCharacter> character;
    Ref<Transform> target; // a waypoint, or the player while chasing
    std::vector<Ref<GameObject>> Waypoints;
    bool Alarm = false; // set by the sight, handled by the next frame
    Ref<GameObject> View;
    Ref<GameObject> Player;
    Ref<GameObject> Manager;
    Template PortalEffect;
    Template ViewDirectionMarker;
    float CurrentDistance = 0;
    float ChaseDistance = 0;  // the give-up distance from 15 s into a chase
    float ChaseDistance1 = 0; // the give-up distance in force
    bool Stop = false;        // chasing (kept with the state): the sight raises no alarm
    Ref<GameObject> AlarmSound;
    Ref<GameObject> LevelMusic;
    Ref<GameObject> ChaseMusic;
    int RandomDeath = 0;
    SequenceHandle MainNextWay;
    Ref<Animator> animator;

    // Ends a chase (or a patrol leg) and walks to a new waypoint, slower, blind for 2 s.
    void StopMethod();
    void SetTarget(Ref<Transform> t) { target = std::move(t); }
    State state() const { return state_; }

    Sequence NextWay();
    Sequence ViewOn();
    Sequence Distance();
    Sequence ChaseMusicStart();
    Sequence DeathDestroy();
    Sequence GorvoCatchedPlayer();

protected:
    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;
    void onDisable() override;

private:
    void enter(State s);
    void HandleAlarm();
    // Targets Waypoints[i] and switches it on.
    void walkTo(int i);
    void WaypointArrival();
    void ProjectileDeath();
    void PlayerContact();

    // The enemy's colliders overlapping each other collider: a contact begins when the first of
    // them touches it, however many of them do.
    struct Overlap {
        Ref<Collider> other;
        int count = 0;
    };
    std::vector<Overlap> overlaps_;
    State state_ = State::Patrol;
    float chaseSpeed_ = kChaseSpeed; // decided as he starts: the grounds' is a hair faster
};

} // namespace gorvo
