#pragma once
// Physics: rigid bodies, colliders, trigger volumes, constant forces, the character capsule and
// the world queries (ray and sphere casts). Bullet does the work behind these types; the rules a
// scene or a behaviour relies on (which pairs report trigger events, what a disabled collider
// does, how queries treat trigger volumes, how the capsule moves) are in docs/physics.md.
//
// Units: metres, seconds, kilograms, degrees. Fields are the scene-file configuration; changing
// one at run time takes effect at the next physics step (a body's fields also at the next call
// of one of its operations).
#include "engine/core/object.h"
#include "engine/scene/registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gorvo {

class Scene;
class RigidBody;
class CharacterCapsule;
class PhysicsWorld;
namespace physics_detail {
struct ColliderSlot;
struct BodySlot;
} // namespace physics_detail

// One of the 32 layers of layerNames(); scene files name it ("Player"), code may write Layer{3}.
enum class Layer : std::uint8_t { Default = 0 };
inline constexpr int kIgnoreRaycastLayer = 2;
// What queries test unless told otherwise: every layer but "Ignore Raycast".
inline constexpr LayerMask kDefaultQueryLayers{~(1u << kIgnoreRaycastLayer)};
inline constexpr LayerMask kAllLayers{0xffffffffu};

enum class ColliderKind { Box, Sphere, Capsule, Mesh, Character };

// What moves a collider, as the world holds it now.
enum class ColliderMotion {
    Static,        // level geometry: no body, laid out with the scene and never moved
    Moving,        // no body, but made, shown or moved since the scene loaded
    Carried,       // moved by the character capsule above it
    KinematicBody, // moved by a kinematic body (out of the world: the body it would have)
    DynamicBody,
    Character, // a character capsule itself
};

// The base of every collider. A collider belongs to the nearest RigidBody on its object or above
// it; without one it is static (a collider carried by a character capsule moves with the capsule).
class Collider : public Component {
public:
    Collider() = default;
    Collider(const Collider& other)
        : Component(other), center(other.center), isTrigger(other.isTrigger), layer(other.layer),
          excludeLayers(other.excludeLayers) {}

    // Offset of the shape's centre from the object's origin, in the object's own axes (scaled).
    Vec3 center{0};
    // A trigger volume does not block anything; it reports what enters, stays and leaves.
    bool isTrigger = false;
    Layer layer = Layer::Default;
    // A trigger volume takes no notice of colliders on these layers: they neither enter, stay
    // nor leave it (a Gorvo's reach and the others of a crowd). No layer by default.
    LayerMask excludeLayers{0};

    virtual ColliderKind kind() const = 0;
    int layerIndex() const { return static_cast<int>(layer); }
    // The body that moves this collider, or nullptr when it has none.
    RigidBody* body() const;
    // The object that a hit on this collider stands for: its body's object, or its own.
    GameObject& owner() const;
    // Taking part in the world (enabled, object active).
    bool inWorld() const { return slot_ != nullptr; }
    ColliderMotion motion() const;
    // The capsule that carries it in the world (itself, for a capsule), or nullptr.
    const CharacterCapsule* carrier() const;

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    physics_detail::ColliderSlot* slot_ = nullptr;
    bool everInWorld_ = false;
    bool moving_ = false;      // without a body: made, shown or moved after the scene loaded
    std::uint64_t leftAt_ = 0; // its object's world version where it was when it left the world
};

class BoxCollider : public Collider {
public:
    Vec3 size{1};
    ColliderKind kind() const override { return ColliderKind::Box; }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ColliderKind kind() const override { return ColliderKind::Sphere; }
};

enum class Axis { X, Y, Z };

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    // End to end, caps included; a height below twice the radius makes a sphere.
    float height = 2.0f;
    Axis direction = Axis::Y;
    ColliderKind kind() const override { return ColliderKind::Capsule; }
};

// A triangle mesh for the level's static geometry: one of a few unit primitives stretched to
// `size`, or the listed triangles. On a dynamic body it collides as its convex hull.
class MeshCollider : public Collider {
public:
    enum class Shape { Cube, Plane, Ramp, Stairs, Custom };
    Shape mesh = Shape::Cube;
    // The primitive's extent in object units (Plane: x and z; Ramp and Stairs rise along +z).
    Vec3 size{1};
    int steps = 4; // Stairs
    // Custom: vertex positions in object units and three indices per triangle.
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    ColliderKind kind() const override { return ColliderKind::Mesh; }
};

// A rigid body moves its object and every collider below it that has no nearer body.
// A dynamic body's object follows the body after each step; moving the object by code moves the
// body there (velocities kept). A kinematic body follows its object and pushes dynamic bodies.
class RigidBody : public Component {
public:
    RigidBody() = default;
    RigidBody(const RigidBody& o)
        : Component(o), mass(o.mass), drag(o.drag), angularDrag(o.angularDrag), useGravity(o.useGravity),
          isKinematic(o.isKinematic), freezeRotationX(o.freezeRotationX), freezeRotationY(o.freezeRotationY),
          freezeRotationZ(o.freezeRotationZ) {}

    float mass = 1.0f; // kg
    float drag = 0.0f; // per second: the velocity loses drag × dt of itself each step
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    // Turning about a world axis is prevented.
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;

    // m/s. Zero for a body that is not in the world.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    // Degrees per second about each world axis.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 degreesPerSecond);
    // A force in newtons for the next physics step (forces are cleared after each step).
    void addForce(Vec3 force);
    void addTorque(Vec3 torque);
    // An instantaneous change of momentum (N·s): the velocity changes by impulse / mass at once.
    void addImpulse(Vec3 impulse);
    // The same at a world point, which also sets the body turning.
    void addImpulseAtPoint(Vec3 impulse, Vec3 worldPoint);
    // Kinematic bodies ignore forces and impulses. A body at rest sleeps until touched.
    bool sleeping() const;
    void wakeUp();
    bool inWorld() const { return slot_ != nullptr; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class PhysicsWorld;
    physics_detail::BodySlot* slot_ = nullptr;
};

// A steady force and torque in world axes applied every physics step to the dynamic body on the
// same object while this component is enabled.
class ConstantForce : public Component {
public:
    Vec3 force{0};  // N
    Vec3 torque{0}; // N·m

protected:
    void onEnable() override;
    void onDisable() override;
};

// Which parts of a character capsule touched something during its last move.
struct CollisionSides {
    bool below = false; // the lower cap: the ground, a step edge
    bool sides = false; // the cylinder: a wall
    bool above = false; // the upper cap: a ceiling
    bool any() const { return below || sides || above; }
    bool onlyBelow() const { return below && !sides && !above; }
    friend bool operator==(const CollisionSides&, const CollisionSides&) = default;
};

// What a character capsule's behaviours receive (Behaviour::onCapsuleHit) for every collider its
// move touched, once per collider and move, after the move has finished.
struct CapsuleHit {
    CharacterCapsule* capsule = nullptr;
    Vec3 point{0};  // world point of the contact
    Vec3 normal{0}; // the surface's normal there, towards the capsule
    Collider* collider = nullptr;
    RigidBody* body = nullptr; // the collider's body; nullptr for a static collider
    Vec3 moveDirection{0};     // unit direction of the whole displacement
    float moveLength = 0;      // how far the capsule had travelled in this move when it touched
};

// The player's kinematic mover: an upright capsule moved by a displacement per call, sliding
// along what it touches (walls, slopes, steps), stepping up stairs and down again. It blocks
// dynamic bodies and rays like a collider, but is never pushed by them.
class CharacterCapsule : public Collider {
public:
    CharacterCapsule() = default;
    // A copy stands where its object is put and has not moved yet.
    CharacterCapsule(const CharacterCapsule& o)
        : Collider(o), radius(o.radius), height(o.height), skinWidth(o.skinWidth), stepOffset(o.stepOffset),
          slopeLimit(o.slopeLimit) {}

    float radius = 0.5f;
    float height = 2.0f;      // end to end
    float skinWidth = 0.02f;  // the gap kept between the capsule and what it touches
    float stepOffset = 0.3f;  // highest step climbed without jumping
    float slopeLimit = 45.0f; // degrees; steeper ground is a wall to walk against

    ColliderKind kind() const override { return ColliderKind::Character; }

    // Moves the capsule (and its object) by `displacement` metres; returns the sides touched.
    // A move inside a capsule-hit callback of the same capsule is refused.
    CollisionSides move(Vec3 displacement);
    // Whether the last move ended standing on something (its lower cap touched).
    bool grounded() const { return grounded_; }
    // Displacement of the last move divided by the time step it was made in.
    Vec3 velocity() const { return velocity_; }
    CollisionSides collisionSides() const { return sides_; }

private:
    bool grounded_ = false;
    bool inMove_ = false;
    Vec3 velocity_{0};
    CollisionSides sides_;
};

// ---------------------------------------------------------------- queries

struct RayHit {
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0; // along the ray from its origin (for a sphere cast: how far the sphere went)
    Collider* collider = nullptr;
    GameObject* object = nullptr; // the collider's own object
    RigidBody* body = nullptr;    // the collider's body, or nullptr
    GameObject* owner = nullptr;  // the body's object, or the collider's own object
};

// Queries hit solid colliders on the tested layers. Trigger volumes are passed through unless
// hitTriggers is set. A ray ignores the collider it starts inside; a sphere cast ignores every
// collider that the sphere touches where it starts.
struct QueryFilter {
    LayerMask layers = kDefaultQueryLayers;
    bool hitTriggers = false;
    // A collider the cast starts inside (the caster's own capsule), left out before it is even
    // looked at: the same hits, for less (a sphere starting inside a capsule costs the narrow
    // phase a penetration search).
    const Collider* ignore = nullptr;
};

// The nearest hit along `direction` (any length) within `range` metres (capped at 10 km).
// The world is as it was after the last physics step, plus character moves made since.
std::optional<RayHit> raycast(Scene& scene, Vec3 origin, Vec3 direction, float range,
                              const QueryFilter& filter = {});
// Every collider hit, nearest first (one hit per collider).
std::vector<RayHit> raycastAll(Scene& scene, Vec3 origin, Vec3 direction, float range,
                               const QueryFilter& filter = {});
std::optional<RayHit> sphereCast(Scene& scene, Vec3 origin, float radius, Vec3 direction, float range,
                                 const QueryFilter& filter = {});
std::vector<RayHit> sphereCastAll(Scene& scene, Vec3 origin, float radius, Vec3 direction, float range,
                                  const QueryFilter& filter = {});
// Every collider that a box at `centre` (`halfExtents` along its own axes, turned by `rotation`)
// touches or reaches into, one entry per collider, in no particular order. The box itself need
// not be in the world: it asks where a collider that is switched off would stand.
std::vector<Collider*> overlapBox(const Scene& scene, Vec3 centre, Vec3 halfExtents, Quat rotation,
                                  const QueryFilter& filter = {});

// The scene's gravity, m/s² (scene settings "gravity", default [0, -9.81, 0]).
Vec3 gravity(const Scene& scene);
void setGravity(Scene& scene, Vec3 g);

} // namespace gorvo
