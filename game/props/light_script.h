#pragma once
// A lamp that comes on softly near the player and goes out softly when the player has gone:
// its light's intensity rises or falls by 0.03 a frame (or a physics step while the player
// stands in its volume) up to the lamp's own brightness, and at 0 the light is switched off.
// By distance (TriggerLight false): lit while the player is closer than availableDistance. By
// trigger volume (TriggerLight true): lit while the player stands in the lamp's trigger volume.
#include "engine/core/behaviour.h"

namespace gorvo {

class Light;

class LightScript : public Behaviour {
public:
    static constexpr float kStep = 0.03f;

    float availableDistance = 0;
    float Brightness = 0;  // the light's intensity as the scene made it
    float Distance = 0;    // to the player, as last measured
    Ref<Light> Lightcomponent;
    Ref<GameObject> Player;
    bool TriggerLight = false;
    bool LightOn = false;  // trigger mode: the player is in the volume

protected:
    void onStart() override;
    void onFrame() override;
    void onTriggerStay(Collider& other) override;
    void onTriggerLeave(Collider& other) override;

private:
    void fadeIn();
    void fadeOut();
};

} // namespace gorvo
