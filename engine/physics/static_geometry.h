#pragma once
// The level's static geometry as the navigation mesh is made of it: the solid colliders that
// neither a body nor a character capsule moves, as triangles in world space. A scene's physics
// world offers it; a collider's shape can also be had on its own, as it is now, for scenes whose
// world holds nothing yet (the scene checker's). No Bullet type shows here.
#include "engine/core/math.h"

#include <cstdint>
#include <vector>

namespace gorvo {

class Collider;
class Scene;

// A wall, a floor, a door's leaf, a stair shown later.
struct StaticSolid {
    Collider* collider = nullptr;
    std::uint64_t version = 0; // its object's world version where the world last placed it
};

class StaticGeometry {
public:
    // Applies the moves and changes made by code since the last physics step.
    virtual void syncGeometry() = 0;
    // Counts every time a static solid enters or leaves the world or moves: while it stays the
    // same, nothing needs another look.
    virtual std::uint64_t geometryChanges() const = 0;
    // The static solids in the world now, in the world's own order (`out` is replaced).
    virtual void staticSolids(std::vector<StaticSolid>& out) const = 0;
    // Appends a static solid's triangles (three vertices a triangle) in world space, where and as
    // the world last placed it.
    virtual void appendSolidTriangles(const Collider& solid, std::vector<Vec3>& out) const = 0;

protected:
    ~StaticGeometry() = default;
};

// The scene's physics world as static geometry; nullptr for a scene without one.
StaticGeometry* staticGeometry(const Scene& scene);

// Appends a collider's triangles in world space as it is configured and placed now, whether it is
// in the world or not.
void appendColliderTriangles(const Collider& c, std::vector<Vec3>& out);
// Whether a collider's shape as it is now holds `point`: a box exactly, other shapes by their
// bounds.
bool colliderHolds(const Collider& c, Vec3 point);

} // namespace gorvo
