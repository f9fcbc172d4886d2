#pragma once
// On a locked door or portal: when the scene opens with the right key item already held (taken
// in an earlier visit and stored at a portal), the lock is gone.
#include "engine/core/behaviour.h"

namespace gorvo {

class Unlocker : public Behaviour {
public:
    bool GarageKey = false;
    bool CrowBar = false;
    bool HairPin = false;

protected:
    void onStart() override;

private:
    friend struct UnlockerFields;
    Ref<GameObject> Player;
};

} // namespace gorvo
