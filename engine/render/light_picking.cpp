#include "engine/render/light_picking.h"

#include <algorithm>

namespace gorvo {

void pickLights(const std::vector<LightCandidate>& lights, Vec3 eye, const std::array<Plane, 6>& view,
                LightChoice& out) {
    out.sun = -1;
    out.points.clear();
    out.spots.clear();
    for (std::size_t i = 0; i < lights.size(); ++i) {
        const LightCandidate& l = lights[i];
        if (l.intensity <= 0) continue;
        if (l.type == LightType::Directional) {
            if (out.sun < 0 || l.intensity > lights[static_cast<std::size_t>(out.sun)].intensity)
                out.sun = static_cast<int>(i);
            continue;
        }
        if (l.range <= 0) continue;
        if (!visible(view, l.position, l.range)) continue;
        // The lights whose reach comes closest to the eye matter most.
        LightChoice::Near n{i, glm::distance(l.position, eye) - l.range};
        (l.type == LightType::Spot ? out.spots : out.points).push_back(n);
    }
    // Equal scores keep the order the lights came in, so a tie at the cap never flickers.
    auto byScore = [](const LightChoice::Near& a, const LightChoice::Near& b) {
        return a.score < b.score || (a.score == b.score && a.index < b.index);
    };
    std::sort(out.points.begin(), out.points.end(), byScore);
    std::sort(out.spots.begin(), out.spots.end(), byScore);
    out.points.resize(std::min<std::size_t>(out.points.size(), kMaxPointLights));
    out.spots.resize(std::min<std::size_t>(out.spots.size(), kMaxSpotLights));
}

} // namespace gorvo
