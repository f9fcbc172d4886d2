/*
 * Writes the fog and ambient colours into the scene's shared render settings once, at start,
 * turning byte fields into colour components on the way.
 */
#include "game/props/fog_changer.h"

#include "engine/core/scene.h"
#include "engine/render/render_settings.h"
#include "engine/scene/registry.h"

#include <algorithm>

namespace gorvo {

float FogChanger::component(int byte) {
    // Clamping comes first, so 300 gives 1 and -5 gives 0, while 51 gives 0.2. The float divisor
    // matters: integer division would turn everything below 255 into 0.
    return static_cast<float>(std::clamp(byte, 0, 255)) / 255.0f;
}

void FogChanger::onStart() {
    RenderSettings* settings = scene().module<RenderSettings>();
    if (!settings) return; // a scene without rendering settings has no fog to set
    FogSettings& fog = settings->fog();
    fog.enabled = true;
    fog.color = Color{component(R), component(G), component(B), component(A)};
    fog.mode = FogMode::Linear;
    settings->setAmbientLight(Color{component(R_am), component(G_am), component(B_am), component(A_am)});
}

GORVO_REGISTER(FogChanger) {
    c.field("R", &FogChanger::R).field("G", &FogChanger::G).field("B", &FogChanger::B).field("A", &FogChanger::A);
    c.field("R_am", &FogChanger::R_am)
        .field("G_am", &FogChanger::G_am)
        .field("B_am", &FogChanger::B_am)
        .field("A_am", &FogChanger::A_am);
}

} // namespace gorvo
