/*
 * Keeps a list of the enabled lights for each scene that has the module: a light joins it in
 * onEnable and leaves in onDisable, and lightsOf reads it. The registrations expose the light's
 * fields by name.
 */
#include "engine/render/light.h"

#include "engine/core/module.h"
#include "engine/core/scene.h"
#include "engine/scene/registry.h"

#include <algorithm>

namespace gorvo {

// The lights that shine, kept as they switch, so the renderer never walks the scene for them.
class LightList : public SceneModule {
public:
    std::vector<Light*> lights;
};

namespace {
[[maybe_unused]] const bool moduleRegistered = registerSceneModule(
    {"lights", 810, [](Scene&) -> std::unique_ptr<SceneModule> { return std::make_unique<LightList>(); }});

const EnumInfo kLightTypes = enumNames<LightType>(
    {{"Point", LightType::Point}, {"Spot", LightType::Spot}, {"Directional", LightType::Directional}});
} // namespace

// Members are copied by hand, so a new field must be added here too or copies get its default.
// Copying does not list the light; onEnable does.
Light::Light(const Light& o)
    : Component(o), lightType(o.lightType), color(o.color), intensity(o.intensity), range(o.range),
      spotAngle(o.spotAngle) {}

void Light::onEnable() {
    if (auto* m = scene().module<LightList>()) m->lights.push_back(this);
}

void Light::onDisable() {
    if (auto* m = scene().module<LightList>())
        m->lights.erase(std::remove(m->lights.begin(), m->lights.end(), this), m->lights.end());
}

// The result is the live list, so lights must not be switched while it is being walked.
const std::vector<Light*>& lightsOf(const Scene& scene) {
    static const std::vector<Light*> none;
    auto* m = scene.module<LightList>();
    return m ? m->lights : none;
}

GORVO_REGISTER(Light) {
    c.field("lightType", &Light::lightType, &kLightTypes);
    c.field("color", &Light::color);
    c.field("intensity", &Light::intensity);
    c.field("range", &Light::range);
    c.field("spotAngle", &Light::spotAngle);
}

} // namespace gorvo
