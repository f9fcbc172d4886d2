#pragma once
// The one place where our values become Bullet's and back. Both use the same numbers for the
// same axes (x right, y up, z forward), and a quaternion rotates a vector the same way in glm and
// in Bullet, so the conversion only reorders the quaternion's components (glm keeps w first in
// its constructor, Bullet last).
#include "engine/core/math.h"

#include <btBulletDynamicsCommon.h>

namespace gorvo::physics_detail {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return Quat(static_cast<float>(q.w()), static_cast<float>(q.x()), static_cast<float>(q.y()),
                static_cast<float>(q.z()));
}
inline btTransform toBt(Vec3 p, Quat q) {
    return btTransform(toBt(q), toBt(p));
}

} // namespace gorvo::physics_detail
