#pragma once
// Shows an advert when its scene opens.
#include "engine/core/behaviour.h"

namespace gorvo {

class AdStarter : public Behaviour {
public:
    Ref<GameObject> mainManager;

protected:
    void onStart() override;
};

} // namespace gorvo
