#pragma once
// A pile of logs held by planks above a row of crates. Acting on it takes the planks away: the
// logs fall free, get a push along the pile's forward axis half a second later, lose their
// steady extra force after 4 s, and the rolling sound plays for 12 s.
#include "engine/scene/registry.h"
#include "game/core/interactive.h"

#include <vector>

namespace gorvo {

class Logs : public Interactive {
public:
    Logs() : Interactive({Variant::Button::ConfiguredIfSet}) {}
    Logs(const Logs&) = default;

    Ref<GameObject> Planks;
    // Each log carries a body (kinematic while held) and a ConstantForce.
    std::vector<Ref<GameObject>> Woods;
    Template LogSound;
    float PushForce = 0;

    void DoSmthng() override;
    Sequence PushLogs();
    Sequence PushOff();

private:
    Ref<GameObject> logSound; // the sound made last
};

} // namespace gorvo
