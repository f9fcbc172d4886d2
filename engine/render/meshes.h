#pragma once
// The primitive meshes the renderer draws, built once in code. Each has one vertex layout:
// position, normal and a cap flag (capsules only: +1 on the top half, -1 on the bottom), with
// triangles wound anticlockwise about their outward normal by the right-hand rule.
#include "engine/core/math.h"

#include <cstdint>
#include <vector>

namespace gorvo {

enum class MeshPrimitive { Box, Sphere, Capsule, Cylinder, Plane, Quad };
inline constexpr int kMeshPrimitives = 6;

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    float cap = 0;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// Box, sphere, cylinder, plane and quad fill the unit cube around the origin (a plane lies in
// y = 0 facing +y, a quad in z = 0 facing -z, towards a camera looking along +z). The capsule is
// a unit sphere split at its equator, which the renderer stretches to the capsule's height (see
// capsuleShape).
MeshData makeMesh(MeshPrimitive p);

// What the capsule mesh is scaled by to fill a box of `size` with round ends: xyz for the unit
// sphere, w the half-length of the straight part, all in units of the size (the renderer
// multiplies by the size afterwards). The radius is half the smallest of the three sizes.
Vec4 capsuleShape(Vec3 size);

} // namespace gorvo
