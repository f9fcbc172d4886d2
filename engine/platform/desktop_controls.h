#pragma once
// Keyboard, mouse and game-pad controls on top of the touch controls, for desktops. The game only
// knows its touch controls (the on-screen joystick, the look panel, the Jump button); this turns
// the desktop's devices into the same input:
//
//  - W A S D or the arrow keys, or the pad's left stick, set the on-screen stick's input while no
//    finger holds it (the stick is the first component of the scene that is a DrivenStick);
//  - Space or the pad's south button (A, Cross) holds the virtual button "Jump";
//  - with the cursor captured, mouse motion drags the look panel (the first LookSurface of the
//    scene) with its own pointer, kLookPointerId; so does the pad's right stick, captured or not;
//  - Tab toggles the capture the game wants, Escape lets it go (wantsCursorCaptured()).
//
// The windowed platform, once a frame, before Runtime::frame:
//   DesktopInputState s;          // what the devices say now
//   controls.update(runtime, s);  // queues the look pointer's events; the Jump button and the
//                                 // stick follow in the frame's input phase
//   then captures the mouse (relative mode) or not, as controls.wantsCursorCaptured() says.
// While the mouse is captured the platform sends no pointer events of its own for it.
// Create it after the runtime and destroy it before (it is the runtime's service while it lives).
#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/fpkit/fpkit.h"

#include <bitset>
#include <cstddef>
#include <set>

namespace gorvo {

class Runtime;
class Scene;
class Component;
class GameObject;

// An on-screen stick that other devices may drive while no finger holds it.
class DrivenStick {
public:
    virtual ~DrivenStick() = default;
    // `v`: x right, y up (forward), length at most 1; (0, 0) lets go. Set as a finger's drag
    // would set it.
    virtual void driveStick(Vec2 v) = 0;
};

// Marks the look panel: a drag on its rectangle turns the view.
class LookSurface {
public:
    virtual ~LookSurface() = default;
};

struct DesktopInputState {
    std::bitset<static_cast<std::size_t>(Key::Count)> keys; // held now
    void setKey(Key k, bool held) { keys.set(static_cast<std::size_t>(k), held); }
    bool key(Key k) const { return keys.test(static_cast<std::size_t>(k)); }

    // Relative motion since the last update in drawable pixels, y up (SDL's yrel negated).
    Vec2 mouseMotion{0};
    // The platform holds the mouse captured now (relative mode on).
    bool cursorCaptured = false;
    // -1..1 on each axis, y up (SDL's axis values / 32767, the y axes negated).
    Vec2 padLeftStick{0};
    Vec2 padRightStick{0};
    bool padSouth = false;
    // Unscaled seconds since the last update (the pad's look speed is per second).
    double dt = 0;
};

struct DesktopControlsSettings {
    // Stick deflections below this count as rest; above it they are rescaled to 0..1.
    float padDeadZone = 0.2f;
    // Look drag at full right-stick deflection, pixels a second.
    float padLookSpeed = 420;
    // The look pointer is pressed again at the panel when it has wandered this far (pixels) and
    // is at rest, so its coordinates stay small.
    float lookRecentreDistance = 4000;
};

class DesktopControls {
public:
    // The look drag's pointer: the window's own pointers are the mouse (0) and fingers (1...).
    static constexpr int kLookPointerId = 1000;
    static constexpr const char* kJumpButton = "Jump";

    explicit DesktopControls(DesktopControlsSettings settings = {});
    ~DesktopControls();
    DesktopControls(const DesktopControls&) = delete;
    DesktopControls& operator=(const DesktopControls&) = delete;

    // Once a frame, before runtime.frame(): queues the look pointer's events and keeps the rest
    // for the frame's input phase.
    void update(Runtime& rt, const DesktopInputState& state);

    // The capture the game wants: Tab toggles it, Escape lets it go, and a first-person look
    // with lockCursor on asks for it. The platform applies it and reports back in the state.
    bool wantsCursorCaptured() const { return cursorLock_.locked; }
    // The stick input the devices give now (keys first, else the pad), length at most 1.
    Vec2 stickInput() const { return stickInput_; }
    bool lookPointerHeld() const { return lookHeld_; }

    // --- The frame's input phase (a scene module calls it, after the UI has routed pointers) ---
    void applyInFrame(Scene& scene, Input& in);

private:
    Vec2 deadZoned(Vec2 v) const;
    void updateLook(Runtime& rt, Vec2 drag, bool wanted);
    bool pressLook(Runtime& rt, Scene& scene, GameObject* panel);
    void releaseLook(Runtime& rt);

    DesktopControlsSettings settings_;
    CursorLock cursorLock_;
    Runtime* runtime_ = nullptr;
    DesktopInputState last_;
    Vec2 stickInput_{0};
    bool jumpWanted_ = false;
    bool jumpHeld_ = false;
    // What was last given to the stick, so that a stick at rest is written once, not every frame.
    Vec2 driven_{0};
    Ref<Component> stick_;
    // The look pointer, and the panel it pressed.
    bool lookHeld_ = false;
    bool repress_ = false;
    Vec2 lookAt_{0};
    Vec2 pressedAt_{0};
    Ref<GameObject> lookPanel_;
    Ref<GameObject> heldOn_;
    // Other pointers that held the look panel after the last input phase: when one lets go, the
    // panel has stopped tracking ours, so ours is pressed again.
    std::set<int> othersOnPanel_;
};

} // namespace gorvo
