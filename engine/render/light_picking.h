#pragma once
// Which lights a camera takes. The mesh shader has room for one directional light (the moon),
// kMaxPointLights point lights and kMaxSpotLights spot lights; a view keeps the lights whose reach
// comes closest to its eye. Plain figures in, indices out: FramePlan feeds it the scene's lights.
#include "engine/core/math.h"
#include "engine/render/frustum.h"
#include "engine/render/light.h"

#include <array>
#include <cstddef>
#include <vector>

namespace gorvo {

// The most point and spot lights a camera takes (the mesh shader's arrays).
inline constexpr int kMaxPointLights = 8;
inline constexpr int kMaxSpotLights = 4;

// A light as picking weighs it.
struct LightCandidate {
    LightType type = LightType::Point;
    Vec3 position{0}; // point and spot lights
    float range = 0;
    float intensity = 0;
};

struct LightChoice {
    struct Near {
        std::size_t index; // into the candidates
        float score;       // metres from the eye to the light's reach (below 0: the eye is inside it)
    };
    int sun = -1; // the brightest directional light; -1 for none
    // Nearest reach first, equal ones in the candidates' order; at most kMaxPointLights and
    // kMaxSpotLights.
    std::vector<Near> points, spots;
};

// Picks from `lights` for a view from `eye` with these clipping planes. A light that does not
// shine (intensity 0 or below) is left out; so is a point or spot light that reaches nowhere
// (range 0 or below) or whose reach does not touch the view. The first of equally bright
// directional lights is the sun.
void pickLights(const std::vector<LightCandidate>& lights, Vec3 eye, const std::array<Plane, 6>& view,
                LightChoice& out);

} // namespace gorvo
