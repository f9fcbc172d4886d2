#include "engine/core/math.h"

#include <algorithm>

namespace gorvo {

Vec3 quatToEuler(Quat q) {
    // Rotation matrix columns are the rotated axes; with R = Ry * Rx * Rz the forward axis is
    // (sin h cos p, -sin p, cos h cos p) and the right axis's y is cos p sin r, the up axis's y
    // is cos p cos r.
    Vec3 f = q * kForward;
    Vec3 r = q * kRight;
    Vec3 u = q * kUp;
    float sinPitch = std::clamp(-f.y, -1.0f, 1.0f);
    float pitch = std::asin(sinPitch);
    float heading, roll;
    if (std::abs(sinPitch) < 0.99999f) {
        heading = std::atan2(f.x, f.z);
        roll = std::atan2(r.y, u.y);
    } else {
        // Looking straight up or down: heading and roll turn about the same axis.
        roll = 0;
        heading = std::atan2(-r.z, r.x);
    }
    return {wrap360(degrees(pitch)), wrap360(degrees(heading)), wrap360(degrees(roll))};
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = normalizeOrZero(forward);
    if (f == Vec3(0)) return identityQuat();
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kRight, f);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

Quat slerp(Quat a, Quat b, float t) {
    return glm::slerp(a, b, t);
}

float angleBetween(Vec3 a, Vec3 b) {
    float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0;
    return degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}

float signedAngle(Vec3 a, Vec3 b, Vec3 axis) {
    float angle = angleBetween(a, b);
    return glm::dot(axis, glm::cross(a, b)) < 0 ? -angle : angle;
}

} // namespace gorvo
