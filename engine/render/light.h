#pragma once
// Lights: what the renderer lights the scene with. A light shines while it is enabled and its
// object is active; the renderer takes the scene's lights from lightsOf().
#include "engine/core/math.h"
#include "engine/core/object.h"

#include <vector>

namespace gorvo {

class Scene;

enum class LightType { Point, Spot, Directional };

class Light : public Component {
public:
    Light() = default;
    Light(const Light& other);

    // Registered as "lightType": "type" names a component's class in scene files.
    LightType lightType = LightType::Point;
    Color color{1, 1, 1, 1};
    // A factor on colour; 1 is the usual brightness of a lamp. Code may take it to 0 or below
    // (a fade that overshoots); the renderer treats anything below 0 as 0.
    float intensity = 1;
    // Point and spot lights reach this many metres.
    float range = 10;
    // A spot light's full cone angle, degrees.
    float spotAngle = 30;

    // Directional and spot lights shine along their object's forward axis (+z).
    Vec3 direction() const { return transform().forward(); }

protected:
    void onEnable() override;
    void onDisable() override;
};

// The lights of `scene` that shine now, in the order they were switched on.
const std::vector<Light*>& lightsOf(const Scene& scene);

} // namespace gorvo
