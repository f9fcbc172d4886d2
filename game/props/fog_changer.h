#pragma once
// Gives a scene (or a part of one that is switched on later) its atmosphere: on first
// activation the fog goes on, linear, in the colour R G B A, and the ambient light takes
// R_am G_am B_am A_am. Each value is a byte, 0 to 255. The fog's start and end distances stay as
// the scene's settings have them. The one activated last wins.
#include "engine/core/behaviour.h"

namespace gorvo {

class FogChanger : public Behaviour {
public:
    int R = 0, G = 0, B = 0, A = 0;
    int R_am = 0, G_am = 0, B_am = 0, A_am = 0;

    // A byte as a colour component: 0..255 to 0..1 (out-of-range values are held to the ends).
    static float component(int byte);

protected:
    void onStart() override;
};

} // namespace gorvo
