#pragma once
// On a Quit button (the menu's, the pause menu's): the button goes where the platform cannot end
// the game itself (a browser page), so that no button there does nothing.
#include "engine/core/behaviour.h"

namespace gorvo {

class QuitButton : public Behaviour {
protected:
    void onStart() override;
};

} // namespace gorvo
