#pragma once
// Bullet shapes of colliders, and the same shapes as triangles (internal to engine/physics; the
// navigation mesh has the triangles through static_geometry.h).
#include "engine/physics/physics_world.h"

#include <vector>

namespace gorvo::physics_detail {

// The collider's configuration as it is now, and whether it still matches what was applied.
void readConfig(const Collider& c, ColliderConfig& cfg);
bool sameConfig(const Collider& c, const ColliderConfig& cfg);
// False when a number of the configuration (or the object's scale) is not finite.
bool usableConfig(const ColliderConfig& cfg, Vec3 scale);
// Builds s.shape from s.config and s.scale; a mesh becomes its convex hull with convexOnly.
// False when there is nothing to build (a mesh without triangles).
bool buildShape(ColliderSlot& s, bool convexOnly);
// Triangles of the shape (three vertices a triangle) in the shape's own frame, and in the world:
// as the slot last applied it, or for a configuration and its object's scale.
void localTriangles(const ColliderSlot& s, std::vector<Vec3>& out);
void localTriangles(const Collider& c, const ColliderConfig& cfg, Vec3 objectScale, std::vector<Vec3>& out);
void appendWorldTriangles(const ColliderSlot& s, std::vector<Vec3>& out);
void appendWorldTriangles(const Collider& c, const ColliderConfig& cfg, Vec3 scale, std::vector<Vec3>& out);
// Where a collider's shape sits: its object's position and rotation moved by its centre. A
// character capsule stays upright.
btTransform colliderWorldTransform(const Collider& c);

} // namespace gorvo::physics_detail
