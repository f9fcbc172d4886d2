// The physics module's queries: rays, sweeps and penetrations against the Bullet world, filtered
// by layer, trigger flag and owner before Bullet looks at a shape.
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

using namespace physics_detail;

namespace {

// Cheap tests that run before any shape work. An excludeOwner of 0 excludes nobody, and an object
// without an entry is never wanted.
bool wanted(const PhysicsWorld& w, const QueryRules& rules, const btCollisionObject* o) {
    const Entry* e = entryOf(o);
    if (!e) return false;
    if (rules.excludeOwner && e->owner == rules.excludeOwner) return false;
    if (o == rules.excludeObject) return false;
    if (e->trigger && !rules.hitTriggers) return false;
    if (e->collider) return rules.layers.contains(e->collider->config.layer);
    // A body passes when any of its solids is on a wanted layer. One with layers 2 and 5 (mask 36)
    // passes a query for layer 5 (32), so the ray and sweep collectors check the layer again for
    // the very solid that was hit.
    if (e->body) return (e->body->layers & rules.layers.bits) != 0;
    return false;
}

// For the nearest hit, each new one replaces the last; this is right only because the collectors
// shorten the query after every hit. For all hits, each collider appears once with its smallest
// fraction: 0.6 then 0.2 leaves 0.2.
void keepHit(std::vector<RawHit>& out, const RawHit& h, bool all) {
    if (!all) {
        out.assign(1, h);
        return;
    }
    for (auto& x : out)
        if (x.collider == h.collider) {
            if (h.fraction < x.fraction) x = h;
            return;
        }
    out.push_back(h);
}

// Bullet reports a compound's child with shape part -1 and the child's number in the triangle
// field. For a triangle mesh that field is a real triangle, which must not be taken for a child,
// hence -1.
int childIndex(const btCollisionWorld::LocalShapeInfo* info) {
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}

// Squared distance between the segments [p0, p1] and [q0, q1].
btScalar segmentDistance2(const btVector3& p0, const btVector3& p1, const btVector3& q0,
                          const btVector3& q1) {
    btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
    // With s and t as positions from 0 to 1 along each segment, a and e are the squared lengths; a
    // segment shorter than the tolerance is treated as a point, which avoids dividing by almost
    // zero.
    btScalar a = d1.dot(d1), e = d2.dot(d2), f = d2.dot(r);
    btScalar s = 0, t = 0;
    const btScalar tiny = btScalar(1e-12);
    if (a <= tiny && e <= tiny) return r.length2();
    if (a <= tiny) {
        t = std::clamp(f / e, btScalar(0), btScalar(1));
    } else {
        btScalar c = d1.dot(r);
        if (e <= tiny) {
            s = std::clamp(-c / a, btScalar(0), btScalar(1));
        } else {
            btScalar b = d1.dot(d2), denom = a * e - b * b;
            // A denominator near zero means parallel segments, where many pairs are equally near;
            // s = 0 serves as the start, and t follows from it.
            s = denom > tiny ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0);
            // The best t for this s may lie off the second segment; it is then held at an end and
            // s is solved again. For (0,0,0)-(4,0,0) and (2,3,0)-(2,1,0), s is 0.5 and t is 1.5,
            // so t becomes 1, s stays 0.5 and the squared distance is 1.
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, btScalar(0), btScalar(1));
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, btScalar(0), btScalar(1));
            }
        }
    }
    return ((p0 + d1 * s) - (q0 + d2 * t)).length2();
}

// Whether a ray (radius 0) or a swept sphere from `from` to `to` can have a hit to report on a
// sphere or a capsule: false when it passes clear of it, or when it starts inside it (a query
// ignores what it starts inside). Other shapes, and the cases in between, are left to Bullet:
// the crowd's queries skip their neighbours without a convex cast each.
// A sphere swept from `from` to `to` against a box: false when it passes clear of it, or when it
// starts touching or inside it and moves no nearer (what it touches where it starts is ignored).
bool sweepMayReportOnBox(const btBoxShape& box, const btTransform& t, const btVector3& from,
                         const btVector3& to, btScalar radius, btScalar slack) {
    btVector3 half = box.getHalfExtentsWithMargin();
    // Both ends go into the box's own space, where the box is axis-aligned and centred on the
    // origin.
    btVector3 a = t.invXform(from), b = t.invXform(to);
    btVector3 c = a;
    // Clamping each coordinate gives the box's nearest point to the start; it equals the start
    // when that lies inside.
    for (int k = 0; k < 3; ++k) c[k] = std::clamp(c[k], -half[k], half[k]);
    btVector3 away = a - c;
    btScalar gap = away.length() - radius;
    if (away.length2() == 0) return false;       // its centre starts inside the box
    if (gap < slack) return away.dot(b - a) < 0; // touching where it starts: only coming nearer counts
    for (int k = 0; k < 3; ++k) {
        // Compares the bounds of the whole sweep with the box, axis by axis. With half extent 1,
        // radius 0.5 and x going from 3 to 2, lo is 1.5, beyond 1.01, so it is clear. A diagonal
        // pass near a corner may still get through, which costs only a Bullet test.
        btScalar lo = std::min(a[k], b[k]) - radius, hi = std::max(a[k], b[k]) + radius;
        if (lo > half[k] + slack || hi < -half[k] - slack) return false;
    }
    return true;
}

// A false answer drops the object for good, so it must be given only when no hit could be
// reported; true merely hands the question to Bullet.
bool mayReport(const btCollisionObject* o, const btVector3& from, const btVector3& to, btScalar radius) {
    const btCollisionShape* shape = o->getCollisionShape();
    int type = shape->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE && radius > 0)
        return sweepMayReportOnBox(*static_cast<const btBoxShape*>(shape), o->getWorldTransform(), from, to,
                                   radius, btScalar(0.01));
    // Boxes met by a ray also end here, since the box test above needs a radius.
    if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) return true;
    const btTransform& t = o->getWorldTransform();
    btVector3 q0 = t.getOrigin(), q1 = q0;
    btScalar r;
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        r = static_cast<const btSphereShape*>(shape)->getRadius();
    } else {
        auto* c = static_cast<const btCapsuleShape*>(shape);
        r = c->getRadius();
        // A capsule is treated as its inner segment plus a radius. The half height leaves out the
        // round caps: 1 along y at the origin gives (0, -1, 0) to (0, 1, 0).
        btVector3 axis = t.getBasis().getColumn(c->getUpAxis()) * c->getHalfHeight();
        q0 -= axis;
        q1 += axis;
    }
    // Well clear of Bullet's tolerances either way.
    const btScalar slack = btScalar(0.01);
    btScalar reach = r + radius;
    // With r 0.5 and radius 0.3 the reach is 0.8: a path further than 0.81 away is dropped here,
    // and a start nearer than 0.79 is dropped below.
    if (segmentDistance2(from, to, q0, q1) > (reach + slack) * (reach + slack)) return false;
    // The start is passed as a segment of no length. Without the first condition a negative reach
    // - slack would turn positive when squared and drop objects wrongly.
    if (reach > slack && segmentDistance2(from, from, q0, q1) < (reach - slack) * (reach - slack))
        return false;
    return true;
}

struct RayCollector : btCollisionWorld::RayResultCallback {
    const PhysicsWorld* world;
    QueryRules rules;
    bool all;
    btVector3 from, to;
    std::vector<RawHit>* out;

    // Replaces Bullet's own group and mask test, so the query rules alone decide.
    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        return wanted(*world, rules, o) && mayReport(o, from, to, 0);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        Collider* c = world->colliderOf(r.m_collisionObject, childIndex(r.m_localShapeInfo));
        // Returning the fraction unchanged leaves the query as long as it was, as if this hit had
        // not happened.
        if (!c || !rules.layers.contains(c->layerIndex())) return m_closestHitFraction;
        btVector3 n = normalInWorld
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        btVector3 dir = to - from;
        // Triangles have two faces: the normal always faces where the ray came from.
        if (n.dot(dir) > 0) n = -n;
        RawHit h;
        h.fraction = static_cast<float>(r.m_hitFraction);
        h.point = fromBt(from.lerp(to, r.m_hitFraction));
        h.normal = normalizeOrZero(fromBt(n));
        h.collider = c;
        keepHit(*out, h, all);
        m_collisionObject = r.m_collisionObject;
        // Shortens the ray so that Bullet looks only for nearer hits. When all are wanted the
        // fraction stays as it was, or colliders further along would be lost.
        if (!all) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
};

struct SweepCollector : btCollisionWorld::ConvexResultCallback {
    const PhysicsWorld* world;
    QueryRules rules;
    bool all;
    btVector3 dir;
    std::vector<RawHit>* out;
    // A sphere swept from `from` (a start overlap counts for nothing): the neighbours it cannot
    // hit are passed over. Other shapes sweep against everything.
    bool sphere = false;
    btScalar radius = 0;
    btVector3 from{0, 0, 0}, to{0, 0, 0};

    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (!wanted(*world, rules, o)) return false;
        // The geometric shortcut applies only to spheres flagged by sweepTest; for other shapes
        // from, to and radius are left at zero.
        return !sphere || mayReport(o, from, to, radius);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
        // A sweep that starts touching something reports it at fraction 0.
        if (rules.skipStartOverlap && r.m_hitFraction <= btScalar(1e-6)) return m_closestHitFraction;
        Collider* c = world->colliderOf(r.m_hitCollisionObject, childIndex(r.m_localShapeInfo));
        if (!c || !rules.layers.contains(c->layerIndex())) return m_closestHitFraction;
        btVector3 n = normalInWorld
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) > 0) n = -n;
        RawHit h;
        h.fraction = static_cast<float>(r.m_hitFraction);
        // Despite its name, Bullet gives this point in world space for convex sweeps, so it needs
        // no transform.
        h.point = fromBt(r.m_hitPointLocal);
        h.normal = normalizeOrZero(fromBt(n));
        h.collider = c;
        keepHit(*out, h, all);
        if (!all) m_closestHitFraction = r.m_hitFraction;
        return m_closestHitFraction;
    }
};

struct PenetrationCollector : btCollisionWorld::ContactResultCallback {
    const PhysicsWorld* world;
    QueryRules rules;
    const btCollisionObject* self;
    std::vector<RawHit>* out;

    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        return o != self && wanted(*world, rules, o);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Bullet also reports contacts that are merely close, with a distance of zero or more;
        // only real overlap is kept.
        if (cp.getDistance() >= 0) return 0;
        // Bullet may pass the two objects in either order, so the side is worked out for each
        // contact and the index, normal and point are chosen to match.
        bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = world->colliderOf(other, selfFirst ? index1 : index0);
        if (!c) return 0;
        RawHit h;
        // Here fraction holds the depth in world units, not a share of a path: a distance of -0.05
        // is stored as 0.05.
        h.fraction = static_cast<float>(-cp.getDistance());
        // Bullet's normal points from B towards A. Flipped when self is B, it always points from
        // the other collider towards self, the way out of the overlap.
        h.normal = fromBt(selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        h.point = fromBt(selfFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
        h.collider = c;
        // Unlike keepHit this does not merge, so one collider can appear several times, once per
        // contact point.
        out->push_back(h);
        return 0;
    }
};

} // namespace

// out is not cleared: hits are added when all is set, a nearest hit replaces what was there, and a
// miss leaves it untouched.
void PhysicsWorld::rayTest(Vec3 from, Vec3 to, const QueryRules& rules, bool all, std::vector<RawHit>& out) {
    RayCollector cb;
    cb.world = this;
    cb.rules = rules;
    cb.all = all;
    cb.from = toBt(from);
    cb.to = toBt(to);
    cb.out = &out;
    world_->rayTest(cb.from, cb.to, cb);
}

void PhysicsWorld::sweepTest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                             const QueryRules& rules, bool all, std::vector<RawHit>& out) {
    SweepCollector cb;
    cb.world = this;
    cb.rules = rules;
    cb.all = all;
    cb.dir = to.getOrigin() - from.getOrigin();
    cb.out = &out;
    // Only when start overlaps are to be skipped, because mayReport drops objects the sphere
    // starts inside.
    if (rules.skipStartOverlap && shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        cb.sphere = true;
        cb.radius = static_cast<const btSphereShape&>(shape).getRadius();
        cb.from = from.getOrigin();
        cb.to = to.getOrigin();
    }
    world_->convexSweepTest(&shape, from, to, cb, 0);
}

void PhysicsWorld::penetrations(Collider& c, std::vector<RawHit>& out) {
    ColliderSlot* s = c.slot_;
    // A collider built into a body's shape has no object of its own, so nothing is tested and out
    // stays as it was.
    if (!s || !s->object) return;
    PenetrationCollector cb;
    cb.world = this;
    // Leaves out everything with the same owner, such as other colliders of the same body.
    cb.rules.excludeOwner = s->entry.owner;
    cb.self = s->object.get();
    cb.out = &out;
    world_->contactTest(s->object.get(), cb);
}

// Moves only the Bullet object, not the collider's transform, and updates its bounds so that later
// queries see the new place.
void PhysicsWorld::place(Collider& c, Vec3 centre, Quat rotation) {
    ColliderSlot* s = c.slot_;
    if (!s || !s->object) return;
    s->object->setWorldTransform(toBt(centre, rotation));
    world_->updateSingleAabb(s->object.get());
    s->version = c.object().transform().worldVersion();
    // Tells findTriggerOverlaps to test this collider's pairs again instead of keeping the earlier
    // result.
    s->moved = true;
}

// Null for a missing shape or one that is not convex, such as a triangle mesh. The slot owns the
// shape, so the pointer must not be kept past a rebuild.
const btConvexShape* PhysicsWorld::convexShape(const Collider& c) const {
    const ColliderSlot* s = c.slot_;
    if (!s || !s->shape || !s->shape->isConvex()) return nullptr;
    return static_cast<const btConvexShape*>(s->shape.get());
}

const btCollisionObject* PhysicsWorld::objectOf(const Collider& c) const {
    const ColliderSlot* s = c.slot_;
    if (!s) return nullptr;
    if (s->object) return s->object.get();
    // The body's object stands for a collider only when that is its sole built solid; with several
    // it would stand for the others too, so the answer is null.
    if (s->body && s->body->solidsBuilt.size() == 1 && s->body->solidsBuilt[0] == s) return s->body->rb.get();
    return nullptr;
}

// The owner is the body the collider is part of, else the registered body that carries it, else
// the collider itself. Without a slot the result is 0, which excludeOwner reads as nobody.
std::uint32_t PhysicsWorld::ownerOf(const Collider& c) const {
    const ColliderSlot* s = c.slot_;
    if (!s) return 0;
    if (s->body) return s->body->id;
    if (s->carrier && s->carrier->slot_) return s->carrier->slot_->id;
    return s->id;
}

} // namespace gorvo
