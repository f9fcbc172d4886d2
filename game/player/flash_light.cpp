#include "game/player/flash_light.h"

#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

#include <algorithm>

namespace gorvo {

void FlashLight::onFrame() {
    Transform& t = transform();
    if (FlashOn) {
        Quat aim = lookRotation(Target->position() - t.position(), kUp);
        // A long frame closes the whole turn at once rather than swinging past the aim.
        t.setRotation(slerp(t.rotation(), aim, std::clamp(RotationalDamp * time().deltaTime(), 0.0f, 1.0f)));
    }
    // After the aim, so the beam trails by a frame in position too.
    t.setPosition(Player->transform().position());
}

void FlashLight::onTriggerEnter(Collider& other) {
    if (other.object().name() != names::kFlashOnTrigger) return;
    flashLight->setActive(true);
    FlashOn = true;
}

GORVO_REGISTER(FlashLight) {
    c.field("Target", &FlashLight::Target)
        .field("RotationalDamp", &FlashLight::RotationalDamp)
        .field("Player", &FlashLight::Player)
        .field("flashLight", &FlashLight::flashLight)
        .field("FlashOn", &FlashLight::FlashOn);
}

} // namespace gorvo
