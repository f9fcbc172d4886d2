#pragma once
// Things that break and fly apart: a crate that bursts under a log (or, if it is one of those,
// on grass) and the fragments that are thrown and cleaned up.
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"

namespace gorvo {

class CrackedBoxes : public Behaviour {
public:
    Template BoxDebris;
    bool GrassFloor = false; // also breaks on a collider tagged "GrassFloor"

    Ref<GameObject> lastDebris() const { return boxDebris; }
    bool broken() const { return broken_; }

protected:
    void onTriggerEnter(Collider& other) override;

private:
    void Break();
    Ref<GameObject> boxDebris; // the remains made last
    // A crate goes only at the end of the frame; a log and the grass in the same step must not
    // leave two sets of remains.
    bool broken_ = false;
};

// A fragment thrown the way the player faces and a little at random, removed 4 to 6 s later.
class Debris : public Behaviour {
public:
    Sequence destroyDelay();

protected:
    void onStart() override;
    void scheduleRemoval();
};

// A fragment that is only removed, not thrown.
class Debris1 : public Debris {
protected:
    void onStart() override;
};

} // namespace gorvo
