// The physics world as the level's static geometry, and a collider's shape on its own.
#include "engine/physics/static_geometry.h"

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shapes.h"

#include <cmath>

namespace gorvo {

// Offers the physics world's lone solids as triangles, and answers questions about a single
// collider without needing it in the world. The world's side reads its collider slots, which
// syncGeometry brings up to date first; the free functions read a fresh configuration from the
// collider instead.
void PhysicsWorld::syncGeometry() {
    sync();
}

std::uint64_t PhysicsWorld::geometryChanges() const {
    return loneSolidChanges_;
}

// The order is not stable, since removeCollider moves the last slot into the gap.
void PhysicsWorld::staticSolids(std::vector<StaticSolid>& out) const {
    out.clear();
    for (auto& s : colliders_)
        if (isLoneSolid(*s)) out.push_back({s->collider, s->version});
}

void PhysicsWorld::appendSolidTriangles(const Collider& solid, std::vector<Vec3>& out) const {
    if (const physics_detail::ColliderSlot* s = solid.slot_; s && isLoneSolid(*s))
        physics_detail::appendWorldTriangles(*s, out);
}

StaticGeometry* staticGeometry(const Scene& scene) {
    return scene.module<PhysicsWorld>();
}

void appendColliderTriangles(const Collider& c, std::vector<Vec3>& out) {
    physics_detail::ColliderConfig config;
    physics_detail::readConfig(c, config);
    physics_detail::appendWorldTriangles(c, config, c.object().transform().lossyScale(), out);
}

bool colliderHolds(const Collider& c, Vec3 point) {
    if (c.kind() == ColliderKind::Box) {
        btTransform t = physics_detail::colliderWorldTransform(c);
        // In the shape's own frame the box is centred on the origin and aligned with the axes.
        Vec3 local = physics_detail::fromBt(t.inverse() * physics_detail::toBt(point));
        Vec3 half =
            0.5f * glm::abs(static_cast<const BoxCollider&>(c).size * c.object().transform().lossyScale());
        return std::fabs(local.x) < half.x && std::fabs(local.y) < half.y && std::fabs(local.z) < half.z;
    }
    std::vector<Vec3> tris;
    appendColliderTriangles(c, tris);
    if (tris.empty()) return false;
    Vec3 lo = tris[0], hi = tris[0];
    for (Vec3 v : tris) lo = glm::min(lo, v), hi = glm::max(hi, v);
    // The comparison is strict, so a point on the bounds is outside and a level plane holds
    // nothing.
    return glm::all(glm::lessThan(lo, point)) && glm::all(glm::lessThan(point, hi));
}

} // namespace gorvo
