// Bullet shapes for our colliders, and the same shapes as triangles for the navigation mesh.
#include "engine/physics/shapes.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>
#include <algorithm>
#include <cmath>

namespace gorvo::physics_detail {

namespace {

// Turns a collider's configuration into a Bullet shape and into triangles for the navigation mesh.
// readConfig copies the live collider into a ColliderConfig, sameConfig tells when that copy is
// out of date, and buildShape and localTriangles both work from the copy and the object's scale.
// Mesh colliders use the same triangles on both paths; the other kinds get a Bullet primitive on
// one and generated triangles on the other. Scale is baked into the geometry, so
// colliderWorldTransform carries only position and rotation.
constexpr float kMinExtent = 1e-3f;

Vec3 absVec(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

void addQuad(std::vector<Vec3>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    out.insert(out.end(), {a, b, c, a, c, d});
}

void orientOutward(std::vector<Vec3>& out, std::size_t from, Vec3 centre);

void addQuadUp(std::vector<Vec3>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    std::size_t from = out.size();
    addQuad(out, a, b, c, d);
    // A plane has no inside, so a point below corner a serves as the centre, which makes both
    // triangles face up.
    orientOutward(out, from, a - kUp);
}

// Turns the triangles from `from` on to face away from `centre` (the navigation mesh takes a
// triangle whose (b - a) x (c - a) points up as ground).
void orientOutward(std::vector<Vec3>& out, std::size_t from, Vec3 centre) {
    for (std::size_t i = from; i + 2 < out.size(); i += 3) {
        Vec3 n = glm::cross(out[i + 1] - out[i], out[i + 2] - out[i]);
        // A negative dot means the normal points towards the centre, and swapping two corners
        // reverses it. This needs a convex piece with the centre inside. A triangle without area
        // has a zero normal and stays as it is.
        if (glm::dot(n, (out[i] + out[i + 1] + out[i + 2]) / 3.0f - centre) < 0)
            std::swap(out[i + 1], out[i + 2]);
    }
}

// An axis-aligned box from lo to hi.
void addBox(std::vector<Vec3>& out, Vec3 lo, Vec3 hi) {
    std::size_t from = out.size();
    Vec3 p[8];
    // Bit 0 of the index picks x, bit 1 y and bit 2 z, and a set bit takes hi: p[5] is (hi.x,
    // lo.y, hi.z). The faces below rely on this numbering.
    for (int i = 0; i < 8; ++i) p[i] = {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    addQuad(out, p[0], p[1], p[3], p[2]); // z low
    addQuad(out, p[4], p[6], p[7], p[5]); // z high
    addQuad(out, p[0], p[4], p[5], p[1]); // y low
    addQuad(out, p[2], p[3], p[7], p[6]); // y high
    addQuad(out, p[0], p[2], p[6], p[4]); // x low
    addQuad(out, p[1], p[5], p[7], p[3]); // x high
    orientOutward(out, from, 0.5f * (lo + hi));
}

// A capsule along `axis` (a sphere when half is 0): rings of latitude around two hemispheres.
void addCapsule(std::vector<Vec3>& out, float r, float half, int axis) {
    std::size_t from = out.size();
    const int seg = 12, rings = 4; // per hemisphere
    auto point = [&](int ring, int s) {
        // ring 0 is the bottom pole, 2 * rings + 1 the top pole
        bool top = ring > rings;
        // The equator is used twice: rings 4 and 5 both get k = 4 and latitude 0, one shifted down
        // and one up. The band between them is the straight side.
        int k = top ? ring - 1 : ring;
        float lat = -1.5707963f + 3.1415927f * static_cast<float>(k) / static_cast<float>(2 * rings);
        float a = 6.2831853f * static_cast<float>(s) / seg;
        Vec3 v{r * std::cos(lat) * std::cos(a), r * std::sin(lat) + (top ? half : -half),
               r * std::cos(lat) * std::sin(a)};
        // Swapping two coordinates lays the capsule along x or z but also mirrors it, so
        // orientOutward has to run afterwards.
        if (axis == 0) return Vec3{v.y, v.x, v.z};
        if (axis == 2) return Vec3{v.x, v.z, v.y};
        return v;
    };
    for (int ring = 0; ring <= 2 * rings; ++ring)
        for (int s = 0; s < seg; ++s)
            addQuad(out, point(ring, s), point(ring + 1, s), point(ring + 1, s + 1), point(ring, s + 1));
    orientOutward(out, from, Vec3(0));
}

void meshTriangles(const ColliderConfig& cfg, Vec3 scale, std::vector<Vec3>& out) {
    Vec3 s = cfg.size * scale;
    switch (static_cast<MeshCollider::Shape>(cfg.mesh)) {
    case MeshCollider::Shape::Cube:
        addBox(out, -0.5f * s, 0.5f * s);
        break;
    case MeshCollider::Shape::Plane:
        addQuadUp(out, {-0.5f * s.x, 0, -0.5f * s.z}, {-0.5f * s.x, 0, 0.5f * s.z},
                  {0.5f * s.x, 0, 0.5f * s.z}, {0.5f * s.x, 0, -0.5f * s.z});
        break;
    case MeshCollider::Shape::Ramp: {
        // The t corners form the top edge at +z, so the ramp climbs from z = -0.5 to its full
        // height at z = 0.5.
        Vec3 b0{-0.5f, -0.5f, -0.5f}, b1{0.5f, -0.5f, -0.5f}, b2{0.5f, -0.5f, 0.5f}, b3{-0.5f, -0.5f, 0.5f};
        Vec3 t2{0.5f, 0.5f, 0.5f}, t3{-0.5f, 0.5f, 0.5f};
        for (Vec3* v : {&b0, &b1, &b2, &b3, &t2, &t3}) *v *= s;
        std::size_t from = out.size();
        addQuad(out, b0, b3, b2, b1); // bottom
        addQuad(out, b3, t3, t2, b2); // back wall
        addQuad(out, b0, b1, t2, t3); // slope
        out.insert(out.end(), {b0, t3, b3, b1, b2, t2});
        // The mean of the corners lies inside the wedge. The origin would not do as the centre,
        // because it lies in the plane of the slope and the dot there would be 0.
        orientOutward(out, from, (b0 + b1 + b2 + b3 + t2 + t3) / 6.0f);
        break;
    }
    case MeshCollider::Shape::Stairs: {
        // At least one step keeps the divisions below valid; the cap limits a stair to 256 boxes
        // of 12 triangles, 3072 in all.
        int n = std::clamp(cfg.steps, 1, 256);
        for (int i = 0; i < n; ++i) {
            // Each step is a box from the floor up and from its front edge to the back of the
            // stair, so the boxes overlap. With n = 4, step 0 starts at z = -0.5 with its top at
            // -0.25, and step 3 starts at 0.25 with its top at 0.5.
            float z0 = -0.5f + static_cast<float>(i) / static_cast<float>(n);
            float y1 = -0.5f + static_cast<float>(i + 1) / static_cast<float>(n);
            addBox(out, Vec3{-0.5f, -0.5f, z0} * s, Vec3{0.5f, y1, 0.5f} * s);
        }
        break;
    }
    case MeshCollider::Shape::Custom: {
        const auto& v = cfg.vertices;
        const auto& t = cfg.triangles;
        for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
            if (t[i] < 0 || t[i + 1] < 0 || t[i + 2] < 0) continue;
            auto a = static_cast<std::size_t>(t[i]), b = static_cast<std::size_t>(t[i + 1]),
                 d = static_cast<std::size_t>(t[i + 2]);
            // A triangle with an index outside the vertex list is dropped alone and the others are
            // kept. If none is left, buildShape returns false.
            if (a >= v.size() || b >= v.size() || d >= v.size()) continue;
            out.insert(out.end(), {v[a] * scale, v[b] * scale, v[d] * scale});
        }
        break;
    }
    }
}

// The cross-section has to stay round, so an uneven scale counts with the larger factor across the
// axis: scale (1, 2, 3) along y gives 3.
float capsuleRadiusScale(Vec3 s, int axis) {
    s = absVec(s);
    if (axis == 0) return std::max(s.y, s.z);
    if (axis == 2) return std::max(s.x, s.y);
    return std::max(s.x, s.z);
}

} // namespace

// Fills only the fields the collider's kind uses; the others keep what cfg held. A field added
// here belongs in sameConfig too, or syncColliders will not notice when it changes.
void readConfig(const Collider& c, ColliderConfig& cfg) {
    cfg.center = c.center;
    // A character capsule does not become a trigger even with isTrigger set. sameConfig repeats
    // this condition, otherwise such a capsule would differ from its copy and be replaced at each
    // sync.
    cfg.trigger = c.isTrigger && c.kind() != ColliderKind::Character;
    cfg.layer = c.layerIndex();
    cfg.exclude = c.excludeLayers.bits;
    switch (c.kind()) {
    case ColliderKind::Box:
        cfg.size = static_cast<const BoxCollider&>(c).size;
        break;
    case ColliderKind::Sphere:
        cfg.radius = static_cast<const SphereCollider&>(c).radius;
        break;
    case ColliderKind::Capsule: {
        auto& k = static_cast<const CapsuleCollider&>(c);
        cfg.radius = k.radius;
        cfg.height = k.height;
        cfg.axis = static_cast<int>(k.direction);
        break;
    }
    case ColliderKind::Mesh: {
        auto& m = static_cast<const MeshCollider&>(c);
        cfg.size = m.size;
        cfg.mesh = static_cast<int>(m.mesh);
        cfg.steps = m.steps;
        cfg.vertices = m.vertices;
        cfg.triangles = m.triangles;
        break;
    }
    case ColliderKind::Character: {
        auto& k = static_cast<const CharacterCapsule&>(c);
        cfg.radius = k.radius;
        cfg.height = k.height;
        break;
    }
    }
}

bool sameConfig(const Collider& c, const ColliderConfig& cfg) {
    if (c.center != cfg.center || (c.isTrigger && c.kind() != ColliderKind::Character) != cfg.trigger ||
        c.layerIndex() != cfg.layer || c.excludeLayers.bits != cfg.exclude)
        return false;
    switch (c.kind()) {
    case ColliderKind::Box:
        return static_cast<const BoxCollider&>(c).size == cfg.size;
    case ColliderKind::Sphere:
        return static_cast<const SphereCollider&>(c).radius == cfg.radius;
    case ColliderKind::Capsule: {
        auto& k = static_cast<const CapsuleCollider&>(c);
        return k.radius == cfg.radius && k.height == cfg.height && static_cast<int>(k.direction) == cfg.axis;
    }
    case ColliderKind::Mesh: {
        auto& m = static_cast<const MeshCollider&>(c);
        return m.size == cfg.size && static_cast<int>(m.mesh) == cfg.mesh && m.steps == cfg.steps &&
               m.vertices == cfg.vertices && m.triangles == cfg.triangles;
    }
    case ColliderKind::Character: {
        auto& k = static_cast<const CharacterCapsule&>(c);
        return k.radius == cfg.radius && k.height == cfg.height;
    }
    }
    return true;
}

void localTriangles(const ColliderSlot& s, std::vector<Vec3>& out) {
    localTriangles(*s.collider, s.config, s.scale, out);
}

void localTriangles(const Collider& c, const ColliderConfig& cfg, Vec3 objectScale, std::vector<Vec3>& out) {
    // A character capsule ignores its object's scale, here as in buildShape and
    // colliderWorldTransform; the three must agree for the triangles to match the Bullet shape.
    Vec3 scale = c.kind() == ColliderKind::Character ? Vec3(1) : objectScale;
    switch (c.kind()) {
    case ColliderKind::Box: {
        Vec3 half = 0.5f * absVec(cfg.size * scale);
        addBox(out, -half, half);
        break;
    }
    case ColliderKind::Sphere: {
        Vec3 a = absVec(scale);
        addCapsule(out, std::fabs(cfg.radius) * std::max({a.x, a.y, a.z}), 0, 1);
        break;
    }
    case ColliderKind::Capsule:
    case ColliderKind::Character: {
        int axis = c.kind() == ColliderKind::Character ? 1 : cfg.axis;
        float along = axis == 0 ? std::fabs(scale.x) : axis == 2 ? std::fabs(scale.z) : std::fabs(scale.y);
        float r = std::fabs(cfg.radius) * capsuleRadiusScale(scale, axis);
        // The height includes both caps: height 2 and radius 0.5 at scale 1 leave 0.5 on each side
        // of the middle. A capsule shorter than its diameter becomes a sphere.
        float half = std::max(0.0f, 0.5f * std::fabs(cfg.height) * along - r);
        addCapsule(out, r, half, axis);
        break;
    }
    case ColliderKind::Mesh:
        meshTriangles(cfg, scale, out);
        break;
    }
}

bool usableConfig(const ColliderConfig& cfg, Vec3 scale) {
    auto finite = [](Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    // The object's position is not covered here; makeStandalone tests the placed transform with
    // finiteTransform.
    if (!finite(cfg.center) || !finite(cfg.size) || !finite(scale) || !std::isfinite(cfg.radius) ||
        !std::isfinite(cfg.height))
        return false;
    for (Vec3 v : cfg.vertices)
        if (!finite(v)) return false;
    return true;
}

bool buildShape(ColliderSlot& s, bool convexOnly) {
    // The shape goes before the mesh, because a btBvhTriangleMeshShape refers to the mesh without
    // owning it. Both stay empty when this returns false.
    s.shape.reset();
    s.mesh.reset();
    const ColliderConfig& cfg = s.config;
    Vec3 scale = s.scale;
    if (!usableConfig(cfg, scale)) return false;
    switch (s.collider->kind()) {
    case ColliderKind::Box: {
        // The minimum keeps a zero size from giving Bullet a flat box. localTriangles does not
        // apply it.
        Vec3 half = glm::max(0.5f * absVec(cfg.size * scale), Vec3(kMinExtent));
        auto box = std::make_unique<btBoxShape>(toBt(half));
        // Thin walls keep their thickness: the margin sits inside the box.
        float smallest = std::min({half.x, half.y, half.z});
        // A smallest half extent of 0.05 gives a margin of 0.01; from 0.2 upwards the cap of 0.04
        // applies.
        box->setMargin(std::min(0.04f, 0.2f * smallest));
        s.shape = std::move(box);
        return true;
    }
    case ColliderKind::Sphere: {
        Vec3 a = absVec(scale);
        s.shape = std::make_unique<btSphereShape>(
            std::max(kMinExtent, std::fabs(cfg.radius) * std::max({a.x, a.y, a.z})));
        return true;
    }
    case ColliderKind::Capsule:
    case ColliderKind::Character: {
        bool character = s.collider->kind() == ColliderKind::Character;
        int axis = character ? 1 : cfg.axis;
        Vec3 sc = character ? Vec3(1) : scale;
        float along = axis == 0 ? std::fabs(sc.x) : axis == 2 ? std::fabs(sc.z) : std::fabs(sc.y);
        float r = std::max(kMinExtent, std::fabs(cfg.radius) * capsuleRadiusScale(sc, axis));
        // Bullet measures a capsule's height between the centres of its caps, so both radii come
        // off: height 2 and radius 0.5 leave 1.
        float cyl = std::max(0.0f, std::fabs(cfg.height) * along - 2 * r);
        if (axis == 0)
            s.shape = std::make_unique<btCapsuleShapeX>(r, cyl);
        else if (axis == 2)
            s.shape = std::make_unique<btCapsuleShapeZ>(r, cyl);
        else
            s.shape = std::make_unique<btCapsuleShape>(r, cyl);
        return true;
    }
    case ColliderKind::Mesh: {
        std::vector<Vec3> tris;
        localTriangles(s, tris);
        if (tris.empty()) return false;
        if (convexOnly) {
            auto hull = std::make_unique<btConvexHullShape>();
            // Passing false puts off the bounds update, so recalcLocalAabb must follow the loop.
            // Corners shared by triangles are added repeatedly, 36 points for a cube, and
            // optimizeConvexHull reduces them to the hull's own.
            for (Vec3 v : tris) hull->addPoint(toBt(v), false);
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            s.shape = std::move(hull);
            return true;
        }
        s.mesh = std::make_unique<btTriangleMesh>();
        for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
            s.mesh->addTriangle(toBt(tris[i]), toBt(tris[i + 1]), toBt(tris[i + 2]), true);
        // The shape keeps this raw pointer, so s.mesh has to live as long as s.shape.
        s.shape = std::make_unique<btBvhTriangleMeshShape>(s.mesh.get(), true);
        return true;
    }
    }
    return false;
}

btTransform colliderWorldTransform(const Collider& c) {
    const Transform& t = c.object().transform();
    Quat rot = t.rotation();
    if (c.kind() == ColliderKind::Character) return toBt(t.position() + rot * c.center, identityQuat());
    // The centre is scaled before it is rotated: position (0, 1, 0), centre (0, 0.5, 0) and scale
    // 2 without rotation give (0, 2, 0).
    return toBt(t.position() + rot * (c.center * t.lossyScale()), rot);
}

void appendWorldTriangles(const ColliderSlot& s, std::vector<Vec3>& out) {
    appendWorldTriangles(*s.collider, s.config, s.scale, out);
}

void appendWorldTriangles(const Collider& c, const ColliderConfig& cfg, Vec3 scale, std::vector<Vec3>& out) {
    // Only the triangles added from here on are moved; earlier ones in out are left alone, so
    // several colliders can share one list.
    std::size_t from = out.size();
    localTriangles(c, cfg, scale, out);
    btTransform t = colliderWorldTransform(c);
    for (std::size_t i = from; i < out.size(); ++i) out[i] = fromBt(t * toBt(out[i]));
}

} // namespace gorvo::physics_detail
