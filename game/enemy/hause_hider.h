#pragma once
// A building's inside: while the player is in it, the outer shell that would block the view is
// switched off and the interior on; leaving swaps them back.
#include "engine/core/behaviour.h"

namespace gorvo {

class HauseHider : public Behaviour {
public:
    Ref<GameObject> HideObject;
    Ref<GameObject> InnerObjects;

protected:
    void onStart() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerLeave(Collider& other) override;
};

} // namespace gorvo
