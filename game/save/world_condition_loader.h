#pragma once
// Restores the window stone: once the garage key is held, the stone shows in the window, or, if
// it was taken, its other state does.
#include "engine/core/behaviour.h"

namespace gorvo {

class WorldConditionLoader : public Behaviour {
public:
    Ref<GameObject> ActiveObject;
    Ref<GameObject> DeactiveObject;
    Ref<GameObject> WorldCondSave;
    Ref<GameObject> Player;
    int WindowStone = 0; // no operation reads it

protected:
    void onStart() override;
};

} // namespace gorvo
