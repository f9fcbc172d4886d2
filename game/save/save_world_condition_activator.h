#pragma once
// An interactive object that records a world change when the player uses it (the closet, the
// owner's room, the attic stair, the window stone, the boards, the car).
#include "game/core/interactive.h"

namespace gorvo {

class SaveWorldConditionActivator : public Interactive {
public:
    SaveWorldConditionActivator() : Interactive({Variant::Button::Configured}) {}

    Ref<GameObject> Player;
    Ref<GameObject> SaveWorldCond;
    bool ClosetFall = false;
    bool OwnerRoomOpen = false;
    bool StairAtticDown = false;
    bool StoneFromWindow = false;
    bool CarEscaped = false;

    void DoSmthng() override;
};

} // namespace gorvo
