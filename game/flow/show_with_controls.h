#pragma once
// Keeps a HUD element that lives on a canvas of its own (the album's button, drawn above the
// HUD's canvas) in step with the HUD's on-screen controls, the object tagged "Controls": it
// shows while they show and hides while they are hidden (the pause menu, the display and comfort
// panel, a scene change, a capture, the album itself). Otherwise it would stay above the pause
// menu and could be pressed through it.
#include "engine/core/behaviour.h"

namespace gorvo {

class ShowWithControls : public Behaviour {
public:
    Ref<GameObject> Target; // the element to show and hide

protected:
    void onStart() override;
    void onFrame() override;

private:
    Ref<GameObject> controls_;
};

} // namespace gorvo
