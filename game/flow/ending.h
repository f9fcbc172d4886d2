#pragma once
// The end of the escape: when the player reaches its volume, the ending panel shows and the
// world is saved. It fires once.
#include "engine/core/behaviour.h"

namespace gorvo {

class Ending : public Behaviour {
public:
    Ref<GameObject> EndingPanel;
    Ref<GameObject> Manager;

protected:
    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

} // namespace gorvo
