#pragma once
// Tells which kind of floor lies under its object: every frame a ray goes down (along the
// object's own down axis) and the hit object's floor tag sets one of the four flags. Over a gap
// the flags keep the last floor.
#include "engine/core/behaviour.h"

namespace gorvo {

class FloorScanner : public Behaviour {
public:
    float Range = 0;
    bool WoodFloor = false;
    bool GrassFloor = false;
    bool StoneFloor = false;
    bool GroundFloor = false;

protected:
    void onFrame() override;
};

} // namespace gorvo
