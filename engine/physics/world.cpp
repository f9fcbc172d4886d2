// The physics module: keeps the Bullet world in step with the scene's objects, steps it, writes
// the bodies back and reports trigger contacts. Bodies, trigger contacts and queries have files of
// their own (world_bodies.cpp, world_triggers.cpp, world_queries.cpp).
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

using namespace physics_detail;

namespace physics_detail {

bool finiteTransform(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}

// The key holds the object's path and not the collider's class, so two unusable colliders on one
// object share a key.
void reportUnusable(const Collider& c) {
    logOnce("physics-unusable|" + c.object().path(), LogLevel::Warning,
            c.className() + " on " + c.object().path() +
                " is left out: it has a size, a centre or a place that is not a number, or a mesh without "
                "triangles");
}

} // namespace physics_detail

namespace {

// Nothing in the configuration is changed here, and zero sizes pass without a word.
void reportNegative(const Collider& c, const ColliderConfig& cfg) {
    if (cfg.size.x < 0 || cfg.size.y < 0 || cfg.size.z < 0 || cfg.radius < 0 || cfg.height < 0)
        logOnce("physics-negative|" + c.object().path(), LogLevel::Warning,
                c.className() + " on " + c.object().path() + " has a negative size; it counts as positive");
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

// Bullet asks this when two bounds begin to overlap and then keeps the pair. A collider whose
// mobility or owner changes must therefore be taken out and added again, as replaceSlot does. With
// this callback set, the group and mask given when adding objects are not consulted.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Entry* a = entryOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const Entry* b = entryOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        return pairWanted(*a, *b);
    }
};

// The nearest live body or character capsule on the collider's object or above it decides what
// moves the collider.
void resolveOwner(Collider& c, RigidBody*& body, CharacterCapsule*& carrier) {
    body = nullptr;
    carrier = nullptr;
    // A character capsule carries itself, even when a body sits on its object or above it.
    if (c.kind() == ColliderKind::Character) {
        carrier = static_cast<CharacterCapsule*>(&c);
        return;
    }
    // The search starts at the collider's own object, and the first match ends it. On one object
    // that holds both a body and a capsule, the order of the components decides.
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

// Objects leave the Bullet world while it and they still exist. Clearing slot_ matters for
// components that outlive this world: their later remove calls find no slot and do nothing.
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

// The settings are read once, on first need, so later changes to the scene's json have no effect
// here. The flag is raised before any work, and a malformed value leaves gravity_ as it was.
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

// Reading the settings first gives a caller the scene's own gravity even before afterLoad has run.
Vec3 PhysicsWorld::gravity() {
    readSettings();
    return gravity_;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(toBt(g));
    // Bullet's world hands new gravity just to bodies that are awake. Sleeping ones get it here
    // and are woken, or they would stay at rest under the old value.
    for (auto& b : bodies_)
        if (b->rb && b->body->useGravity) {
            b->rb->setGravity(toBt(g));
            b->rb->activate();
        }
}

// The sync comes before loaded_ is set, so a static collider moved during loading is simply put in
// its new place and stays static. After this point the same move would make it kinematic.
void PhysicsWorld::afterLoad() {
    readSettings();
    sync();
    loaded_ = true;
}

// Moves made by code since the last step reach Bullet here without stepping, so later rays and
// sweeps meet things where they now are.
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
    // Colliders and bodies draw from one counter, so an id names one owner across both kinds.
    slot.id = ++nextId_;
    slot.index = colliders_.size();
    // The slot is linked before placeSlot, since makeStandalone reads a capsule's id through its
    // own slot_.
    c.slot_ = &slot;
    colliders_.push_back(std::move(s));
    // Only what the scene was laid out with counts as static; a copy made later moves.
    if (!c.everInWorld_ && loaded_) c.moving_ = true;
    // Moved while it was out of the world (its object hidden, or the collider off): it has
    // moved since the scene loaded, as much as if it had moved in view.
    if (c.everInWorld_ && loaded_ && c.object().transform().worldVersion() != c.leftAt_) c.moving_ = true;
    c.everInWorld_ = true;
    // placeSlot chooses between solid and trigger from this configuration, so it has to be filled
    // in first.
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
        // The two halves of the key are the ids joined by pairKey. The overlap is moved to
        // pendingLeaves_ because the id is about to vanish and triggerPass could no longer match
        // it.
        if ((it->first >> 32) == s->id || (it->first & 0xffffffffu) == s->id) {
            pendingLeaves_.push_back(it->second);
            it = overlaps_.erase(it);
        } else {
            ++it;
        }
    }
    // When the collider is a solid of a body, this also rebuilds the body without it.
    unplaceSlot(*s);
    c.slot_ = nullptr;
    std::size_t i = s->index;
    // The last slot fills the gap, which keeps removal cheap and holds the rule that
    // colliders_[i]->index is i. Removing index 1 of 4 moves slot 3 to place 1 and gives it index
    // 1. The slot is freed by pop_back, so s must not be used after it.
    if (i + 1 != colliders_.size()) {
        std::swap(colliders_[i], colliders_.back());
        colliders_[i]->index = i;
    }
    colliders_.pop_back();
    // slot_ is already null, so rehomeBelow passes over this collider and finds new owners for the
    // rest.
    if (c.kind() == ColliderKind::Character && c.alive()) rehomeBelow(c.object());
}

// A solid under a body becomes part of that body's shape and has no collision object of its own.
// Triggers, and solids without a body, get a standalone object.
void PhysicsWorld::placeSlot(ColliderSlot& s) {
    Collider& c = *s.collider;
    RigidBody* body = nullptr;
    CharacterCapsule* carrier = nullptr;
    resolveOwner(c, body, carrier);
    s.body = body ? body->slot_ : nullptr;
    s.carrier = carrier;
    // The parent and the scale are noted because the sync compares them later to see whether the
    // collider must be placed afresh.
    s.parentSeen = c.object().transform().parent();
    s.scale = c.object().transform().lossyScale();
    reportNegative(c, s.config);
    if (s.body && !s.config.trigger) {
        s.body->solids.push_back(&s);
        rebuildBody(*s.body);
        return;
    }
    // The body lists its triggers so that it can replace them when it turns dynamic or kinematic,
    // and place them elsewhere when it is removed.
    if (s.body) s.body->triggers.push_back(&s);
    makeStandalone(s);
}

void PhysicsWorld::makeStandalone(ColliderSlot& s) {
    Collider& c = *s.collider;
    btTransform placed = colliderWorldTransform(c);
    if (!buildShape(s, false) || !finiteTransform(placed)) {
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

// Undoes placeSlot but leaves the configuration and the slot itself. removeBody passes false for
// rebuildOwner, because its body has already left the world and rebuilding it for every member
// would be wasted.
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
        // Both lists are searched, because replaceSlot reads the new configuration first and
        // config.trigger may no longer tell which list holds the slot.
        drop(b->triggers);
        // The body lets go of the shape before it is freed.
        if (drop(b->solids) && rebuildOwner) rebuildBody(*b);
    }
    // The shape goes before the mesh, since Bullet's mesh shapes refer to triangle data they do
    // not own.
    s.shape.reset();
    s.mesh.reset();
    s.body = nullptr;
    s.carrier = nullptr;
    s.child = -1;
}

// A solid of a body causes two rebuilds, one without it and one with it. The btRigidBody is reused
// in both, so the body's velocity survives.
void PhysicsWorld::replaceSlot(ColliderSlot& s) {
    readConfig(*s.collider, s.config);
    unplaceSlot(s);
    placeSlot(s);
}

// Colliders without a slot are not in the world and are skipped. One with a nearer body below this
// root finds that same body again.
void PhysicsWorld::rehomeBelow(GameObject& root) {
    for (Collider* c : root.getInChildren<Collider>(true))
        if (c->slot_) replaceSlot(*c->slot_);
}

// Takes changed settings in at once rather than at the next sync, and costs just a comparison when
// nothing differs.
void PhysicsWorld::refresh(Collider& c) {
    if (c.slot_ && !sameConfig(c, c.slot_->config)) replaceSlot(*c.slot_);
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
        if (!finiteTransform(placed)) {
            reportUnusable(c);
            continue;
        }
        s.object->setWorldTransform(placed);
        world_->updateSingleAabb(s.object.get());
        s.moved = true;
        if (isLoneSolid(s)) ++loneSolidChanges_;
    }
}

// Bodies go first: syncBody handles their solids, including those that turn into triggers or
// change parent, and syncColliders skips whatever is still a solid of a body. With nothing
// changed, a call costs just comparisons.
void PhysicsWorld::sync() {
    readSettings();
    syncBodies();
    syncColliders();
}

// ---------------------------------------------------------------- constant forces

void PhysicsWorld::addForce(ConstantForce& f) {
    // A force added twice is kept once, or it would push twice. The list holds bare pointers, so a
    // force must be removed before it is destroyed.
    if (std::find(forces_.begin(), forces_.end(), &f) == forces_.end()) forces_.push_back(&f);
}

void PhysicsWorld::removeForce(ConstantForce& f) {
    forces_.erase(std::remove(forces_.begin(), forces_.end(), &f), forces_.end());
}

// ---------------------------------------------------------------- the step

void PhysicsWorld::physicsStep(double dt) {
    if (dt <= 0) return;
    // Set before the sync, which works out damping from it.
    stepDt_ = dt;
    sync();
    for (ConstantForce* f : forces_) {
        RigidBody* b = f->object().get<RigidBody>();
        btRigidBody* rb = b ? rigid(*b) : nullptr;
        if (!rb || b->isKinematic) continue;
        // A zero force must not reach activate, or it would keep the body from ever falling
        // asleep.
        if (f->force == Vec3(0) && f->torque == Vec3(0)) continue;
        // Bullet clears applied forces after stepping, so a constant force has to be given again
        // in each step.
        rb->applyCentralForce(toBt(f->force));
        rb->applyTorque(toBt(f->torque));
        rb->activate();
    }
    // With 0 substeps allowed, Bullet advances once by exactly dt instead of saving up time and
    // interpolating.
    world_->stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
    // The flags have served the dispatcher by now. They are lowered before the trigger callbacks,
    // so a collider moved inside one is marked for the next step.
    for (auto& c : colliders_) c->moved = false;
    // The objects are placed before the callbacks run, so behaviours see where this step brought
    // them.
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
        // Undoes the shift made in rebuildBody: an unrotated body with offset (0, 2, 0) and its
        // Bullet origin at height 5 puts the object at height 3.
        t.setPositionAndRotation(fromBt(bt.getOrigin()) - rot * s.comOffset, rot);
        s.version = t.worldVersion();
    }
}

// A standalone object names its collider directly. For a body the child index chooses among the
// solids built into it; an index of -1 or out of range gives the first, which is the right one
// when the body has a single solid.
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
// The registration happens as a side effect of initialising this constant, whose value is not read
// in the code here.
[[maybe_unused]] const bool kRegistered =
    registerSceneModule({"physics", 200, [](Scene& s) -> std::unique_ptr<SceneModule> {
                             return std::make_unique<PhysicsWorld>(s);
                         }});
} // namespace

} // namespace gorvo
