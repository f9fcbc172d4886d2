#pragma once
// Shows the camera-sensitivity slider's value as text.
#include "engine/core/behaviour.h"

namespace gorvo {

class Label;

class Settings : public Behaviour {
public:
    Ref<Label> CameraSens;
    Ref<GameObject> SensSlider;

protected:
    void onFrame() override;
};

} // namespace gorvo
