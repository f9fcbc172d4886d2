// Colliders, bodies and constant forces: their registration and the operations behaviours call.
#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

namespace gorvo {

using namespace physics_detail;

namespace {

// The result is null when the scene has no physics module. The enable and disable hooks then do
// nothing, so slot_ stays null and the operations below fall back to zero, false or no effect.
PhysicsWorld* worldOf(Component& c) {
    return c.scene().module<PhysicsWorld>();
}

// Built on the first call and kept until the program ends, so the address given to c.field stays
// valid. A name's value is its index in layerNames(): the third name gets 2, which is
// kIgnoreRaycastLayer.
const EnumInfo& layerEnum() {
    static const EnumInfo info = [] {
        EnumInfo e;
        // A LayerMask has 32 bits, so a name past index 31 would have no bit to stand for it and
        // is left out.
        const auto& names = layerNames();
        for (std::size_t i = 0; i < names.size() && i < 32; ++i)
            e.values.emplace_back(names[i], static_cast<int>(i));
        return e;
    }();
    return info;
}

const EnumInfo kAxes = enumNames<Axis>({{"X", Axis::X}, {"Y", Axis::Y}, {"Z", Axis::Z}});
const EnumInfo kMeshShapes = enumNames<MeshCollider::Shape>({{"Cube", MeshCollider::Shape::Cube},
                                                             {"Plane", MeshCollider::Shape::Plane},
                                                             {"Ramp", MeshCollider::Shape::Ramp},
                                                             {"Stairs", MeshCollider::Shape::Stairs},
                                                             {"Custom", MeshCollider::Shape::Custom}});

// The address of an inherited member has the base's type, such as Vec3 Collider::*. The casts turn
// it into a pointer to member of T, the class being built. With trigger false, isTrigger and
// excludeLayers still exist on the object but are not registered as fields.
template <class T>
void colliderFields(ClassBuilder<T>& c, bool trigger = true) {
    c.field("center", static_cast<Vec3 T::*>(&Collider::center));
    if (trigger) c.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger));
    c.field("layer", static_cast<Layer T::*>(&Collider::layer), &layerEnum());
    if (trigger) c.field("excludeLayers", static_cast<LayerMask T::*>(&Collider::excludeLayers));
}

} // namespace

// ---------------------------------------------------------------- Collider

void Collider::onEnable() {
    if (PhysicsWorld* w = worldOf(*this)) w->addCollider(*this);
}

void Collider::onDisable() {
    if (PhysicsWorld* w = worldOf(*this)) w->removeCollider(*this);
}

void Collider::onDestroy() {
    // slot_ is set only while the collider is in the world, so one that has already left is not
    // removed a second time.
    if (slot_)
        if (PhysicsWorld* w = worldOf(*this)) w->removeCollider(*this);
}

RigidBody* Collider::body() const {
    // In the world the slot decides, even when its answer is no body. The walk below serves only
    // colliders outside the world: it starts at the collider's own object, takes the nearest body
    // upwards and does not ask here whether that body is in the world itself.
    if (slot_) return slot_->body ? slot_->body->body : nullptr;
    for (GameObject* o = &object(); o; o = o->transform().parent())
        if (RigidBody* b = o->get<RigidBody>()) return b;
    return nullptr;
}

GameObject& Collider::owner() const {
    RigidBody* b = body();
    return b ? b->object() : object();
}

ColliderMotion Collider::motion() const {
    // Must come first: a capsule in the world is its own carrier, so the carrier test below would
    // report it as Carried.
    if (kind() == ColliderKind::Character) return ColliderMotion::Character;
    if (slot_ && !slot_->body) {
        if (slot_->carrier) return ColliderMotion::Carried;
        return slot_->entry.mobility != Mobility::Static ? ColliderMotion::Moving : ColliderMotion::Static;
    }
    // Reached with a body in the world, or from outside the world. A collider outside the world
    // with no body above it counts as Static, even if it was Moving before it left.
    RigidBody* b = body();
    if (!b) return ColliderMotion::Static;
    // Reads the component's field, not the configuration last applied, so a change made by code
    // shows here at once.
    return b->isKinematic ? ColliderMotion::KinematicBody : ColliderMotion::DynamicBody;
}

// Outside the world this is null even for a character capsule, because the link lives in the slot.
const CharacterCapsule* Collider::carrier() const {
    return slot_ ? slot_->carrier : nullptr;
}

// ---------------------------------------------------------------- RigidBody

void RigidBody::onEnable() {
    if (PhysicsWorld* w = worldOf(*this)) w->addBody(*this);
}

void RigidBody::onDisable() {
    if (PhysicsWorld* w = worldOf(*this)) w->removeBody(*this);
}

void RigidBody::onDestroy() {
    if (slot_)
        if (PhysicsWorld* w = worldOf(*this)) w->removeBody(*this);
}

namespace {
// The Bullet body of a dynamic body with its configuration applied, or nullptr.
btRigidBody* dynamicOf(RigidBody& b) {
    // Being in the world implies that the scene has a PhysicsWorld, which is why the next line
    // uses the module without a null test.
    if (!b.inWorld()) return nullptr;
    // rigid() applies pending configuration first, so a mass or isKinematic set just before an
    // operation already counts for it.
    btRigidBody* rb = b.scene().module<PhysicsWorld>()->rigid(b);
    // Null for a kinematic body turns each operation that goes through here into a no-op.
    return rb && !b.isKinematic ? rb : nullptr;
}
} // namespace

// Reads the Bullet body directly, without applying pending configuration as the setters do through
// dynamicOf.
Vec3 RigidBody::velocity() const {
    return slot_ && slot_->rb ? fromBt(slot_->rb->getLinearVelocity()) : Vec3(0);
}

void RigidBody::setVelocity(Vec3 v) {
    if (btRigidBody* rb = dynamicOf(*this)) {
        rb->setLinearVelocity(toBt(v));
        // Bullet does not simulate a sleeping body, and setting a velocity or adding a force does
        // not wake it. Without this call the change would have no visible effect on a body at
        // rest.
        rb->activate(true);
    }
}

Vec3 RigidBody::angularVelocity() const {
    // Bullet works in radians per second: a turn of π comes out as 180.
    return slot_ && slot_->rb ? fromBt(slot_->rb->getAngularVelocity()) * degrees(1.0f) : Vec3(0);
}

void RigidBody::setAngularVelocity(Vec3 degreesPerSecond) {
    if (btRigidBody* rb = dynamicOf(*this)) {
        // Bullet applies the angular factor to torques and impulses but not to a velocity set
        // directly, so it is multiplied in here. With a factor of (0, 1, 0), a request of (90,
        // 180, 0) becomes about (0, 3.14, 0) in radians.
        rb->setAngularVelocity(toBt(degreesPerSecond * radians(1.0f)) * rb->getAngularFactor());
        rb->activate(true);
    }
}

void RigidBody::addForce(Vec3 force) {
    if (btRigidBody* rb = dynamicOf(*this)) {
        // Forces add up until the step: 5 N and then 3 N along the same axis act as 8 N.
        rb->applyCentralForce(toBt(force));
        rb->activate(true);
    }
}

void RigidBody::addTorque(Vec3 torque) {
    if (btRigidBody* rb = dynamicOf(*this)) {
        rb->applyTorque(toBt(torque));
        rb->activate(true);
    }
}

void RigidBody::addImpulse(Vec3 impulse) {
    if (btRigidBody* rb = dynamicOf(*this)) {
        // Takes effect at once, not at the step: 6 N·s on a 2 kg body adds 3 m/s.
        rb->applyCentralImpulse(toBt(impulse));
        rb->activate(true);
    }
}

void RigidBody::addImpulseAtPoint(Vec3 impulse, Vec3 worldPoint) {
    if (btRigidBody* rb = dynamicOf(*this)) {
        // Bullet wants the point relative to the centre of mass, in world axes. That centre need
        // not be the object's origin, since it depends on the body's colliders. An impulse through
        // it causes no turning.
        rb->applyImpulse(toBt(impulse), toBt(worldPoint) - rb->getCenterOfMassPosition());
        rb->activate(true);
    }
}

bool RigidBody::sleeping() const {
    return slot_ && slot_->rb && !isKinematic && !slot_->rb->isActive();
}

void RigidBody::wakeUp() {
    if (btRigidBody* rb = dynamicOf(*this)) rb->activate(true);
}

// ---------------------------------------------------------------- ConstantForce

void ConstantForce::onEnable() {
    // The world keeps the component's plain address in its list, so the matching removal in
    // onDisable is what ends the force.
    if (PhysicsWorld* w = worldOf(*this)) w->addForce(*this);
}

void ConstantForce::onDisable() {
    if (PhysicsWorld* w = worldOf(*this)) w->removeForce(*this);
}

// ---------------------------------------------------------------- registration

GORVO_REGISTER(BoxCollider) {
    colliderFields(c);
    c.field("size", &BoxCollider::size);
}

GORVO_REGISTER(SphereCollider) {
    colliderFields(c);
    c.field("radius", &SphereCollider::radius);
}

GORVO_REGISTER(CapsuleCollider) {
    colliderFields(c);
    c.field("radius", &CapsuleCollider::radius);
    c.field("height", &CapsuleCollider::height);
    c.field("direction", &CapsuleCollider::direction, &kAxes);
}

GORVO_REGISTER(MeshCollider) {
    colliderFields(c);
    c.field("mesh", &MeshCollider::mesh, &kMeshShapes);
    c.field("size", &MeshCollider::size);
    c.field("steps", &MeshCollider::steps);
    c.field("vertices", &MeshCollider::vertices);
    c.field("triangles", &MeshCollider::triangles);
}

GORVO_REGISTER(CharacterCapsule) {
    // Leaves out the two trigger fields, so a capsule keeps their defaults unless code sets them.
    colliderFields(c, false);
    c.field("radius", &CharacterCapsule::radius);
    c.field("height", &CharacterCapsule::height);
    c.field("skinWidth", &CharacterCapsule::skinWidth);
    c.field("stepOffset", &CharacterCapsule::stepOffset);
    c.field("slopeLimit", &CharacterCapsule::slopeLimit);
}

GORVO_REGISTER(RigidBody) {
    c.field("mass", &RigidBody::mass);
    c.field("drag", &RigidBody::drag);
    c.field("angularDrag", &RigidBody::angularDrag);
    c.field("useGravity", &RigidBody::useGravity);
    c.field("isKinematic", &RigidBody::isKinematic);
    c.field("freezeRotationX", &RigidBody::freezeRotationX);
    c.field("freezeRotationY", &RigidBody::freezeRotationY);
    c.field("freezeRotationZ", &RigidBody::freezeRotationZ);
}

GORVO_REGISTER(ConstantForce) {
    c.field("force", &ConstantForce::force);
    c.field("torque", &ConstantForce::torque);
}

} // namespace gorvo
