#pragma once
// The enemy's body. Every frame the brain hands it a desired velocity (Move); the body turns that
// into a turn amount and a forward amount, turns itself towards where it should go and feeds both
// to its animation state machine, whose locomotion clips carry it forward (root motion). It keeps
// to the ground, falls with extra gravity, keeps its capsule low under a low ceiling, and leaves
// step objects on wooden and grassy floors at the rate the brain sets (StepRate).
//
// Creature and Lady give other walkers their own pace near the player.
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"

#include <vector>

namespace gorvo {

class Animator;
class CapsuleCollider;
class RigidBody;

class ThirdPersonCharacter : public Behaviour {
public:
    ThirdPersonCharacter() = default;
    ThirdPersonCharacter(const ThirdPersonCharacter& o);

    float m_MovingTurnSpeed = 360;     // degrees a second at full forward amount
    float m_StationaryTurnSpeed = 180; // degrees a second standing
    float m_JumpPower = 12;
    float m_GravityMultiplier = 2; // gravity factor while airborne
    float m_RunCycleLegOffset = 0.2f;
    float m_MoveSpeedMultiplier = 1; // on the clips' root motion
    float m_AnimSpeedMultiplier = 1; // playback speed while walking
    float m_GroundCheckDistance = 0.1f;
    Ref<RigidBody> m_Rigidbody;
    Ref<Animator> m_Animator;
    bool m_IsGrounded = false;
    float m_OrigGroundCheckDistance = 0;
    static constexpr float k_Half = 0.5f;
    float m_TurnAmount = 0; // radians
    float m_ForwardAmount = 0;
    Vec3 m_GroundNormal{0, 1, 0};
    float m_CapsuleHeight = 0;
    Vec3 m_CapsuleCenter{0};
    Ref<CapsuleCollider> m_Capsule;
    bool m_Crouching = false;
    bool Creature = false;
    bool Lady = false;
    std::vector<Template> FootStep; // 0: wood, 1: grass
    Ref<GameObject> FloorScanner;
    Ref<GameObject> footStep; // the step object made last
    float Stepcounter = 0;    // seconds to the next step
    float StepRate = 0;       // seconds between steps

    // `move` in world space (the navigation agent's desired velocity, m/s).
    void Move(Vec3 move, bool crouch, bool jump);

protected:
    void onStart() override;
    bool onRootMotion(const RootMotion& motion) override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;

private:
    void CheckGroundStatus();
    void ApplyExtraTurnRotation();
    void HandleGroundedMovement(bool crouch, bool jump);
    void HandleAirborneMovement();
    void ScaleCapsuleForCrouching(bool crouch);
    void PreventStandingInLowHeadroom();
    void UpdateAnimator(Vec3 move);
    void FootSteps(Vec3 move);
    // Whether something solid is above the body, up to its standing height.
    bool headroomBlocked() const;
    void setRootMotion(bool on);
    bool headroomChecked_ = false; // in this Move
};

} // namespace gorvo
