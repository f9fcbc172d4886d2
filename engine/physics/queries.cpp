// Ray and sphere casts, box overlaps, and the scene's gravity.
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

using namespace physics_detail;

namespace {

constexpr float kMaxRange = 10000.0f;

PhysicsWorld* worldOf(const Scene& scene) {
    return scene.module<PhysicsWorld>();
}

QueryRules rulesOf(const PhysicsWorld& w, const QueryFilter& f) {
    QueryRules r;
    r.layers = f.layers;
    r.hitTriggers = f.hitTriggers;
    // objectOf gives null when the ignored collider is one of several solids of a body, and then
    // nothing is excluded. When it is the body's only solid, the body's object is left out.
    if (f.ignore) r.excludeObject = w.objectOf(*f.ignore);
    return r;
}

// The range must be the one prepare() left behind, because fractions are measured along that
// segment: 0.25 of 40 m is 10 m. The hit must name a collider, which is dereferenced here.
RayHit toHit(const RawHit& h, float range) {
    RayHit out;
    out.point = h.point;
    out.normal = h.normal;
    out.distance = h.fraction * range;
    out.collider = h.collider;
    out.object = &h.collider->object();
    out.body = h.collider->body();
    out.owner = &h.collider->owner();
    return out;
}

// A direction of any length; false for a zero one or a range that is not a number.
bool prepare(Vec3& direction, float& range) {
    direction = normalizeOrZero(direction);
    // Written as a negation so that NaN is refused together with zero and negative ranges.
    if (direction == Vec3(0) || !(range > 0)) return false;
    // An infinite range is accepted and becomes 10 km, which keeps the end point of the cast
    // finite.
    range = std::min(range, kMaxRange);
    return true;
}

std::vector<RayHit> cast(Scene& scene, Vec3 origin, float radius, Vec3 direction, float range,
                         const QueryFilter& filter, bool all) {
    std::vector<RayHit> result;
    PhysicsWorld* w = worldOf(scene);
    // prepare() changes direction and range in place, so it has to run before the end point is
    // computed. The radius test also refuses NaN.
    if (!w || !prepare(direction, range) || !(radius >= 0)) return result;
    std::vector<RawHit> hits;
    Vec3 to = origin + direction * range;
    // A sphere cast of radius zero is handled as a ray and follows the ray's rule for where it
    // starts.
    if (radius == 0) {
        w->rayTest(origin, to, rulesOf(*w, filter), all, hits);
    } else {
        btSphereShape sphere(radius);
        QueryRules rules = rulesOf(*w, filter);
        // Only sweeps need this set: it drops the colliders that the sphere already touches at its
        // origin.
        rules.skipStartOverlap = true;
        w->sweepTest(sphere, toBt(origin, identityQuat()), toBt(to, identityQuat()), rules, all, hits);
    }
    // Gives the nearest-first order that the "all" queries promise; a nearest-only cast has at
    // most one hit to sort.
    std::sort(hits.begin(), hits.end(),
              [](const RawHit& a, const RawHit& b) { return a.fraction < b.fraction; });
    for (auto& h : hits) result.push_back(toHit(h, range));
    return result;
}

// The colliders a shape placed in the world touches, each once, with the filter's rules applied
// to each collider (a body's solids one by one).
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld* world;
    const QueryFilter* filter;
    const btCollisionObject* self;
    std::vector<Collider*>* out;

    // Replaces Bullet's group and mask test, so only the probe itself is refused here. Layers wait
    // until the single collider is known, because the solids of one body may be on different
    // layers.
    bool needsCollision(btBroadphaseProxy* p) const override {
        return static_cast<const btCollisionObject*>(p->m_clientObject) != self;
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports points that are close but still apart. A positive distance is such a
        // gap; zero, just touching, counts as an overlap.
        if (cp.getDistance() > 0) return 0;
        // The probe can be on either side of the pair, and the child index has to come from the
        // other side: it tells colliderOf which solid of a body was touched.
        bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = world->colliderOf(other, selfFirst ? index1 : index0);
        // The ignored collider is compared one by one, so other solids of the same body are still
        // found.
        if (!c || c == filter->ignore || !filter->layers.contains(c->layerIndex())) return 0;
        if (c->isTrigger && !filter->hitTriggers) return 0;
        // One pair can yield several contact points, and each of them calls this method.
        if (std::find(out->begin(), out->end(), c) == out->end()) out->push_back(c);
        return 0;
    }
};

} // namespace

std::optional<RayHit> raycast(Scene& scene, Vec3 origin, Vec3 direction, float range,
                              const QueryFilter& filter) {
    auto hits = cast(scene, origin, 0, direction, range, filter, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RayHit> raycastAll(Scene& scene, Vec3 origin, Vec3 direction, float range,
                               const QueryFilter& filter) {
    return cast(scene, origin, 0, direction, range, filter, true);
}

std::optional<RayHit> sphereCast(Scene& scene, Vec3 origin, float radius, Vec3 direction, float range,
                                 const QueryFilter& filter) {
    auto hits = cast(scene, origin, radius, direction, range, filter, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RayHit> sphereCastAll(Scene& scene, Vec3 origin, float radius, Vec3 direction, float range,
                                  const QueryFilter& filter) {
    return cast(scene, origin, radius, direction, range, filter, true);
}

std::vector<Collider*> overlapBox(const Scene& scene, Vec3 centre, Vec3 halfExtents, Quat rotation,
                                  const QueryFilter& filter) {
    std::vector<Collider*> result;
    PhysicsWorld* w = worldOf(scene);
    bool usable = std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z);
    // Zero extents pass, but negative, infinite and NaN ones give an empty result.
    for (int k = 0; k < 3; ++k) usable = usable && halfExtents[k] >= 0 && std::isfinite(halfExtents[k]);
    if (!w || !usable) return result;
    // The margin set below is a fifth of the smallest half extent, up to 0.04: for 1 × 0.05 × 1 it
    // is 0.01.
    btBoxShape box(toBt(halfExtents));
    // As a box collider's: the margin inside the box, so a thin one keeps its thickness.
    box.setMargin(std::min(0.04f, 0.2f * std::min({halfExtents.x, halfExtents.y, halfExtents.z})));
    // The probe is never added to the world. It, the shape and the collector can live on the stack
    // because contactTest finishes its work before returning.
    btCollisionObject probe;
    probe.setCollisionShape(&box);
    probe.setWorldTransform(toBt(centre, rotation));
    OverlapCollector cb;
    cb.world = w;
    cb.filter = &filter;
    cb.self = &probe;
    cb.out = &result;
    w->bulletWorld().contactTest(&probe, cb);
    return result;
}

Vec3 gravity(const Scene& scene) {
    PhysicsWorld* w = worldOf(scene);
    // Without a physics module the answer is the same value that a PhysicsWorld starts with.
    return w ? w->gravity() : Vec3(0, -9.81f, 0);
}

void setGravity(Scene& scene, Vec3 g) {
    if (PhysicsWorld* w = worldOf(scene)) w->setGravity(g);
}

} // namespace gorvo
