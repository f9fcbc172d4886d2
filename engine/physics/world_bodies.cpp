// The physics module's bodies: each rigid body is one Bullet body made of its solid colliders,
// built again when its configuration or its colliders change.
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shapes.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

using namespace physics_detail;

namespace {

// Drag takes drag × dt of the velocity each step; Bullet's damping keeps (1 - d)^dt of it.
btScalar dampingFor(float drag, double dt) {
    // A drag that is zero, negative or not a number, or a step of no length, gives no damping; the
    // negated test is what catches NaN.
    if (!(drag > 0) || dt <= 0) return 0;
    // With drag 1 and dt 0.02 keep is 0.98, and 0.98^50 is about 0.364, so the damping is about
    // 0.636; Bullet's (1 - 0.636)^0.02 then gives 0.98 per step again. Once drag × dt reaches 1,
    // keep is held at 0 and the damping is 1.
    double keep = std::max(0.0, 1.0 - drag * dt);
    return static_cast<btScalar>(std::clamp(1.0 - std::pow(keep, 1.0 / dt), 0.0, 1.0));
}

// Stays the same while both counters advance by the same amount, so a changed difference tells
// syncBody that the collider moved apart from its body. The values are unsigned and only compared
// for equality, so a wrap below zero does no harm.
std::uint64_t relativeVersion(const Collider& c, const GameObject& bodyObject) {
    return c.object().transform().worldVersion() - bodyObject.transform().worldVersion();
}

} // namespace

// ---------------------------------------------------------------- bodies

void PhysicsWorld::addBody(RigidBody& b) {
    if (b.slot_) return;
    readSettings();
    auto s = std::make_unique<BodySlot>();
    BodySlot& slot = *s;
    slot.body = &b;
    slot.id = ++nextId_;
    // The slot's own position in bodies_, which removeBody relies on and must keep right.
    slot.index = bodies_.size();
    b.slot_ = &slot;
    bodies_.push_back(std::move(s));
    rehomeBelow(b.object());
    // rehomeBelow may have built the body already; a body that gained nothing there still needs
    // its Bullet object.
    if (!slot.rb) rebuildBody(slot);
}

void PhysicsWorld::removeBody(RigidBody& b) {
    BodySlot* s = b.slot_;
    if (!s) return;
    // Bullet holds a raw pointer to the body, so it has to leave the world before pop_back
    // destroys the slot.
    if (s->added) world_->removeRigidBody(s->rb.get());
    s->added = false;
    b.slot_ = nullptr;
    // A copy, so that the two loops below do not depend on the slot's own lists staying as they
    // are.
    std::vector<ColliderSlot*> members = s->solids;
    members.insert(members.end(), s->triggers.begin(), s->triggers.end());
    for (ColliderSlot* m : members) unplaceSlot(*m, false);
    // They stay in the world: static now, or moved by a body further up.
    for (ColliderSlot* m : members) placeSlot(*m);
    // The last slot takes the freed place, so removal needs no shifting but changes the order:
    // with five bodies, removing index 1 puts the body from index 4 there.
    std::size_t i = s->index;
    if (i + 1 != bodies_.size()) {
        std::swap(bodies_[i], bodies_.back());
        bodies_[i]->index = i;
    }
    bodies_.pop_back();
}

// Takes the body out of the world, makes its shape from the usable solids, then sets mass, flags,
// pose and entry before adding it again. An existing btRigidBody is reused, so a dynamic body that
// stays dynamic keeps its velocity.
void PhysicsWorld::rebuildBody(BodySlot& s) {
    RigidBody& b = *s.body;
    Transform& t = b.object().transform();
    if (s.added) {
        world_->removeRigidBody(s.rb.get());
        s.added = false;
    }
    bool dynamic = !b.isKinematic;
    // Has to be read before s.kinematic is overwritten below.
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
        // -1 marks a solid that is not part of the built shape.
        solid->child = -1;
        // Recorded before the shape is tried, so a collider that proves unusable is not tried
        // again by syncBody until something about it changes.
        solid->version = relativeVersion(*solid->collider, b.object());
        solid->entry = Entry{};
        if (!buildShape(*solid, dynamic) || !finiteTransform(colliderWorldTransform(*solid->collider))) {
            reportUnusable(*solid->collider);
            continue;
        }
        // The index in built is also the child index in the compound, since children are added in
        // this order; a hit's child number leads back to its collider through it.
        solid->child = static_cast<int>(built.size());
        built.push_back(solid);
        // One bit per layer in use: solids on layers 2 and 5 give 4 + 32 = 36.
        s.layers |= 1u << solid->config.layer;
    }
    // A lone collider on the body's own object is the body's shape, centred where the collider is.
    btCollisionShape* shape = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    if (built.size() == 1 && &built[0]->collider->object() == &b.object()) {
        shape = built[0]->shape.get();
        // The offset is scaled but not rotated: centre (0, 1, 0) at scale 2 gives (0, 2, 0).
        // Whoever places the body adds rot * comOffset to the object's position.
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
            // From world space into the body's unscaled frame: with no rotation, a body at (10, 0,
            // 0) and a collider at (12, 1, 0) give (2, 1, 0).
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
        // Only the local copy changes. s.mass keeps the configured value, or syncBody would see a
        // difference and rebuild every time.
        mass = 0.001f;
    }
    btVector3 inertia(0, 0, 0);
    // btEmptyShape cannot compute an inertia, so a body without usable solids keeps zero.
    if (dynamic && !built.empty()) shape->calculateLocalInertia(mass, inertia);
    if (!s.rb) {
        btRigidBody::btRigidBodyConstructionInfo info(dynamic ? mass : 0, nullptr, shape, inertia);
        s.rb = std::make_unique<btRigidBody>(info);
    } else {
        s.rb->setCollisionShape(shape);
    }
    // The old compound is freed here, which is why the body had to be given its new shape first.
    s.compound = std::move(compound);
    s.rb->setMassProps(dynamic ? mass : 0, inertia);
    // setMassProps marks a body of mass 0 as static, so the flags are settled after it and a
    // kinematic body carries only the kinematic one.
    int flags = s.rb->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    s.rb->setCollisionFlags(flags);
    s.rb->updateInertiaTensor();
    btTransform bt = toBt(pos + rot * s.comOffset, rot);
    if (!finiteTransform(bt)) {
        logOnce("physics-body-place|" + b.object().path(), LogLevel::Warning,
                "RigidBody on " + b.object().path() + ": its place is not a number; it starts at the origin");
        bt = btTransform::getIdentity();
    }
    s.rb->setWorldTransform(bt);
    // Bullet works out a kinematic body's velocity from the gap between this transform and the
    // world transform; setting both alike keeps a rebuild from looking like motion.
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
        // Half the thinnest side: a 1 × 0.2 × 1 box gives 0.1, so it is swept once it moves more
        // than 0.1 in a step, with a sphere of radius 0.08 that fits inside it.
        btScalar smallest = std::min({ext.x(), ext.y(), ext.z()});
        if (!built.empty() && smallest > 0) {
            s.rb->setCcdMotionThreshold(smallest);
            s.rb->setCcdSweptSphereRadius(smallest * 0.8f);
        }
    } else {
        // A kinematic body must not fall asleep, as code may move it at any step.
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
    // Bullet keeps this address. It stays valid when bodies_ is reordered, because each slot has
    // its own heap allocation.
    s.rb->setUserPointer(&s.entry);
    world_->addRigidBody(s.rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    s.added = true;
    s.wasActive = true;
    // After addRigidBody, which may give the body the world's own gravity and would undo what is
    // set here.
    applyBodyConfig(s);
    s.version = t.worldVersion();

    // Triggers carried by the body take on its way of moving.
    std::vector<ColliderSlot*> triggers = s.triggers;
    // Walks a copy, since replaceSlot works on slots that s.triggers refers to.
    for (ColliderSlot* trig : triggers)
        if (trig->object && trig->entry.mobility != s.entry.mobility) replaceSlot(*trig);
}

void PhysicsWorld::applyBodyConfig(BodySlot& s) {
    RigidBody& b = *s.body;
    btRigidBody& rb = *s.rb;
    rb.setDamping(dampingFor(b.drag, stepDt_), dampingFor(b.angularDrag, stepDt_));
    rb.setAngularFactor(
        btVector3(b.freezeRotationX ? 0 : 1, b.freezeRotationY ? 0 : 1, b.freezeRotationZ ? 0 : 1));
    // A zero factor blocks new spin only, so spin already present about a frozen axis is removed
    // here.
    if (b.freezeRotationX || b.freezeRotationY || b.freezeRotationZ)
        rb.setAngularVelocity(rb.getAngularVelocity() * rb.getAngularFactor());
    if (b.useGravity) {
        rb.setFlags(rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(toBt(gravity_));
    } else {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0, 0, 0));
    }
    // syncBody compares against these copies; stepDt_ is among them because the damping depends on
    // the step length.
    s.drag = b.drag;
    s.angularDrag = b.angularDrag;
    s.useGravity = b.useGravity;
    s.freeze[0] = b.freezeRotationX;
    s.freeze[1] = b.freezeRotationY;
    s.freeze[2] = b.freezeRotationZ;
    s.dampingDt = stepDt_;
}

// True means the body was rebuilt or a collider replaced, and syncBodies then leaves the pose
// alone. A change of drag, gravity or freezing is applied in place and does not count.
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
            // Stops at once, as replacing a slot can change the list being walked.
            return true;
        }
        if (!sameConfig(c, solid->config) || relativeVersion(c, b.object()) != solid->version) {
            rebuildBody(s);
            return true;
        }
    }
    return false;
}

// Brings the body up to date first, so a caller never gets one with an old configuration; null
// when the body is not registered.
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
        // The scale is part of the built shape and offset, so a new pose alone would not do.
        if (t.lossyScale() != s.scale) {
            rebuildBody(s);
            continue;
        }
        // Moved by code: the body goes there (a kinematic body works out its velocity from it).
        Quat rot = t.rotation();
        btTransform bt = toBt(t.position() + rot * s.comOffset, rot);
        // Stored even when the place turns out unusable, so the same bad move is not handled again
        // on the next call.
        s.version = v;
        if (!finiteTransform(bt)) {
            logOnce("physics-body-place|" + s.body->object().path(), LogLevel::Warning,
                    "RigidBody on " + s.body->object().path() +
                        " was moved to a place that is not a number; it stays");
            continue;
        }
        s.rb->setWorldTransform(bt);
        // A dynamic body jumps without gaining speed and is woken. A kinematic one keeps its old
        // interpolation transform, from which Bullet derives its velocity.
        if (!s.kinematic) {
            s.rb->setInterpolationWorldTransform(bt);
            s.rb->activate(true);
        }
        // Lets queries made before the next step find the body at its new place.
        world_->updateSingleAabb(s.rb.get());
    }
}

} // namespace gorvo
