#include "game/enemy/third_person_character.h"

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/scene/instantiate.h"
#include "game/core/names.h"
#include "game/player/floor_scanner.h"

#include <cmath>

namespace gorvo {

// Only settings are copied. Component references, the standing capsule size and the running state
// start from their defaults, and the copy's own onStart fetches its own components.
ThirdPersonCharacter::ThirdPersonCharacter(const ThirdPersonCharacter& o)
    : Behaviour(o), m_MovingTurnSpeed(o.m_MovingTurnSpeed), m_StationaryTurnSpeed(o.m_StationaryTurnSpeed),
      m_JumpPower(o.m_JumpPower), m_GravityMultiplier(o.m_GravityMultiplier),
      m_RunCycleLegOffset(o.m_RunCycleLegOffset), m_MoveSpeedMultiplier(o.m_MoveSpeedMultiplier),
      m_AnimSpeedMultiplier(o.m_AnimSpeedMultiplier), m_GroundCheckDistance(o.m_GroundCheckDistance),
      Creature(o.Creature), Lady(o.Lady), FootStep(o.FootStep), FloorScanner(o.FloorScanner),
      StepRate(o.StepRate) {}

void ThirdPersonCharacter::onStart() {
    m_Animator = object().getRef<Animator>();
    m_Rigidbody = object().getRef<RigidBody>();
    m_Capsule = object().getRef<CapsuleCollider>();
    // The standing size is kept because crouching overwrites the capsule's values; standing up
    // restores it and the headroom test measures with it.
    m_CapsuleHeight = m_Capsule->height;
    m_CapsuleCenter = m_Capsule->center;
    RigidBody& body = *m_Rigidbody;
    // With all three axes frozen a collision cannot tip or spin the body; it turns only through
    // its transform.
    body.freezeRotationX = body.freezeRotationY = body.freezeRotationZ = true;
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
}

void ThirdPersonCharacter::Move(Vec3 move, bool crouch, bool jump) {
    // Only longer vectors are cut: 3.5 m/s becomes 1, while 0.5 stays 0.5, so a slow approach
    // remains slow.
    if (length(move) > 1) move = glm::normalize(move);
    move = transform().inverseTransformDirection(move);
    CheckGroundStatus();
    move -= m_GroundNormal * dot(move, m_GroundNormal);
    // A local move of (0.6, 0, 0.8) gives a turn of about 0.64 rad and a forward amount of 0.8. A
    // goal straight behind, (0, 0, -1), gives a half turn and -1.
    m_TurnAmount = std::atan2(move.x, move.z);
    m_ForwardAmount = move.z;
    ApplyExtraTurnRotation();
    headroomChecked_ = false;
    if (m_IsGrounded)
        HandleGroundedMovement(crouch, jump);
    else
        HandleAirborneMovement();
    ScaleCapsuleForCrouching(crouch);
    PreventStandingInLowHeadroom();
    UpdateAnimator(move);
    FootSteps(move);
}

void ThirdPersonCharacter::setRootMotion(bool on) {
    m_Animator->applyRootMotion = on;
}

void ThirdPersonCharacter::CheckGroundStatus() {
    // The ray starts 0.1 above the origin so that it does not begin in the floor; a check distance
    // of 0.3 therefore reaches 0.2 below the origin.
    Vec3 from = transform().position() + kUp * 0.1f;
    if (auto hit = raycast(scene(), from, -kUp, m_GroundCheckDistance)) {
        m_GroundNormal = hit->normal;
        m_IsGrounded = true;
        setRootMotion(true);
    } else {
        m_IsGrounded = false;
        m_GroundNormal = kUp;
        setRootMotion(false);
    }
}

void ThirdPersonCharacter::ApplyExtraTurnRotation() {
    // Turning on the spot is slower than turning in stride.
    float turnSpeed = lerpf(m_StationaryTurnSpeed, m_MovingTurnSpeed, clampf(m_ForwardAmount, 0, 1));
    // The angle left sets the speed, so the turn slows as it closes: 0.5 rad at 360 for 0.02 s
    // turns 3.6 degrees.
    transform().rotate({0, m_TurnAmount * turnSpeed * time().deltaTime(), 0});
}

void ThirdPersonCharacter::HandleGroundedMovement(bool crouch, bool jump) {
    if (!jump || crouch || !m_Animator->isCurrentState(names::kGrounded)) return;
    RigidBody& body = *m_Rigidbody;
    Vec3 v = body.velocity();
    body.setVelocity({v.x, m_JumpPower, v.z});
    m_IsGrounded = false;
    setRootMotion(false);
    // With a long ray the next check could still reach the floor just left and end the jump at
    // once.
    m_GroundCheckDistance = 0.1f;
}

void ThirdPersonCharacter::HandleAirborneMovement() {
    RigidBody& body = *m_Rigidbody;
    // A force that makes the fall m_GravityMultiplier times as strong, whatever the body weighs.
    Vec3 g = gravity(scene());
    // Normal gravity already acts once, so only the difference is added: a multiplier of 2 adds
    // one more g.
    body.addForce((g * m_GravityMultiplier - g) * body.mass);
    // While rising, a ray of 0.01 ends above the feet and finds no floor under them; once falling,
    // the full length returns for the landing.
    m_GroundCheckDistance = body.velocity().y < 0 ? m_OrigGroundCheckDistance : 0.01f;
}

// Sweeps a sphere of half the capsule's radius up from the feet, by the standing height even when
// the capsule is halved. With radius 0.4 and height 2, r is 0.2 and the centre travels 1.8, from
// 0.2 to 2.0.
bool ThirdPersonCharacter::headroomBlocked() const {
    const CapsuleCollider& capsule = *m_Capsule;
    float r = capsule.radius * k_Half;
    Vec3 from = transform().position() + kUp * r;
    return sphereCast(scene(), from, r, kUp, m_CapsuleHeight - r, QueryFilter{kAllLayers, false, &capsule})
        .has_value();
}

void ThirdPersonCharacter::ScaleCapsuleForCrouching(bool crouch) {
    CapsuleCollider& capsule = *m_Capsule;
    if (m_IsGrounded && crouch) {
        // The size is halved once per crouch; without this return a height of 2 would go to 1, 0.5
        // and on down, frame by frame.
        if (m_Crouching) return;
        capsule.height = capsule.height / 2;
        capsule.center = capsule.center / 2.0f;
        m_Crouching = true;
        return;
    }
    headroomChecked_ = true;
    // While something is overhead the capsule keeps its present size, so a halved one stays halved
    // until there is room.
    if (headroomBlocked()) {
        m_Crouching = true;
        return;
    }
    capsule.height = m_CapsuleHeight;
    capsule.center = m_CapsuleCenter;
    m_Crouching = false;
}

void ThirdPersonCharacter::PreventStandingInLowHeadroom() {
    // The capsule scaling has just cast the same sphere in the same world when it stood him up.
    if (headroomChecked_) return;
    if (!m_Crouching && headroomBlocked()) m_Crouching = true;
}

void ThirdPersonCharacter::UpdateAnimator(Vec3 move) {
    Animator& a = *m_Animator;
    float dt = time().deltaTime();
    a.setFloat(names::kForward, m_ForwardAmount, 0.1f, dt);
    a.setFloat(names::kTurn, m_TurnAmount, 0.1f, dt);
    a.setBool(names::kCrouch, m_Crouching);
    a.setBool(names::kOnGround, m_IsGrounded);
    // Jump is written only in the air and the leading leg only on the ground, so the leg that led
    // at take-off holds through the jump.
    if (!m_IsGrounded) a.setFloat(names::kJump, m_Rigidbody->velocity().y);
    // Which leg leads, from where the stride is in its cycle.
    float cycle = a.normalizedTime(0) + m_RunCycleLegOffset;
    // Keeps only the fraction: 3.4 cycles plus an offset of 0.2 is 3.6, so 0.6, the second half,
    // and the sign is negative.
    cycle -= std::floor(cycle);
    float jumpLeg = (cycle < k_Half ? 1.0f : -1.0f) * m_ForwardAmount;
    if (m_IsGrounded) a.setFloat(names::kJumpLeg, jumpLeg);
    a.setSpeed(m_IsGrounded && length(move) > 0 ? m_AnimSpeedMultiplier : 1.0f);
}

void ThirdPersonCharacter::FootSteps(Vec3 move) {
    if (FootStep.empty() || !m_IsGrounded || length(move) <= 0.1f) return;
    if (Stepcounter > 0) {
        Stepcounter -= time().deltaTime();
        return;
    }
    Stepcounter = StepRate;
    gorvo::FloorScanner& scanner = FloorScanner->require<gorvo::FloorScanner>("FloorScanner");
    auto step = [&](std::size_t kind) {
        if (kind >= FootStep.size()) throwMissingReference(typeid(GameObject), "FootStep");
        footStep = refTo(instantiate(FootStep[kind], transform().position(), transform().rotation()));
    };
    if (scanner.WoodFloor) step(0);
    if (scanner.GrassFloor) step(1);
    // On other floors no step is made; the request falls on the last one, already due to go.
    if (GameObject* last = footStep.get()) scene().destroy(*last, 1.0);
}

bool ThirdPersonCharacter::onRootMotion(const RootMotion& motion) {
    // A zero dt would divide by zero below.
    if (m_IsGrounded && motion.dt > 0) {
        RigidBody& body = *m_Rigidbody;
        // A displacement of 0.03 m in 0.02 s with a multiplier of 1.5 gives 2.25 m/s.
        Vec3 v = motion.displacement * m_MoveSpeedMultiplier / static_cast<float>(motion.dt);
        // The vertical speed stays the body's own, so a clip cannot cancel a fall.
        v.y = body.velocity().y;
        body.setVelocity(v);
        // The clips' "Turn" turns him too, on top of the extra turn.
        transform().setRotation(motion.rotation * transform().rotation());
    }
    return true; // airborne, the body moves under its own velocity and gravity
}

// Both flags may be set; Lady is tested last, so its value then wins.
void ThirdPersonCharacter::onTriggerEnter(Collider& other) {
    if (other.object().name() != names::kFPSController) return;
    if (Creature) m_MoveSpeedMultiplier = 1.0f;
    if (Lady) m_MoveSpeedMultiplier = 0.2f;
}

// These are fixed values, not the ones from before the player came: a multiplier set in the scene
// is gone after the first visit if either flag is set.
void ThirdPersonCharacter::onTriggerLeave(Collider& other) {
    if (other.object().name() != names::kFPSController) return;
    if (Creature) m_MoveSpeedMultiplier = 1.5f;
    if (Lady) m_MoveSpeedMultiplier = 0.5f;
}

GORVO_REGISTER(ThirdPersonCharacter) {
    c.field("m_MovingTurnSpeed", &ThirdPersonCharacter::m_MovingTurnSpeed)
        .field("m_StationaryTurnSpeed", &ThirdPersonCharacter::m_StationaryTurnSpeed)
        .field("m_JumpPower", &ThirdPersonCharacter::m_JumpPower)
        .field("m_GravityMultiplier", &ThirdPersonCharacter::m_GravityMultiplier)
        .field("m_RunCycleLegOffset", &ThirdPersonCharacter::m_RunCycleLegOffset)
        .field("m_MoveSpeedMultiplier", &ThirdPersonCharacter::m_MoveSpeedMultiplier)
        .field("m_AnimSpeedMultiplier", &ThirdPersonCharacter::m_AnimSpeedMultiplier)
        .field("m_GroundCheckDistance", &ThirdPersonCharacter::m_GroundCheckDistance)
        .field("Creature", &ThirdPersonCharacter::Creature)
        .field("Lady", &ThirdPersonCharacter::Lady)
        .field("FootStep", &ThirdPersonCharacter::FootStep)
        .field("FloorScanner", &ThirdPersonCharacter::FloorScanner)
        .field("StepRate", &ThirdPersonCharacter::StepRate);
}

} // namespace gorvo
