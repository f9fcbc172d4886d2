#pragma once
// Driving a running game from a test as the game's loop and a player would: frames of 1/60 s,
// one physics step a frame, a key pressed for a frame, the player's capsule walked or slid
// somewhere. A fixture derives from Driving with its runtime, and may step its own clocks with each
// frame (tick()).
#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/core/runtime.h"

#include <initializer_list>

namespace gorvo {
class CharacterCapsule;
}

namespace gorvo::testsupport {

inline constexpr double kFrame = 1.0 / 60;

class Driving {
public:
    explicit Driving(Runtime& rt) : driven_(rt) {}
    Driving(const Driving&) = delete;
    Driving& operator=(const Driving&) = delete;
    virtual ~Driving() = default;

    // One frame of 1/60 s.
    virtual void tick() { driven_.frame(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) tick();
    }
    // As many frames as make `s` seconds, to the nearest frame.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
    // One physics step a frame: the frame a hair longer than the step, so that the step's float
    // rounding never skips one.
    void steps(int n) {
        for (int i = 0; i < n; ++i) driven_.frame(driven_.time().fixedDeltaTime() + 1e-6);
    }
    // The key down for one frame, then up for one.
    void pressKey(Key key);
    void pressE() { pressKey(Key::E); }
    // Walks the capsule to each point in turn at a walking pace (5 cm a frame, held to the ground,
    // up stairs too), giving up on a point after `framesEach` frames; three frames more at the end.
    void walk(CharacterCapsule& capsule, std::initializer_list<Vec3> points, int framesEach);
    // Moves the capsule along one axis (0 x, 1 y, 2 z) to `to`, in `over` equal shares of what is
    // left, a frame each, then two frames more for the trigger volumes to hear of it.
    void slide(CharacterCapsule& capsule, int axis, float to, int over);

private:
    Runtime& driven_;
};

} // namespace gorvo::testsupport
