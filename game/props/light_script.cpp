/*
 * Moves a light's intensity one small step per call towards the scene's brightness or towards
 * dark. onStart takes the light, the player and the target brightness. After that onFrame does
 * both directions by distance, or in trigger mode only the fade-out, while onTriggerStay does the
 * fade-in.
 */
#include "game/props/light_script.h"

#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/render/light.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"


namespace gorvo {

void LightScript::onStart() {
    Lightcomponent = refTo(object().get<Light>());
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    // Read before the first fade, since fadeIn uses it as its ceiling.
    Brightness = Lightcomponent->intensity;
}

void LightScript::fadeOut() {
    Light& light = *Lightcomponent;
    if (light.intensity > 0)
        light.intensity -= kStep;
    else
        light.setEnabled(false);
}

void LightScript::fadeIn() {
    Light& light = *Lightcomponent;
    light.setEnabled(true);
    // The test comes before the step, so the end value can pass Brightness by less than one step:
    // with 0.1 it goes 0.03, 0.06, 0.09, 0.12 and stops.
    if (light.intensity < Brightness) light.intensity += kStep;
}

void LightScript::onFrame() {
    if (!TriggerLight) {
        // While the player is away (hidden, switched off) the last distance holds.
        if (Player && Player->activeInHierarchy())
            Distance = glm::distance(Player->transform().position(), transform().position());
        if (Distance < availableDistance)
            fadeIn();
        else
            fadeOut();
        return;
    }
    // The rise in this mode comes from onTriggerStay; LightOn keeps this line from working against
    // it.
    if (!LightOn) fadeOut();
}

void LightScript::onTriggerStay(Collider& other) {
    if (!TriggerLight || !other.object().compareTag(names::kPlayerTag)) return;
    LightOn = true;
    fadeIn();
}

void LightScript::onTriggerLeave(Collider& other) {
    if (TriggerLight && other.object().compareTag(names::kPlayerTag)) LightOn = false;
}

GORVO_REGISTER(LightScript) {
    c.field("availableDistance", &LightScript::availableDistance)
        .field("Brightness", &LightScript::Brightness)
        .field("Distance", &LightScript::Distance)
        .field("Lightcomponent", &LightScript::Lightcomponent)
        .field("Player", &LightScript::Player)
        .field("TriggerLight", &LightScript::TriggerLight)
        .field("LightOn", &LightScript::LightOn);
}

} // namespace gorvo
