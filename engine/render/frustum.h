#pragma once
// A view's six clipping planes, and whether a bounding sphere reaches into them.
#include "engine/core/math.h"

#include <array>

namespace gorvo {

struct Plane {
    Vec3 n;
    float d;
};

// The planes of a view-projection matrix, facing into the view.
inline std::array<Plane, 6> frustum(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    Vec4 r[6] = {row(3) + row(0), row(3) - row(0), row(3) + row(1),
                 row(3) - row(1), row(3) + row(2), row(3) - row(2)};
    std::array<Plane, 6> out;
    for (int i = 0; i < 6; ++i) {
        float len = glm::length(Vec3(r[i]));
        out[static_cast<std::size_t>(i)] = {Vec3(r[i]) / len, r[i].w / len};
    }
    return out;
}

inline bool visible(const std::array<Plane, 6>& planes, Vec3 c, float radius) {
    for (const Plane& p : planes)
        if (glm::dot(p.n, c) + p.d < -radius) return false;
    return true;
}

} // namespace gorvo
