#pragma once
// World conventions: metres, seconds, degrees in every public value. y is up, +z is an object's
// forward and +x its right. A positive heading (about y) turns right seen from above, a positive
// pitch (about x) tilts the forward axis down. Euler angles apply roll (z), then pitch (x), then
// heading (y), and read back in 0..360.
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace gorvo {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};

inline float radians(float degrees) {
    return degrees * 0.017453292519943295f;
}
inline float degrees(float radians) {
    return radians * 57.29577951308232f;
}

// An angle brought into 0..360.
inline float wrap360(float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

// An angle brought into -180..180.
inline float wrap180(float deg) {
    float r = wrap360(deg);
    return r > 180.0f ? r - 360.0f : r;
}

inline Quat identityQuat() {
    return Quat(1, 0, 0, 0);
}

// Rotation of `deg` degrees about `axis` (unit length).
inline Quat angleAxis(float deg, Vec3 axis) {
    return glm::angleAxis(radians(deg), axis);
}

// Euler angles (pitch x, heading y, roll z) in degrees to a rotation: roll first, then pitch,
// then heading.
inline Quat eulerToQuat(Vec3 euler) {
    return angleAxis(euler.y, kUp) * angleAxis(euler.x, kRight) * angleAxis(euler.z, kForward);
}

// The inverse of eulerToQuat, each angle in 0..360. At pitch +-90 the heading takes the whole
// turn and roll reads 0.
Vec3 quatToEuler(Quat q);

inline float length(Vec3 v) {
    return glm::length(v);
}
inline float distance(Vec3 a, Vec3 b) {
    return glm::distance(a, b);
}
inline float dot(Vec3 a, Vec3 b) {
    return glm::dot(a, b);
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return glm::cross(a, b);
}
inline Vec3 normalizeOrZero(Vec3 v) {
    float len = glm::length(v);
    return len > 1e-6f ? v / len : Vec3(0);
}

// Rotation that turns +z to `forward` with its up as close to `up` as possible.
Quat lookRotation(Vec3 forward, Vec3 up = kUp);

inline float clampf(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float lerpf(float a, float b, float t) {
    return a + (b - a) * t;
}
Quat slerp(Quat a, Quat b, float t);

// Signed angle in degrees from a to b about `axis`, in -180..180.
float signedAngle(Vec3 a, Vec3 b, Vec3 axis);
// Unsigned angle in degrees between two directions.
float angleBetween(Vec3 a, Vec3 b);

} // namespace gorvo
