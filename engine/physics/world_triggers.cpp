// The physics module's trigger contacts: which trigger pairs overlap after each step, and the
// enter, stay and leave events their behaviours hear.
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <algorithm>
#include <cmath>

namespace gorvo {

using namespace physics_detail;

namespace {

enum EventKind { kLeave, kEnter, kStay };

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

// The convex pieces of a collision object with their world places, and the child index each
// stands for (-1: the object's own shape). Empty when a piece is not convex (triangles).
bool convexPieces(const btCollisionObject* o,
                  std::vector<std::pair<const btConvexShape*, std::pair<btTransform, int>>>& out) {
    out.clear();
    const btCollisionShape* shape = o->getCollisionShape();
    const btTransform& t = o->getWorldTransform();
    if (shape->isCompound()) {
        auto* c = static_cast<const btCompoundShape*>(shape);
        for (int i = 0; i < c->getNumChildShapes(); ++i) {
            const btCollisionShape* child = c->getChildShape(i);
            if (!child->isConvex()) return false;
            out.push_back({static_cast<const btConvexShape*>(child), {t * c->getChildTransform(i), i}});
        }
        return true;
    }
    if (!shape->isConvex()) return false;
    out.push_back({static_cast<const btConvexShape*>(shape), {t, -1}});
    return true;
}

// The box's half extents as it collides (its margin included), and the nearest point of it.
btVector3 boxHalf(const btConvexShape* s) {
    return static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
}

btVector3 nearestOnBox(const btVector3& half, const btTransform& t, const btVector3& p) {
    btVector3 local = t.invXform(p);
    for (int k = 0; k < 3; ++k) local[k] = std::clamp(local[k], -half[k], half[k]);
    return t(local);
}

// Two boxes overlap unless one of the fifteen axes separates them.
bool boxesOverlap(const btVector3& ha, const btTransform& ta, const btVector3& hb, const btTransform& tb) {
    const btMatrix3x3& A = ta.getBasis();
    const btMatrix3x3& B = tb.getBasis();
    btVector3 d = tb.getOrigin() - ta.getOrigin();
    btVector3 axes[15];
    int n = 0;
    for (int i = 0; i < 3; ++i) axes[n++] = A.getColumn(i);
    for (int i = 0; i < 3; ++i) axes[n++] = B.getColumn(i);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            btVector3 c = A.getColumn(i).cross(B.getColumn(j));
            if (c.length2() > btScalar(1e-10)) axes[n++] = c.normalized();
        }
    for (int k = 0; k < n; ++k) {
        const btVector3& L = axes[k];
        btScalar ra = 0, rb = 0;
        for (int i = 0; i < 3; ++i) {
            ra += ha[i] * std::fabs(A.getColumn(i).dot(L));
            rb += hb[i] * std::fabs(B.getColumn(i).dot(L));
        }
        if (std::fabs(d.dot(L)) >= ra + rb) return false;
    }
    return true;
}

// Whether two convex shapes overlap (touching is not overlapping), as Bullet's contacts would have
// it: two boxes exactly, two spheres exactly, other shapes with their margins round them.
bool convexOverlap(const btConvexShape* a, const btTransform& ta, const btConvexShape* b,
                   const btTransform& tb) {
    int sa = a->getShapeType(), sb = b->getShapeType();
    if (sa == BOX_SHAPE_PROXYTYPE && sb == BOX_SHAPE_PROXYTYPE)
        return boxesOverlap(boxHalf(a), ta, boxHalf(b), tb);
    if (sa == SPHERE_SHAPE_PROXYTYPE && sb == SPHERE_SHAPE_PROXYTYPE) {
        btScalar r = static_cast<const btSphereShape*>(a)->getRadius() +
                     static_cast<const btSphereShape*>(b)->getRadius();
        return (ta.getOrigin() - tb.getOrigin()).length2() < r * r;
    }
    if ((sa == SPHERE_SHAPE_PROXYTYPE && sb == BOX_SHAPE_PROXYTYPE) ||
        (sa == BOX_SHAPE_PROXYTYPE && sb == SPHERE_SHAPE_PROXYTYPE)) {
        bool sphereFirst = sa == SPHERE_SHAPE_PROXYTYPE;
        const btConvexShape* sphere = sphereFirst ? a : b;
        const btConvexShape* box = sphereFirst ? b : a;
        const btTransform& st = sphereFirst ? ta : tb;
        const btTransform& bt = sphereFirst ? tb : ta;
        // Bullet rounds the box's edges by its margin against a sphere.
        auto* bs = static_cast<const btBoxShape*>(box);
        btScalar r = static_cast<const btSphereShape*>(sphere)->getRadius() + bs->getMargin();
        return (nearestOnBox(bs->getHalfExtentsWithoutMargin(), bt, st.getOrigin()) - st.getOrigin())
                   .length2() < r * r;
    }
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Distance(a, ta, b, tb, tb.getOrigin() - ta.getOrigin(), r))
        return r.status == btGjkEpaSolver2::sResults::Penetrating;
    return r.distance < a->getMargin() + b->getMargin();
}

struct TriangleOverlaps : btCollisionWorld::ContactResultCallback {
    std::vector<std::pair<int, int>> children;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int index0,
                             const btCollisionObjectWrapper*, int, int index1) override {
        if (cp.getDistance() < 0) children.emplace_back(index0, index1);
        return 0;
    }
};

} // namespace

// The trigger pairs the broadphase holds, each asked afresh whether its shapes overlap.
void PhysicsWorld::findTriggerOverlaps() {
    std::map<std::uint64_t, Overlap>& now = found_;
    now.clear();
    std::vector<std::pair<const btConvexShape*, std::pair<btTransform, int>>> pa, pb;
    auto add = [&](const btCollisionObject* o0, int c0, const btCollisionObject* o1, int c1) {
        Collider* a = colliderOf(o0, c0);
        Collider* b = colliderOf(o1, c1);
        if (!a || !b || a == b || !a->slot_ || !b->slot_) return;
        std::uint64_t key = pairKey(a->slot_->id, b->slot_->id);
        if (now.count(key)) return;
        if (a->slot_->id > b->slot_->id) std::swap(a, b);
        now.emplace(key, Overlap{refTo(*a), refTo(*b)});
    };
    btBroadphasePairArray& pairs = world_->getPairCache()->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i) {
        auto* o0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        const Entry* e0 = entryOf(o0);
        const Entry* e1 = entryOf(o1);
        if (!e0 || !e1 || !(e0->trigger || e1->trigger)) continue;
        // Two that are not dynamic and did not move since the last step (a shut door's leaf in its
        // own volume) keep what they had.
        if (e0->collider && e1->collider && e0->mobility != Mobility::Dynamic &&
            e1->mobility != Mobility::Dynamic && !e0->collider->moved && !e1->collider->moved) {
            auto it = overlaps_.find(pairKey(e0->collider->id, e1->collider->id));
            if (it != overlaps_.end() && it->second.a && it->second.b) now.emplace(it->first, it->second);
            continue;
        }
        btVector3 lo0, hi0, lo1, hi1;
        o0->getCollisionShape()->getAabb(o0->getWorldTransform(), lo0, hi0);
        o1->getCollisionShape()->getAabb(o1->getWorldTransform(), lo1, hi1);
        if (!TestAabbAgainstAabb2(lo0, hi0, lo1, hi1)) continue;
        if (convexPieces(o0, pa) && convexPieces(o1, pb)) {
            for (auto& [sa, ta] : pa)
                for (auto& [sb, tb] : pb)
                    if (convexOverlap(sa, ta.first, sb, tb.first)) add(o0, ta.second, o1, tb.second);
            continue;
        }
        TriangleOverlaps cb;
        world_->contactPairTest(const_cast<btCollisionObject*>(o0), const_cast<btCollisionObject*>(o1), cb);
        for (auto [c0, c1] : cb.children) add(o0, c0, o1, c1);
    }
}

void PhysicsWorld::triggerPass() {
    std::map<std::uint64_t, Overlap> now;
    now.swap(found_);
    std::vector<Overlap> leaves;
    leaves.swap(pendingLeaves_);
    for (auto& [k, o] : overlaps_)
        if (!now.count(k)) leaves.push_back(o);
    std::vector<Overlap> enters;
    for (auto& [k, o] : now)
        if (!overlaps_.count(k)) enters.push_back(o);
    std::vector<Overlap> stays;
    stays.reserve(now.size());
    for (auto& [k, o] : now) stays.push_back(o);
    overlaps_ = std::move(now);

    // Leaves first, so that a probe passing from one volume into the next ends inside the next.
    for (auto& o : leaves) {
        Collider* a = o.a.get();
        Collider* b = o.b.get();
        if (a && b) deliverPair(kLeave, *a, *b);
    }
    for (int kind : {kEnter, kStay})
        for (auto& o : kind == kEnter ? enters : stays) {
            Collider* a = o.a.get();
            Collider* b = o.b.get();
            if (a && b && a->inWorld() && b->inWorld()) deliverPair(kind, *a, *b);
        }
}

void PhysicsWorld::deliverPair(int kind, Collider& a, Collider& b) {
    deliverSide(kind, a, b);
    if (a.alive() && b.alive()) deliverSide(kind, b, a);
}

// The behaviours of the collider's own object hear of `other`, and those of its body's object when
// the body sits higher up.
void PhysicsWorld::deliverSide(int kind, Collider& self, Collider& other) {
    GameObject* objects[2] = {&self.object(), nullptr};
    if (RigidBody* body = self.body(); body && &body->object() != &self.object())
        objects[1] = &body->object();
    for (GameObject* o : objects) {
        if (!o) continue;
        std::vector<Ref<Behaviour>> targets;
        for (auto& c : o->components())
            if (c->isBehaviour() && c->isActiveAndEnabled())
                targets.push_back(refTo(*static_cast<Behaviour*>(c.get())));
        for (auto& r : targets) {
            Behaviour* b = r.get();
            if (!b || !b->isActiveAndEnabled()) continue;
            if (!other.alive() || !self.alive()) return;
            switch (kind) {
            case kEnter:
                scene_.invoke(b, "onTriggerEnter", [&] { b->onTriggerEnter(other); });
                break;
            case kStay:
                scene_.invoke(b, "onTriggerStay", [&] { b->onTriggerStay(other); });
                break;
            default:
                scene_.invoke(b, "onTriggerLeave", [&] { b->onTriggerLeave(other); });
                break;
            }
        }
    }
}

} // namespace gorvo
