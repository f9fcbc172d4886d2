/*
 * Builds the vertices and indices of the primitive shapes, centred on the origin, and works out
 * how a capsule's mesh must be shaped for a given size. Each builder adds vertices with outward
 * normals first, then joins them through triangle(), which settles the winding from those normals.
 * Most shapes span one unit; the capsule has radius 1 and relies on capsuleShape for its
 * proportions.
 */
#include "engine/render/meshes.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

namespace {

constexpr float kPi = 3.14159265358979f;

// Swaps two corners when the face points against the summed normals, so callers may list corners
// in either direction. The vertices must already be in the mesh.
void triangle(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
    const Vec3 pa = m.vertices[a].position, pb = m.vertices[b].position, pc = m.vertices[c].position;
    const Vec3 n = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    Vec3 face = glm::cross(pb - pa, pc - pa);
    // Capsule halves are drawn apart by the cap flag: judge the winding where they will be.
    if (m.vertices[a].cap != 0 || m.vertices[b].cap != 0 || m.vertices[c].cap != 0) {
        // The capsule's two equators share the same positions, so without this shift the band
        // between them would have no area and no direction.
        auto place = [&](std::uint16_t i) { return m.vertices[i].position + Vec3(0, m.vertices[i].cap, 0); };
        face = glm::cross(place(b) - place(a), place(c) - place(a));
    }
    if (glm::dot(face, n) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

void quad(MeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    triangle(m, a, b, c);
    triangle(m, a, c, d);
}

// Indices are 16 bits wide, which limits a mesh to 65536 vertices; the largest here, the capsule,
// has 14 rings of 17, or 238.
std::uint16_t vertex(MeshData& m, Vec3 p, Vec3 n, float cap = 0) {
    m.vertices.push_back({p, n, cap});
    return static_cast<std::uint16_t>(m.vertices.size() - 1);
}

MeshData box() {
    MeshData m;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n(0);
            n[axis] = sign;
            Vec3 u(0), v(0);
            // The other two axes span the face. For axis 1, u runs along z and v along x. Each
            // face has its own four vertices, as its normal is not shared.
            u[(axis + 1) % 3] = 0.5f;
            v[(axis + 2) % 3] = 0.5f;
            Vec3 c = n * 0.5f;
            auto a = vertex(m, c - u - v, n), b = vertex(m, c + u - v, n), d = vertex(m, c + u + v, n),
                 e = vertex(m, c - u + v, n);
            quad(m, a, b, d, e);
        }
    return m;
}

// Latitude rings from the top pole down, each with its cap flag; the capsule lists its equator
// twice, once for each half, which makes the straight band between them. Kept coarse: shading is
// per pixel, and software renderers pay for every vertex.
MeshData sphere(float radius, bool capsule) {
    MeshData m;
    const int segments = 16, half = 6;
    std::vector<std::pair<float, float>> rings; // latitude angle, cap
    for (int i = 0; i <= half; ++i)
        rings.push_back({kPi * 0.5f * static_cast<float>(i) / half, capsule ? 1.0f : 0.0f});
    // A sphere skips the equator here because the first loop has already added it.
    for (int i = capsule ? 0 : 1; i <= half; ++i)
        rings.push_back({kPi * 0.5f + kPi * 0.5f * static_cast<float>(i) / half, capsule ? -1.0f : 0.0f});
    for (auto [theta, cap] : rings)
        for (int s = 0; s <= segments; ++s) {
            // The last column repeats the first to close the ring, hence 17 vertices for 16
            // segments.
            float phi = 2 * kPi * static_cast<float>(s) / segments;
            Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            vertex(m, n * radius, n, cap);
        }
    const int stride = segments + 1;
    for (std::size_t r = 0; r + 1 < rings.size(); ++r)
        for (int s = 0; s < segments; ++s) {
            auto a = static_cast<std::uint16_t>(static_cast<int>(r) * stride + s);
            auto b = static_cast<std::uint16_t>(a + 1), c = static_cast<std::uint16_t>(a + stride),
                 d = static_cast<std::uint16_t>(a + stride + 1);
            // At the poles one of each pair of triangles has no area.
            if (r != 0) triangle(m, a, b, d);
            // In the last band c and d meet at the bottom pole, as a and b do at the top one.
            if (r + 2 != rings.size()) triangle(m, a, d, c);
        }
    return m;
}

MeshData cylinder() {
    MeshData m;
    const int segments = 16;
    for (int s = 0; s <= segments; ++s) {
        float phi = 2 * kPi * static_cast<float>(s) / segments;
        Vec3 n(std::cos(phi), 0, std::sin(phi));
        vertex(m, n * 0.5f + Vec3(0, 0.5f, 0), n);
        vertex(m, n * 0.5f - Vec3(0, 0.5f, 0), n);
    }
    for (int s = 0; s < segments; ++s) {
        // Side vertices alternate top and bottom, so a and a + 1 form one edge and a + 2 and a + 3
        // the next.
        auto a = static_cast<std::uint16_t>(s * 2);
        quad(m, a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 3),
             static_cast<std::uint16_t>(a + 2));
    }
    for (float sign : {1.0f, -1.0f}) {
        Vec3 n(0, sign, 0);
        // The end discs need vertices of their own, since their normals point along y and not
        // outwards.
        auto centre = vertex(m, n * 0.5f, n);
        auto first = static_cast<std::uint16_t>(m.vertices.size());
        for (int s = 0; s <= segments; ++s) {
            float phi = 2 * kPi * static_cast<float>(s) / segments;
            vertex(m, Vec3(std::cos(phi) * 0.5f, sign * 0.5f, std::sin(phi) * 0.5f), n);
        }
        for (int s = 0; s < segments; ++s)
            triangle(m, centre, static_cast<std::uint16_t>(first + s),
                     static_cast<std::uint16_t>(first + s + 1));
    }
    return m;
}

// u and v are half the edges. The shape has one face, turned towards n.
MeshData flat(Vec3 n, Vec3 u, Vec3 v) {
    MeshData m;
    auto a = vertex(m, -u - v, n), b = vertex(m, u - v, n), c = vertex(m, u + v, n), d = vertex(m, -u + v, n);
    quad(m, a, b, c, d);
    return m;
}

} // namespace

MeshData makeMesh(MeshPrimitive p) {
    switch (p) {
    case MeshPrimitive::Box:
        return box();
    case MeshPrimitive::Sphere:
        return sphere(0.5f, false);
    case MeshPrimitive::Capsule:
        return sphere(1.0f, true);
    case MeshPrimitive::Cylinder:
        return cylinder();
    case MeshPrimitive::Plane:
        return flat({0, 1, 0}, {0.5f, 0, 0}, {0, 0, 0.5f});
    case MeshPrimitive::Quad:
        // Faces -z, towards a camera that looks along +z.
        return flat({0, 0, -1}, {0.5f, 0, 0}, {0, 0.5f, 0});
    }
    return box();
}

// Gives the radius on each axis and half the straight part, divided by size so that scaling the
// mesh by size leaves the caps round. Size (1, 2, 1) has radius 0.5 and half-length 0.5, giving
// (0.5, 0.25, 0.5, 0.25). The smallest side sets the radius, and a height no greater than the
// other sides leaves a sphere.
Vec4 capsuleShape(Vec3 size) {
    // Negative sizes count by their magnitude, and the floor prevents division by zero.
    Vec3 s = glm::max(glm::abs(size), Vec3(1e-6f));
    float r = std::min({s.x, s.y, s.z}) * 0.5f;
    float straight = std::max(0.0f, s.y * 0.5f - r);
    return {r / s.x, r / s.y, r / s.z, straight / s.y};
}

} // namespace gorvo
