/*
 * Splits the player's work between the frame and the physics step. The frame latches jump presses
 * and notices landings; the physics step turns the joystick into a velocity, moves the capsule,
 * and then drives footsteps and camera bob from the capsule's velocity. Both sides share
 * m_MoveDir, m_Jump, m_Jumping and the step-cycle counters. onStart has to come first, because it
 * fetches the capsule, camera, audio source and joystick that both sides dereference.
 */
#include "game/player/first_person_controller.h"

#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/platform/device_settings.h"
#include "engine/render/renderer.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"
#include "game/player/dinamic_joystick.h"
#include "game/player/floor_scanner.h"

namespace gorvo {

namespace {
using Clip = FirstPersonController::Clip;
// The clip for the floor under the player: a later floor kind overrides an earlier one, and no
// floor kind keeps the clip the source has.
Clip forFloor(const gorvo::FloorScanner& s, const Clip& wood, const Clip& grass, const Clip& stone,
              const Clip& ground, Clip current) {
    if (s.WoodFloor) current = wood;
    if (s.GrassFloor) current = grass;
    if (s.StoneFloor) current = stone;
    if (s.GroundFloor) current = ground;
    return current;
}
} // namespace

// Copies the settings and the FloorScanner reference only. Run-time state such as m_MoveDir and
// the camera and capsule references keeps its header defaults until the copy's own onStart. A new
// setting has to be added to this list by hand, or copies get its default.
FirstPersonController::FirstPersonController(const FirstPersonController& o)
    : Behaviour(o), m_IsWalking(o.m_IsWalking), m_WalkSpeed(o.m_WalkSpeed), m_RunSpeed(o.m_RunSpeed),
      m_RunstepLenghten(o.m_RunstepLenghten), m_JumpSpeed(o.m_JumpSpeed),
      m_StickToGroundForce(o.m_StickToGroundForce), m_GravityMultiplier(o.m_GravityMultiplier),
      m_MouseLook(o.m_MouseLook), m_UseFovKick(o.m_UseFovKick), m_FovKick(o.m_FovKick),
      m_UseHeadBob(o.m_UseHeadBob), m_HeadBob(o.m_HeadBob), m_JumpBob(o.m_JumpBob),
      m_StepInterval(o.m_StepInterval), VolWoodStep(o.VolWoodStep), VolGrassStep(o.VolGrassStep),
      VolStoneStep(o.VolStoneStep), VolGroundStep(o.VolGroundStep), m_FootstepSounds(o.m_FootstepSounds),
      m_GrassStep(o.m_GrassStep), m_StoneStep(o.m_StoneStep), m_GroundStep(o.m_GroundStep),
      m_JumpSound(o.m_JumpSound), m_JumpSoundGrass(o.m_JumpSoundGrass), m_JumpSoundStone(o.m_JumpSoundStone),
      m_JumpSoundGround(o.m_JumpSoundGround), m_LandSound(o.m_LandSound),
      m_LandSoundGrass(o.m_LandSoundGrass), m_LandSoundStone(o.m_LandSoundStone),
      m_LandSoundGround(o.m_LandSoundGround), Silent(o.Silent), FloorScanner(o.FloorScanner) {}

// The member FloorScanner hides the class of the same name here, hence the gorvo:: prefix.
gorvo::FloorScanner& FirstPersonController::scanner() const {
    return FloorScanner->require<gorvo::FloorScanner>("FloorScanner");
}

// Callers add this to the capsule's measured speed. For a speed of 5 and an m_RunstepLenghten of
// 0.7, running gives 3.5 and walking 5.
float FirstPersonController::stepRate(float speed) const {
    return speed * (m_IsWalking ? 1.0f : m_RunstepLenghten);
}

// ---------------------------------------------------------------- set-up and the frame

const DeviceSettings* FirstPersonController::comfort() const {
    // Without the settings service this is null, and callers then act as if head bob and landing
    // dip were switched on.
    auto* file = runtime().service<DeviceSettingsFile>();
    return file ? &file->values : nullptr;
}

void FirstPersonController::applyFieldOfView() {
    auto* file = runtime().service<DeviceSettingsFile>();
    // Called every frame, but goes on only when the version differs from the one applied last.
    // Without the service the camera keeps its own field of view.
    if (!file || file->version() == fovVersion_) return;
    fovVersion_ = file->version();
    // The player's field of view is the device's; the run kick widens it from there.
    m_Camera->fieldOfView = file->values.fieldOfView;
    m_FovKick.setup(*m_Camera);
}

void FirstPersonController::onStart() {
    m_CharacterController = object().getRef<CharacterCapsule>();
    m_Camera = refTo(mainCamera(scene()));
    m_OriginalCameraPosition = m_Camera->transform().localPosition();
    // Still needed without a settings service, when applyFieldOfView returns before its own setup
    // call.
    m_FovKick.setup(*m_Camera);
    // All bits set marks "nothing applied yet", so the next call takes effect even if the file's
    // version is 0, which the member's default would have matched.
    fovVersion_ = ~std::uint64_t(0);
    applyFieldOfView();
    m_HeadBob.setup(m_Camera->transform(), m_StepInterval);
    m_StepCycle = 0;
    m_NextStep = 0;
    m_Jumping = false;
    m_AudioSource = object().getRef<AudioSource>();
    m_MouseLook.init(transform(), m_Camera->transform());
    // Before JoystickUpper hides the joystick: only switched-on objects are found.
    DJstick = refTo(scene().findObjectOfType<DinamicJoystick>());
}

// Switching the body off (a cutscene taking over the player) ends the dip's sequence where it
// stood; without this the camera would stay that much lower from then on.
void FirstPersonController::endDip() {
    if (m_JumpBob.offset() == 0) return;
    m_JumpBob.reset();
    // Only y is restored, since the dip lowers nothing else. With m_UseHeadBob off the offset
    // never reached the camera, so there is nothing to undo.
    if (Camera* cam = m_Camera.get(); cam && m_UseHeadBob) {
        Vec3 pos = cam->transform().localPosition();
        pos.y = m_OriginalCameraPosition.y;
        cam->transform().setLocalPosition(pos);
    }
}

void FirstPersonController::onEnable() { endDip(); }

void FirstPersonController::onDisable() { endDip(); }

void FirstPersonController::onFrame() {
    // Several frames can pass before a physics step, and a plain assignment would lose the press
    // on the second one. Only a grounded step clears the latch, so a press in mid-air is kept
    // until the capsule is down.
    if (!m_Jump) m_Jump = input().buttonDown(names::kJumpButton);
    applyFieldOfView();
    bool grounded = m_CharacterController->grounded();
    // m_PreviouslyGrounded defaults to false, so the first grounded frame counts as a landing too.
    if (!m_PreviouslyGrounded && grounded) {
        const DeviceSettings* c = comfort();
        // The dip runs on as a sequence, while UpdateCameraPosition reads its offset at each
        // physics step.
        if (!c || c->jumpKick) startSequence(m_JumpBob.dip(time()));
        PlayLandingSound();
        m_MoveDir.y = 0;
        // While this is set, the edge check below leaves m_MoveDir.y alone; otherwise it would
        // cancel a jump's upward speed on take-off.
        m_Jumping = false;
    }
    // Walking off an edge: the fall starts from rest, not from the stick-to-ground speed.
    if (!grounded && !m_Jumping && m_PreviouslyGrounded) m_MoveDir.y = 0;
    m_PreviouslyGrounded = grounded;
}

// ---------------------------------------------------------------- the physics step

float FirstPersonController::GetInput() {
    float speed = m_IsWalking ? m_WalkSpeed : m_RunSpeed;
    m_Input = DJstick->input;
    // Shortens only vectors longer than 1: (1, 1) becomes about (0.71, 0.71), while (0.3, 0)
    // stays, and a zero vector is never normalised.
    if (glm::dot(m_Input, m_Input) > 1) m_Input = glm::normalize(m_Input);
    return speed;
}

void FirstPersonController::onPhysicsStep() {
    float dt = time().deltaTime();
    float speed = GetInput();
    Transform& t = transform();
    Vec3 desired = t.forward() * m_Input.y + t.right() * m_Input.x;

    // Along the ground under the capsule, so that slopes are walked, not climbed into.
    CharacterCapsule& cap = *m_CharacterController;
    QueryFilter all{kAllLayers, false, &cap};
    Vec3 centre = t.position() + t.rotation() * cap.center;
    // Removes the part of the direction along the surface normal. Forward (0, 0, 1) on a slope
    // with normal (0, 0.8, -0.6) has a dot of -0.6, which leaves (0, 0.48, 0.64), or (0, 0.6, 0.8)
    // once normalised. With no hit the direction stays as it was.
    if (auto hit = sphereCast(scene(), centre, cap.radius, -kUp, cap.height / 2, all))
        desired -= glm::dot(desired, hit->normal) * hit->normal;
    // Only the direction counts: the smallest deflection walks at full speed.
    desired = normalizeOrZero(desired);

    // The slope's y is dropped, because vertical speed is carried separately from step to step. On
    // the slope above, a speed of 5 gives 4 horizontally.
    m_MoveDir.x = desired.x * speed;
    m_MoveDir.z = desired.z * speed;
    if (cap.grounded()) {
        // Set afresh rather than accumulated, so no fall speed builds up while standing.
        m_MoveDir.y = -m_StickToGroundForce;
        if (m_Jump) {
            m_MoveDir.y = m_JumpSpeed;
            PlayJumpSound();
            m_Jump = false;
            m_Jumping = true;
        }
    } else {
        // dt turns acceleration into speed here, and speed into distance in the move below.
        // Gravity of -10, a multiplier of 2 and a dt of 0.02 add -0.4 to y per step.
        m_MoveDir += gravity(scene()) * m_GravityMultiplier * dt;
    }
    // Assigned only once the move returns, so a hit reported during the move still sees the
    // previous move's sides.
    m_CollisionFlags = cap.move(m_MoveDir * dt);

    ProgressStepCycle(speed);
    UpdateCameraPosition(speed);
    m_MouseLook.updateCursorLock(runtime());
}

void FirstPersonController::ProgressStepCycle(float speed) {
    Vec3 v = m_CharacterController->velocity();
    // Needs both motion and stick input: falling or being carried without input makes no steps,
    // nor does pushing against a wall that stops the capsule.
    if (glm::dot(v, v) > 0 && m_Input != Vec2(0))
        m_StepCycle += (glm::length(v) + stepRate(speed)) * time().deltaTime();
    if (!(m_StepCycle > m_NextStep)) return;
    // Measured from the current cycle, so one call plays at most one step. Walking at 5 with
    // m_WalkSpeed 5 adds 10 a second, so an interval of 5 means a step about every half second.
    m_NextStep = m_StepCycle + m_StepInterval;
    PlayFootStepAudio();
}

void FirstPersonController::PlayFootStepAudio() {
    // The next step is already scheduled by now, so one skipped here is dropped, not played late.
    if (!m_CharacterController->grounded() || Silent) return;
    // clips is a reference because the loop reorders the controller's own lists; a copy would
    // forget which clip came last.
    struct Kind {
        bool gorvo::FloorScanner::*flag;
        std::vector<Clip>& clips;
        float volume;
    };
    Kind kinds[] = {{&gorvo::FloorScanner::WoodFloor, m_FootstepSounds, VolWoodStep},
                    {&gorvo::FloorScanner::GrassFloor, m_GrassStep, VolGrassStep},
                    {&gorvo::FloorScanner::StoneFloor, m_StoneStep, VolStoneStep},
                    {&gorvo::FloorScanner::GroundFloor, m_GroundStep, VolGroundStep}};
    for (Kind& k : kinds) {
        if (!(scanner().*k.flag)) continue;
        // Element 0 is the clip played last and is never drawn: with fewer than two clips there
        // is nothing to draw.
        int n = static_cast<int>(k.clips.size());
        if (n < 2) continue;
        int i = random().intInclusive(1, n - 1);
        AudioSource& source = *m_AudioSource;
        source.clip = k.clips[static_cast<std::size_t>(i)];
        source.playOneShot(source.clip);
        // Swaps the played clip into slot 0. From [A, B, C] a draw of 2 plays C and leaves [C, B,
        // A], so the next draw is B or A.
        k.clips[static_cast<std::size_t>(i)] = k.clips[0];
        k.clips[0] = source.clip;
        // Stays on the source, which the jump and landing sounds share without setting a volume of
        // their own.
        source.setVolume(k.volume);
    }
}

void FirstPersonController::PlayJumpSound() {
    AudioSource& source = *m_AudioSource;
    // With no floor flag set this can replay a footstep, since PlayFootStepAudio writes the same
    // source.clip.
    source.clip =
        forFloor(scanner(), m_JumpSound, m_JumpSoundGrass, m_JumpSoundStone, m_JumpSoundGround, source.clip);
    source.play();
}

void FirstPersonController::PlayLandingSound() {
    AudioSource& source = *m_AudioSource;
    source.clip =
        forFloor(scanner(), m_LandSound, m_LandSoundGrass, m_LandSoundStone, m_LandSoundGround, source.clip);
    source.play();
    // Replaces whatever was left of the interval: at 10 units a second the next footstep comes
    // 0.05 s into further walking.
    m_NextStep = m_StepCycle + .5f;
}

void FirstPersonController::UpdateCameraPosition(float speed) {
    // With bob off in the controller, the landing dip does not show either.
    if (!m_UseHeadBob) return;
    Transform& cam = m_Camera->transform();
    Vec3 v = m_CharacterController->velocity();
    Vec3 pos;
    // With the device's head bob off the camera stays at rest (the landing dip has its own switch).
    const DeviceSettings* c = comfort();
    if (c && !c->headBob) {
        pos = m_OriginalCameraPosition;
        pos.y -= m_JumpBob.offset();
    } else if (glm::length(v) > 0 && m_CharacterController->grounded()) {
        cam.setLocalPosition(m_HeadBob.bobbedPosition(glm::length(v) + stepRate(speed), time().deltaTime()));
        pos = cam.localPosition();
        pos.y -= m_JumpBob.offset();
    } else {
        pos = cam.localPosition();
        // Built from the rest height; subtracting from the current y would sink the camera further
        // with each step of the dip.
        pos.y = m_OriginalCameraPosition.y - m_JumpBob.offset();
    }
    cam.setLocalPosition(pos);
}

// ---------------------------------------------------------------- pushing

void FirstPersonController::onCapsuleHit(const CapsuleHit& hit) {
    // The move before this one touched only the ground: walking into something pushes from the
    // second contact on.
    if (m_CollisionFlags.onlyBelow()) return;
    RigidBody* body = hit.body;
    if (!body || body->isKinematic) return;
    // A tenth of the capsule's velocity: at speed 5 the impulse is 0.5, and a hit off the body's
    // centre also spins it.
    body->addImpulseAtPoint(m_CharacterController->velocity() * 0.1f, hit.point);
}

GORVO_REGISTER(FirstPersonController) {
    using F = FirstPersonController;
    // The strings are separate from the C++ identifiers, so renaming a member does not change its
    // registered name. m_CollisionFlags and fovVersion_ are not registered.
    c.field("m_IsWalking", &F::m_IsWalking)
        .field("m_WalkSpeed", &F::m_WalkSpeed)
        .field("m_RunSpeed", &F::m_RunSpeed)
        .field("m_RunstepLenghten", &F::m_RunstepLenghten)
        .field("m_JumpSpeed", &F::m_JumpSpeed)
        .field("m_StickToGroundForce", &F::m_StickToGroundForce)
        .field("m_GravityMultiplier", &F::m_GravityMultiplier)
        .field("m_MouseLook", &F::m_MouseLook)
        .field("m_UseFovKick", &F::m_UseFovKick)
        .field("m_FovKick", &F::m_FovKick)
        .field("m_UseHeadBob", &F::m_UseHeadBob)
        .field("m_HeadBob", &F::m_HeadBob)
        .field("m_JumpBob", &F::m_JumpBob)
        .field("m_StepInterval", &F::m_StepInterval)
        .field("VolWoodStep", &F::VolWoodStep)
        .field("VolGrassStep", &F::VolGrassStep)
        .field("VolStoneStep", &F::VolStoneStep)
        .field("VolGroundStep", &F::VolGroundStep)
        .field("m_FootstepSounds", &F::m_FootstepSounds)
        .field("m_GrassStep", &F::m_GrassStep)
        .field("m_StoneStep", &F::m_StoneStep)
        .field("m_GroundStep", &F::m_GroundStep)
        .field("m_JumpSound", &F::m_JumpSound)
        .field("m_JumpSoundGrass", &F::m_JumpSoundGrass)
        .field("m_JumpSoundStone", &F::m_JumpSoundStone)
        .field("m_JumpSoundGround", &F::m_JumpSoundGround)
        .field("m_LandSound", &F::m_LandSound)
        .field("m_LandSoundGrass", &F::m_LandSoundGrass)
        .field("m_LandSoundStone", &F::m_LandSoundStone)
        .field("m_LandSoundGround", &F::m_LandSoundGround)
        .field("m_Camera", &F::m_Camera)
        .field("m_Jump", &F::m_Jump)
        .field("m_YRotation", &F::m_YRotation)
        .field("m_Input", &F::m_Input)
        .field("m_MoveDir", &F::m_MoveDir)
        .field("m_CharacterController", &F::m_CharacterController)
        .field("m_PreviouslyGrounded", &F::m_PreviouslyGrounded)
        .field("m_OriginalCameraPosition", &F::m_OriginalCameraPosition)
        .field("m_StepCycle", &F::m_StepCycle)
        .field("m_NextStep", &F::m_NextStep)
        .field("m_Jumping", &F::m_Jumping)
        .field("m_AudioSource", &F::m_AudioSource)
        .field("Silent", &F::Silent)
        .field("FloorScanner", &F::FloorScanner)
        .field("DJstick", &F::DJstick);
    c.op("GetInput", &F::GetInput)
        .op("PlayFootStepAudio", &F::PlayFootStepAudio)
        .op("PlayJumpSound", &F::PlayJumpSound)
        .op("PlayLandingSound", &F::PlayLandingSound);
}

} // namespace gorvo
