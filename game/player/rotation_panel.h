#pragma once
// The look panel: the part of the screen a finger drags to look around. It keeps the press in
// progress, and the look behaviours ask it how far the finger moved since they last asked.
#include "engine/core/behaviour.h"
#include "engine/core/input.h"
#include "engine/platform/desktop_controls.h"

namespace gorvo {

class Rotation_Panel : public Behaviour, public LookSurface {
public:
    Rotation_Panel() = default;
    Rotation_Panel(const Rotation_Panel& o) : Behaviour(o) {}

    bool isDragging = false;
    Vec3 _rotateAngle{0};
    Vec2 _lastPos{0};
    const PointerRecord* _pointer = nullptr; // the live record of the press in progress

    // The finger's movement in pixels since the last call (or since it pressed); z is 0. Needs a
    // press in progress.
    Vec3 MY_GetAngle();

protected:
    void onPointerDown(const PointerRecord& p) override;
    void onPointerUp(const PointerRecord& p) override;
};

} // namespace gorvo
