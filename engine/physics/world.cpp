// The physics module: keeps the Bullet world in step with the scene's objects, steps it, writes
// the bodies back and reports trigger contacts.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shapes.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <algorithm>
#include <cmath>

namespace gorvo {

using namespace physics_detail;

namespace {

enum EventKind { kLeave, kEnter, kStay };

bool finite(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

void reportUnusable(const Collider& c) {
    logOnce("physics-unusable|" + c.object().path(), LogLevel::Warning,
            c.className() + " on " + c.object().path() +
                " is left out: it has a size, a centre or a place that is not a number, or a mesh without "
                "triangles");
}

void reportNegative(const Collider& c, const ColliderConfig& cfg) {
    if (cfg.size.x < 0 || cfg.size.y < 0 || cfg.size.z < 0 || cfg.radius < 0 || cfg.height < 0)
        logOnce("physics-negative|" + c.object().path(), LogLevel::Warning,
                c.className() + " on " + c.object().path() + " has a negative size; it counts as positive");
}

const Entry* entryOf(const btCollisionObject* o) {
    return o ? static_cast<const Entry*>(o->getUserPointer()) : nullptr;
}

// Which pairs Bullet looks at. Solids meet only when one of them is a dynamic body (everything
// else either does not move or is moved by sweeps). A trigger volume meets anything that is not
// static like itself, and not on a layer it excludes.
bool pairWanted(const Entry& a, const Entry& b) {
    if (a.owner == b.owner) return false;
    if ((a.exclude & b.layers) || (b.exclude & a.layers)) return false;
    if (a.trigger || b.trigger) return !(a.mobility == Mobility::Static && b.mobility == Mobility::Static);
    return a.mobility == Mobility::Dynamic || b.mobility == Mobility::Dynamic;
}

// Bullet looks at every pair with an awake side each step; a pair of colliders that are not
// dynamic and did not move since the last step has nothing new to find, and keeps its contacts.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    PhysicsWorld* world = nullptr;
    // The trigger pairs are asked in the same place of the step as the solid ones.
    void dispatchAllCollisionPairs(btOverlappingPairCache* pairs, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override {
        btCollisionDispatcher::dispatchAllCollisionPairs(pairs, info, dispatcher);
        if (world) world->findTriggerOverlaps();
    }
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!btCollisionDispatcher::needsCollision(a, b)) return false;
        const Entry* ea = entryOf(a);
        const Entry* eb = entryOf(b);
        // Trigger volumes are asked whether they overlap in the trigger pass: no contact points.
        if (ea && eb && (ea->trigger || eb->trigger)) return false;
        if (!ea || !eb || !ea->collider || !eb->collider) return true;
        if (ea->mobility == Mobility::Dynamic || eb->mobility == Mobility::Dynamic) return true;
        return ea->collider->moved || eb->collider->moved;
    }
};

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Entry* a = entryOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Entry* b = entryOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        return pairWanted(*a, *b);
    }
};

// Drag takes drag × dt of the velocity each step; Bullet's damping keeps (1 - d)^dt of it.
btScalar dampingFor(float drag, double dt) {
    if (!(drag > 0) || dt <= 0) return 0;
    double keep = std::max(0.0, 1.0 - drag * dt);
    return static_cast<btScalar>(std::clamp(1.0 - std::pow(keep, 1.0 / dt), 0.0, 1.0));
}

std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<std::uint64_t>(a) << 32) | b;
}

std::uint64_t relativeVersion(const Collider& c, const GameObject& bodyObject) {
    return c.object().transform().worldVersion() - bodyObject.transform().worldVersion();
}

// The nearest live body or character capsule on the collider's object or above it decides what
// moves the collider.
void resolveOwner(Collider& c, RigidBody*& body, CharacterCapsule*& carrier) {
    body = nullptr;
    carrier = nullptr;
    if (c.kind() == ColliderKind::Character) {
        carrier = static_cast<CharacterCapsule*>(&c);
        return;
    }
    for (GameObject* o = &c.object(); o; o = o->transform().parent()) {
        for (auto& comp : o->components()) {
            if (!comp->alive()) continue;
            if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->inWorld()) {
                body = rb;
                return;
            }
            if (auto* cc = dynamic_cast<CharacterCapsule*>(comp.get()); cc && cc->inWorld()) {
                carrier = cc;
                return;
            }
        }
    }
}

bool wanted(const PhysicsWorld& w, const QueryRules& rules, const btCollisionObject* o) {
    const Entry* e = entryOf(o);
    if (!e) return false;
    if (rules.excludeOwner && e->owner == rules.excludeOwner) return false;
    if (o == rules.excludeObject) return false;
    if (e->trigger && !rules.hitTriggers) return false;
    if (e->collider) return rules.layers.contains(e->collider->config.layer);
    if (e->body) return (e->body->layers & rules.layers.bits) != 0;
    return false;
}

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

int childIndex(const btCollisionWorld::LocalShapeInfo* info) {
    return info && info->m_shapePart == -1 ? info->m_triangleIndex : -1;
}

// Squared distance between the segments [p0, p1] and [q0, q1].
btScalar segmentDistance2(const btVector3& p0, const btVector3& p1, const btVector3& q0,
                          const btVector3& q1) {
    btVector3 d1 = p1 - p0, d2 = q1 - q0, r = p0 - q0;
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
            s = denom > tiny ? std::clamp((b * f - c * e) / denom, btScalar(0), btScalar(1)) : btScalar(0);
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
    btVector3 a = t.invXform(from), b = t.invXform(to);
    btVector3 c = a;
    for (int k = 0; k < 3; ++k) c[k] = std::clamp(c[k], -half[k], half[k]);
    btVector3 away = a - c;
    btScalar gap = away.length() - radius;
    if (away.length2() == 0) return false;       // its centre starts inside the box
    if (gap < slack) return away.dot(b - a) < 0; // touching where it starts: only coming nearer counts
    for (int k = 0; k < 3; ++k) {
        btScalar lo = std::min(a[k], b[k]) - radius, hi = std::max(a[k], b[k]) + radius;
        if (lo > half[k] + slack || hi < -half[k] - slack) return false;
    }
    return true;
}

bool mayReport(const btCollisionObject* o, const btVector3& from, const btVector3& to, btScalar radius) {
    const btCollisionShape* shape = o->getCollisionShape();
    int type = shape->getShapeType();
    if (type == BOX_SHAPE_PROXYTYPE && radius > 0)
        return sweepMayReportOnBox(*static_cast<const btBoxShape*>(shape), o->getWorldTransform(), from, to,
                                   radius, btScalar(0.01));
    if (type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) return true;
    const btTransform& t = o->getWorldTransform();
    btVector3 q0 = t.getOrigin(), q1 = q0;
    btScalar r;
    if (type == SPHERE_SHAPE_PROXYTYPE) {
        r = static_cast<const btSphereShape*>(shape)->getRadius();
    } else {
        auto* c = static_cast<const btCapsuleShape*>(shape);
        r = c->getRadius();
        btVector3 axis = t.getBasis().getColumn(c->getUpAxis()) * c->getHalfHeight();
        q0 -= axis;
        q1 += axis;
    }
    // Well clear of Bullet's tolerances either way.
    const btScalar slack = btScalar(0.01);
    btScalar reach = r + radius;
    if (segmentDistance2(from, to, q0, q1) > (reach + slack) * (reach + slack)) return false;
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

    bool needsCollision(btBroadphaseProxy* p) const override {
        auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        return wanted(*world, rules, o) && mayReport(o, from, to, 0);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        Collider* c = world->colliderOf(r.m_collisionObject, childIndex(r.m_localShapeInfo));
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
        if (cp.getDistance() >= 0) return 0;
        bool selfFirst = w0->getCollisionObject() == self;
        const btCollisionObject* other = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = world->colliderOf(other, selfFirst ? index1 : index0);
        if (!c) return 0;
        RawHit h;
        h.fraction = static_cast<float>(-cp.getDistance());
        h.normal = fromBt(selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB);
        h.point = fromBt(selfFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
        h.collider = c;
        out->push_back(h);
        return 0;
    }
};

} // namespace

// ---------------------------------------------------------------- the world

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
    // Bullet's default pools (4096 contact manifolds and algorithms) cost megabytes per scene;
    // our scenes need far fewer, and the pools fall back to the heap when they run out.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    auto dispatcher = std::make_unique<Dispatcher>(config_.get());
    dispatcher->world = this;
    dispatcher_ = std::move(dispatcher);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    filter_ = std::make_unique<PairFilter>();
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Static colliders keep their bounds until they move; only moving things are refreshed.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(toBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() {
    for (auto& b : bodies_) {
        if (b->added) world_->removeRigidBody(b->rb.get());
        if (b->body) b->body->slot_ = nullptr;
    }
    for (auto& c : colliders_) {
        if (c->object) world_->removeCollisionObject(c->object.get());
        if (c->collider) c->collider->slot_ = nullptr;
    }
}

void PhysicsWorld::readSettings() {
    if (settingsRead_) return;
    settingsRead_ = true;
    const nlohmann::json& s = scene_.settings();
    if (s.is_object() && s.contains("gravity")) {
        const nlohmann::json& g = s["gravity"];
        if (g.is_array() && g.size() == 3 && g[0].is_number() && g[1].is_number() && g[2].is_number())
            gravity_ = {g[0].get<float>(), g[1].get<float>(), g[2].get<float>()};
        else
            logWarning(
                "scene " + scene_.name() +
                ": settings \"gravity\" must be [x, y, z] in metres per second squared; using [0, -9.81, 0]");
    }
    setGravity(gravity_);
}

Vec3 PhysicsWorld::gravity() {
    readSettings();
    return gravity_;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(toBt(g));
    for (auto& b : bodies_)
        if (b->rb && b->body->useGravity) {
            b->rb->setGravity(toBt(g));
            b->rb->activate();
        }
}

void PhysicsWorld::afterLoad() {
    readSettings();
    sync();
    loaded_ = true;
}

void PhysicsWorld::input(Input&) {
    sync();
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::addCollider(Collider& c) {
    if (c.slot_) return;
    readSettings();
    auto s = std::make_unique<ColliderSlot>();
    ColliderSlot& slot = *s;
    slot.collider = &c;
    slot.ref = refTo(c);
    slot.id = ++nextId_;
    slot.index = colliders_.size();
    c.slot_ = &slot;
    colliders_.push_back(std::move(s));
    // Only what the scene was laid out with counts as static; a copy made later moves.
    if (!c.everInWorld_ && loaded_) c.moving_ = true;
    // Moved while it was out of the world (its object hidden, or the collider off): it has
    // moved since the scene loaded, as much as if it had moved in view.
    if (c.everInWorld_ && loaded_ && c.object().transform().worldVersion() != c.leftAt_) c.moving_ = true;
    c.everInWorld_ = true;
    readConfig(c, slot.config);
    placeSlot(slot);
    // Colliders below a capsule now move with it.
    if (c.kind() == ColliderKind::Character) rehomeBelow(c.object());
}

void PhysicsWorld::removeCollider(Collider& c) {
    ColliderSlot* s = c.slot_;
    if (!s) return;
    // Where it was when last placed: a move made since (in the frame it is hidden in, before a
    // step saw it) counts as a move too.
    c.leftAt_ = s->object && !s->body ? s->version : c.object().transform().worldVersion();
    // Overlaps in progress end with a leave at the next step.
    for (auto it = overlaps_.begin(); it != overlaps_.end();) {
        if ((it->first >> 32) == s->id || (it->first & 0xffffffffu) == s->id) {
            pendingLeaves_.push_back(it->second);
            it = overlaps_.erase(it);
        } else {
            ++it;
        }
    }
    unplaceSlot(*s);
    c.slot_ = nullptr;
    std::size_t i = s->index;
    if (i + 1 != colliders_.size()) {
        std::swap(colliders_[i], colliders_.back());
        colliders_[i]->index = i;
    }
    colliders_.pop_back();
    if (c.kind() == ColliderKind::Character && c.alive()) rehomeBelow(c.object());
}

void PhysicsWorld::placeSlot(ColliderSlot& s) {
    Collider& c = *s.collider;
    RigidBody* body = nullptr;
    CharacterCapsule* carrier = nullptr;
    resolveOwner(c, body, carrier);
    s.body = body ? body->slot_ : nullptr;
    s.carrier = carrier;
    s.parentSeen = c.object().transform().parent();
    s.scale = c.object().transform().lossyScale();
    reportNegative(c, s.config);
    if (s.body && !s.config.trigger) {
        s.body->solids.push_back(&s);
        rebuildBody(*s.body);
        return;
    }
    if (s.body) s.body->triggers.push_back(&s);
    makeStandalone(s);
}

void PhysicsWorld::makeStandalone(ColliderSlot& s) {
    Collider& c = *s.collider;
    btTransform placed = colliderWorldTransform(c);
    if (!buildShape(s, false) || !finite(placed)) {
        reportUnusable(c);
        return;
    }
    Entry& e = s.entry;
    e = Entry{};
    e.collider = &s;
    e.trigger = s.config.trigger;
    e.layers = 1u << s.config.layer;
    e.exclude = e.trigger ? s.config.exclude : 0;
    if (s.body) {
        e.mobility = s.body->kinematic ? Mobility::Kinematic : Mobility::Dynamic;
        e.owner = s.body->id;
    } else if (s.carrier) {
        e.mobility = Mobility::Kinematic;
        e.owner = s.carrier->slot_->id;
    } else {
        e.mobility = c.moving_ ? Mobility::Kinematic : Mobility::Static;
        e.owner = s.id;
    }
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(s.shape.get());
    int flags = e.mobility == Mobility::Static ? btCollisionObject::CF_STATIC_OBJECT
                                               : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    o->setWorldTransform(placed);
    o->setUserPointer(&e);
    o->setActivationState(e.mobility == Mobility::Static ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    world_->addCollisionObject(o.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.version = c.object().transform().worldVersion();
    s.moved = true;
    s.object = std::move(o);
    if (isLoneSolid(s)) ++loneSolidChanges_;
}

void PhysicsWorld::unplaceSlot(ColliderSlot& s, bool rebuildOwner) {
    if (s.object) {
        if (isLoneSolid(s)) ++loneSolidChanges_;
        world_->removeCollisionObject(s.object.get());
        s.object.reset();
    }
    if (BodySlot* b = s.body) {
        auto drop = [&](std::vector<ColliderSlot*>& v) {
            auto it = std::find(v.begin(), v.end(), &s);
            if (it == v.end()) return false;
            v.erase(it);
            return true;
        };
        drop(b->triggers);
        // The body lets go of the shape before it is freed.
        if (drop(b->solids) && rebuildOwner) rebuildBody(*b);
    }
    s.shape.reset();
    s.mesh.reset();
    s.body = nullptr;
    s.carrier = nullptr;
    s.child = -1;
}

void PhysicsWorld::replaceSlot(ColliderSlot& s) {
    readConfig(*s.collider, s.config);
    unplaceSlot(s);
    placeSlot(s);
}

void PhysicsWorld::rehomeBelow(GameObject& root) {
    for (Collider* c : root.getInChildren<Collider>(true))
        if (c->slot_) replaceSlot(*c->slot_);
}

void PhysicsWorld::refresh(Collider& c) {
    if (c.slot_ && !sameConfig(c, c.slot_->config)) replaceSlot(*c.slot_);
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::addBody(RigidBody& b) {
    if (b.slot_) return;
    readSettings();
    auto s = std::make_unique<BodySlot>();
    BodySlot& slot = *s;
    slot.body = &b;
    slot.id = ++nextId_;
    slot.index = bodies_.size();
    b.slot_ = &slot;
    bodies_.push_back(std::move(s));
    rehomeBelow(b.object());
    if (!slot.rb) rebuildBody(slot);
}

void PhysicsWorld::removeBody(RigidBody& b) {
    BodySlot* s = b.slot_;
    if (!s) return;
    if (s->added) world_->removeRigidBody(s->rb.get());
    s->added = false;
    b.slot_ = nullptr;
    std::vector<ColliderSlot*> members = s->solids;
    members.insert(members.end(), s->triggers.begin(), s->triggers.end());
    for (ColliderSlot* m : members) unplaceSlot(*m, false);
    // They stay in the world: static now, or moved by a body further up.
    for (ColliderSlot* m : members) placeSlot(*m);
    std::size_t i = s->index;
    if (i + 1 != bodies_.size()) {
        std::swap(bodies_[i], bodies_.back());
        bodies_[i]->index = i;
    }
    bodies_.pop_back();
}

void PhysicsWorld::rebuildBody(BodySlot& s) {
    RigidBody& b = *s.body;
    Transform& t = b.object().transform();
    if (s.added) {
        world_->removeRigidBody(s.rb.get());
        s.added = false;
    }
    bool dynamic = !b.isKinematic;
    bool released = s.rb && s.kinematic && dynamic;
    Vec3 pos = t.position();
    Quat rot = t.rotation();
    s.scale = t.lossyScale();
    s.layers = 0;
    s.mass = b.mass;
    s.kinematic = b.isKinematic;

    std::vector<ColliderSlot*> built;
    for (ColliderSlot* solid : s.solids) {
        readConfig(*solid->collider, solid->config);
        solid->scale = solid->collider->object().transform().lossyScale();
        solid->parentSeen = solid->collider->object().transform().parent();
        solid->child = -1;
        solid->version = relativeVersion(*solid->collider, b.object());
        solid->entry = Entry{};
        if (!buildShape(*solid, dynamic) || !finite(colliderWorldTransform(*solid->collider))) {
            reportUnusable(*solid->collider);
            continue;
        }
        solid->child = static_cast<int>(built.size());
        built.push_back(solid);
        s.layers |= 1u << solid->config.layer;
    }
    // A lone collider on the body's own object is the body's shape, centred where the collider is.
    btCollisionShape* shape = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    if (built.size() == 1 && &built[0]->collider->object() == &b.object()) {
        shape = built[0]->shape.get();
        s.comOffset = built[0]->config.center * s.scale;
    } else if (built.empty()) {
        if (!s.empty) s.empty = std::make_unique<btEmptyShape>();
        shape = s.empty.get();
        s.comOffset = Vec3(0);
    } else {
        compound = std::make_unique<btCompoundShape>(true, static_cast<int>(built.size()));
        Quat inv = glm::inverse(rot);
        for (ColliderSlot* solid : built) {
            btTransform w = colliderWorldTransform(*solid->collider);
            Vec3 p = inv * (fromBt(w.getOrigin()) - pos);
            Quat q = inv * fromBt(w.getRotation());
            compound->addChildShape(toBt(p, q), solid->shape.get());
        }
        shape = compound.get();
        s.comOffset = Vec3(0);
    }
    s.solidsBuilt = built;

    float mass = b.mass;
    if (dynamic && !(mass > 0)) {
        logOnce("physics-mass|" + b.object().path(), LogLevel::Warning,
                "RigidBody on " + b.object().path() + ": mass must be above 0; using 0.001 kg");
        mass = 0.001f;
    }
    btVector3 inertia(0, 0, 0);
    if (dynamic && !built.empty()) shape->calculateLocalInertia(mass, inertia);
    if (!s.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass : 0, nullptr, shape, inertia);
        s.rb = std::make_unique<btRigidBody>(info);
    } else {
        s.rb->setCollisionShape(shape);
    }
    s.compound = std::move(compound);
    s.rb->setMassProps(dynamic ? mass : 0, inertia);
    int flags = s.rb->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    s.rb->setCollisionFlags(flags);
    s.rb->updateInertiaTensor();
    btTransform bt = toBt(pos + rot * s.comOffset, rot);
    if (!finite(bt)) {
        logOnce("physics-body-place|" + b.object().path(), LogLevel::Warning,
                "RigidBody on " + b.object().path() + ": its place is not a number; it starts at the origin");
        bt = btTransform::getIdentity();
    }
    s.rb->setWorldTransform(bt);
    s.rb->setInterpolationWorldTransform(bt);
    if (released) {
        // What it moved with while kinematic was its object's motion, not a velocity of its own.
        s.rb->setLinearVelocity(btVector3(0, 0, 0));
        s.rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (dynamic) {
        s.rb->forceActivationState(ACTIVE_TAG);
        s.rb->setDeactivationTime(0);
        // Small fast things (projectiles) are swept so that they do not pass through walls.
        btVector3 lo, hi;
        shape->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = (hi - lo) * 0.5f;
        btScalar smallest = std::min({ext.x(), ext.y(), ext.z()});
        if (!built.empty() && smallest > 0) {
            s.rb->setCcdMotionThreshold(smallest);
            s.rb->setCcdSweptSphereRadius(smallest * 0.8f);
        }
    } else {
        s.rb->forceActivationState(DISABLE_DEACTIVATION);
        s.rb->setCcdMotionThreshold(0);
        s.rb->setLinearVelocity(btVector3(0, 0, 0));
        s.rb->setAngularVelocity(btVector3(0, 0, 0));
    }
    s.entry = Entry{};
    s.entry.mobility = dynamic ? Mobility::Dynamic : Mobility::Kinematic;
    s.entry.owner = s.id;
    s.entry.layers = s.layers;
    s.entry.body = &s;
    s.rb->setUserPointer(&s.entry);
    world_->addRigidBody(s.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.added = true;
    s.wasActive = true;
    applyBodyConfig(s);
    s.version = t.worldVersion();

    // Triggers carried by the body take on its way of moving.
    std::vector<ColliderSlot*> triggers = s.triggers;
    for (ColliderSlot* trig : triggers)
        if (trig->object && trig->entry.mobility != s.entry.mobility) replaceSlot(*trig);
}

void PhysicsWorld::applyBodyConfig(BodySlot& s) {
    RigidBody& b = *s.body;
    btRigidBody& rb = *s.rb;
    rb.setDamping(dampingFor(b.drag, stepDt_), dampingFor(b.angularDrag, stepDt_));
    rb.setAngularFactor(
        btVector3(b.freezeRotationX ? 0 : 1, b.freezeRotationY ? 0 : 1, b.freezeRotationZ ? 0 : 1));
    if (b.freezeRotationX || b.freezeRotationY || b.freezeRotationZ)
        rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
    if (b.useGravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(toBt(gravity_));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    s.drag = b.drag;
    s.angularDrag = b.angularDrag;
    s.useGravity = b.useGravity;
    s.freeze[0] = b.freezeRotationX;
    s.freeze[1] = b.freezeRotationY;
    s.freeze[2] = b.freezeRotationZ;
    s.dampingDt = stepDt_;
}

bool PhysicsWorld::syncBody(BodySlot& s) {
    RigidBody& b = *s.body;
    if (b.isKinematic != s.kinematic || b.mass != s.mass) {
        rebuildBody(s);
        return true;
    }
    if (b.drag != s.drag || b.angularDrag != s.angularDrag || b.useGravity != s.useGravity ||
        b.freezeRotationX != s.freeze[0] || b.freezeRotationY != s.freeze[1] ||
        b.freezeRotationZ != s.freeze[2] || s.dampingDt != stepDt_)
        applyBodyConfig(s);
    for (ColliderSlot* solid : s.solids) {
        Collider& c = *solid->collider;
        if (c.isTrigger || c.object().transform().parent() != solid->parentSeen) {
            // It becomes a volume carried by the body, or it was put under another object.
            replaceSlot(*solid);
            return true;
        }
        if (!sameConfig(c, solid->config) || relativeVersion(c, b.object()) != solid->version) {
            rebuildBody(s);
            return true;
        }
    }
    return false;
}

btRigidBody* PhysicsWorld::rigid(RigidBody& b) {
    BodySlot* s = b.slot_;
    if (!s) return nullptr;
    syncBody(*s);
    return s->rb.get();
}

void PhysicsWorld::syncBodies() {
    for (std::size_t i = 0; i < bodies_.size(); ++i) {
        BodySlot& s = *bodies_[i];
        if (syncBody(s)) continue;
        Transform& t = s.body->object().transform();
        std::uint64_t v = t.worldVersion();
        if (v == s.version) continue;
        if (t.lossyScale() != s.scale) {
            rebuildBody(s);
            continue;
        }
        // Moved by code: the body goes there (a kinematic body works out its velocity from it).
        Quat rot = t.rotation();
        btTransform bt = toBt(t.position() + rot * s.comOffset, rot);
        s.version = v;
        if (!finite(bt)) {
            logOnce("physics-body-place|" + s.body->object().path(), LogLevel::Warning,
                    "RigidBody on " + s.body->object().path() +
                        " was moved to a place that is not a number; it stays");
            continue;
        }
        s.rb->setWorldTransform(bt);
        if (!s.kinematic) {
            s.rb->setInterpolationWorldTransform(bt);
            s.rb->activate(true);
        }
        world_->updateSingleAabb(s.rb.get());
    }
}

void PhysicsWorld::syncColliders() {
    for (std::size_t i = 0; i < colliders_.size(); ++i) {
        ColliderSlot& s = *colliders_[i];
        Collider& c = *s.collider;
        if (s.body && !s.config.trigger) continue; // a solid of a body: with its body
        Transform& t = c.object().transform();
        if (!sameConfig(c, s.config) || t.parent() != s.parentSeen) {
            replaceSlot(s);
            continue;
        }
        if (!s.object) continue;
        std::uint64_t v = t.worldVersion();
        if (v == s.version) continue;
        if (c.kind() != ColliderKind::Character && t.lossyScale() != s.scale) {
            replaceSlot(s);
            continue;
        }
        if (s.entry.mobility == Mobility::Static && loaded_) {
            c.moving_ = true;
            replaceSlot(s);
            continue;
        }
        s.version = v;
        btTransform placed = colliderWorldTransform(c);
        if (!finite(placed)) {
            reportUnusable(c);
            continue;
        }
        s.object->setWorldTransform(placed);
        world_->updateSingleAabb(s.object.get());
        s.moved = true;
        if (isLoneSolid(s)) ++loneSolidChanges_;
    }
}

void PhysicsWorld::sync() {
    readSettings();
    syncBodies();
    syncColliders();
}

// ---------------------------------------------------------------- constant forces

void PhysicsWorld::addForce(ConstantForce& f) {
    if (std::find(forces_.begin(), forces_.end(), &f) == forces_.end()) forces_.push_back(&f);
}

void PhysicsWorld::removeForce(ConstantForce& f) {
    forces_.erase(std::remove(forces_.begin(), forces_.end(), &f), forces_.end());
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::physicsStep(double dt) {
    if (dt <= 0) return;
    stepDt_ = dt;
    sync();
    for (ConstantForce* f : forces_) {
        RigidBody* b = f->object().get<RigidBody>();
        btRigidBody* rb = b ? rigid(*b) : nullptr;
        if (!rb || b->isKinematic) continue;
        if (f->force == Vec3(0) && f->torque == Vec3(0)) continue;
        rb->applyCentralForce(toBt(f->force));
        rb->applyTorque(toBt(f->torque));
        rb->activate();
    }
    world_->stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
    for (auto& c : colliders_) c->moved = false;
    writeBack();
    triggerPass();
}

void PhysicsWorld::writeBack() {
    for (auto& up : bodies_) {
        BodySlot& s = *up;
        if (!s.added || s.kinematic) continue;
        bool active = s.rb->isActive();
        // A body that fell asleep in this step still hands over where it came to rest.
        if (!active && !s.wasActive) continue;
        s.wasActive = active;
        const btTransform& bt = s.rb->getWorldTransform();
        Quat rot = fromBt(bt.getRotation());
        Transform& t = s.body->object().transform();
        t.setPositionAndRotation(fromBt(bt.getOrigin()) - rot * s.comOffset, rot);
        s.version = t.worldVersion();
    }
}

Collider* PhysicsWorld::colliderOf(const btCollisionObject* o, int child) const {
    const Entry* e = entryOf(o);
    if (!e) return nullptr;
    if (e->collider) return e->collider->collider;
    if (!e->body) return nullptr;
    const auto& built = e->body->solidsBuilt;
    if (built.empty()) return nullptr;
    if (child >= 0 && static_cast<std::size_t>(child) < built.size())
        return built[static_cast<std::size_t>(child)]->collider;
    return built[0]->collider;
}

namespace {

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

// ---------------------------------------------------------------- queries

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
    if (!s || !s->object) return;
    PenetrationCollector cb;
    cb.world = this;
    cb.rules.excludeOwner = s->entry.owner;
    cb.self = s->object.get();
    cb.out = &out;
    world_->contactTest(s->object.get(), cb);
}

void PhysicsWorld::place(Collider& c, Vec3 centre, Quat rotation) {
    ColliderSlot* s = c.slot_;
    if (!s || !s->object) return;
    s->object->setWorldTransform(toBt(centre, rotation));
    world_->updateSingleAabb(s->object.get());
    s->version = c.object().transform().worldVersion();
    s->moved = true;
}

const btConvexShape* PhysicsWorld::convexShape(const Collider& c) const {
    const ColliderSlot* s = c.slot_;
    if (!s || !s->shape || !s->shape->isConvex()) return nullptr;
    return static_cast<const btConvexShape*>(s->shape.get());
}

const btCollisionObject* PhysicsWorld::objectOf(const Collider& c) const {
    const ColliderSlot* s = c.slot_;
    if (!s) return nullptr;
    if (s->object) return s->object.get();
    if (s->body && s->body->solidsBuilt.size() == 1 && s->body->solidsBuilt[0] == s) return s->body->rb.get();
    return nullptr;
}

std::uint32_t PhysicsWorld::ownerOf(const Collider& c) const {
    const ColliderSlot* s = c.slot_;
    if (!s) return 0;
    if (s->body) return s->body->id;
    if (s->carrier && s->carrier->slot_) return s->carrier->slot_->id;
    return s->id;
}

namespace {
[[maybe_unused]] const bool kRegistered =
    registerSceneModule({"physics", 200, [](Scene& s) -> std::unique_ptr<SceneModule> {
                             return std::make_unique<PhysicsWorld>(s);
                         }});
} // namespace

} // namespace gorvo
