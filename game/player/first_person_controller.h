#pragma once
// The player's body: a character capsule that walks where the on-screen joystick points, sticks
// to slopes and steps, jumps on "Jump", falls, pushes loose things, plays footsteps, jump and
// landing sounds for the floor under it, and bobs the camera while it walks. It never turns
// itself: ForCamRotate on the same object does.
#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/fpkit/fpkit.h"
#include "engine/physics/physics.h"

#include <cstdint>
#include <vector>

namespace gorvo {

class AudioSource;
class Camera;
class DinamicJoystick;
class FloorScanner;
struct DeviceSettings;

class FirstPersonController : public Behaviour {
public:
    using Clip = Asset<AudioClip>;

    FirstPersonController() = default;
    FirstPersonController(const FirstPersonController& o);

    bool m_IsWalking = false;
    float m_WalkSpeed = 0;
    float m_RunSpeed = 0;
    float m_RunstepLenghten = 0;
    float m_JumpSpeed = 0;
    float m_StickToGroundForce = 0;
    float m_GravityMultiplier = 0;
    fpkit::MouseLook m_MouseLook;
    bool m_UseFovKick = false;
    fpkit::FovKick m_FovKick;
    bool m_UseHeadBob = false;
    fpkit::HeadBob m_HeadBob;
    fpkit::JumpBob m_JumpBob;
    float m_StepInterval = 0;
    float VolWoodStep = 0;
    float VolGrassStep = 0;
    float VolStoneStep = 0;
    float VolGroundStep = 0;
    std::vector<Clip> m_FootstepSounds; // wood
    std::vector<Clip> m_GrassStep;
    std::vector<Clip> m_StoneStep;
    std::vector<Clip> m_GroundStep;
    Clip m_JumpSound; // wood
    Clip m_JumpSoundGrass;
    Clip m_JumpSoundStone;
    Clip m_JumpSoundGround;
    Clip m_LandSound; // wood
    Clip m_LandSoundGrass;
    Clip m_LandSoundStone;
    Clip m_LandSoundGround;

    // Run-time state.
    Ref<Camera> m_Camera;
    bool m_Jump = false; // latched by the frame, used up by the physics step
    float m_YRotation = 0;
    Vec2 m_Input{0}; // x right, y forward
    Vec3 m_MoveDir{0};
    Ref<CharacterCapsule> m_CharacterController;
    CollisionSides m_CollisionFlags;
    bool m_PreviouslyGrounded = false;
    Vec3 m_OriginalCameraPosition{0};
    float m_StepCycle = 0;
    float m_NextStep = 0;
    bool m_Jumping = false;
    Ref<AudioSource> m_AudioSource;

    bool Silent = false;          // no footsteps; jump and landing still sound
    Ref<GameObject> FloorScanner; // the object whose FloorScanner tells the floor
    Ref<DinamicJoystick> DJstick;

    float GetInput();
    void ProgressStepCycle(float speed);
    void PlayFootStepAudio();
    void PlayJumpSound();
    void PlayLandingSound();
    void UpdateCameraPosition(float speed);

protected:
    void onStart() override;
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onCapsuleHit(const CapsuleHit& hit) override;

private:
    gorvo::FloorScanner& scanner() const;
    // The device's comfort settings (head bob, the landing dip, the field of view), if any.
    const DeviceSettings* comfort() const;
    void applyFieldOfView();
    // Ends a landing dip cut short: the camera back at its height, the dip's offset gone.
    void endDip();
    std::uint64_t fovVersion_ = 0;
    // The step-cycle and head-bob rate: speed counted once more while walking, stretched when not.
    float stepRate(float speed) const;
};

} // namespace gorvo
