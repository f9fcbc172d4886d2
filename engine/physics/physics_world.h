#pragma once
// The physics module of a scene: the Bullet world and what it knows of each collider and body.
// Internal to engine/physics: the navigation mesh sees it only as StaticGeometry.
#include "engine/core/module.h"
#include "engine/core/ref.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics.h"
#include "engine/physics/static_geometry.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace gorvo {

namespace physics_detail {

// How a collision object moves, which decides the pairs it takes part in.
enum class Mobility : std::uint8_t { Static, Kinematic, Dynamic };

// What each of our Bullet collision objects points at.
struct Entry {
    Mobility mobility = Mobility::Static;
    bool trigger = false;
    // Colliders of one owner (a body, a character capsule, or a lone collider) never pair.
    std::uint32_t owner = 0;
    std::uint32_t layers = 0;         // the layers it is on (a body's: those of its solids)
    std::uint32_t exclude = 0;        // a trigger volume's: the layers it takes no notice of
    ColliderSlot* collider = nullptr; // a collider's own collision object
    BodySlot* body = nullptr;         // a body's collision object (its solid colliders)
};

// A collider's configuration as last applied, compared each step to notice changes by code.
struct ColliderConfig {
    Vec3 center{0};
    Vec3 size{0};
    float radius = 0, height = 0;
    int axis = 0, mesh = 0, steps = 0;
    bool trigger = false;
    int layer = 0;
    std::uint32_t exclude = 0;
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
};

struct ColliderSlot {
    Collider* collider = nullptr;
    Ref<Collider> ref;
    std::uint32_t id = 0;
    std::size_t index = 0; // in the world's list
    Entry entry;
    BodySlot* body = nullptr;            // the owning body
    CharacterCapsule* carrier = nullptr; // the capsule that carries it (itself, for a capsule)
    GameObject* parentSeen = nullptr;
    ColliderConfig config;
    Vec3 scale{1};
    std::unique_ptr<btTriangleMesh> mesh;
    std::unique_ptr<btCollisionShape> shape;
    // Its own collision object; empty for a solid collider of a body (part of the body's shape)
    // and for a collider whose shape could not be built.
    std::unique_ptr<btCollisionObject> object;
    // World version of its object when last applied; for a body's solid, the version relative
    // to the body's object.
    std::uint64_t version = 0;
    int child = -1; // index in the body's compound shape
    // Placed or moved since the last step. Two colliders of their own that are not dynamic and
    // stayed where they were keep the contacts Bullet found last: a shut door's leaf in its own
    // volume costs nothing a step.
    bool moved = true;
};

struct BodySlot {
    RigidBody* body = nullptr;
    std::uint32_t id = 0;
    std::size_t index = 0;
    Entry entry;
    std::unique_ptr<btRigidBody> rb;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;
    std::vector<ColliderSlot*> solids;
    std::vector<ColliderSlot*> solidsBuilt; // those in the shape, by child index
    std::vector<ColliderSlot*> triggers;
    Vec3 comOffset{0}; // where the body's centre sits, in the object's axes (scaled)
    // Configuration as last applied.
    float mass = 0, drag = 0, angularDrag = 0;
    bool useGravity = true, kinematic = false;
    bool freeze[3] = {false, false, false};
    double dampingDt = 0;
    Vec3 scale{1};
    std::uint64_t version = 0;
    bool added = false;
    bool wasActive = true;
    std::uint32_t layers = 0; // the layers of its solids, for queries
};

// One hit of a query or a sweep, before it becomes a RayHit.
struct RawHit {
    float fraction = 1;
    Vec3 point{0};
    Vec3 normal{0};
    Collider* collider = nullptr;
};

struct QueryRules {
    LayerMask layers = kAllLayers;
    bool hitTriggers = false;
    std::uint32_t excludeOwner = 0;                   // 0: none
    const btCollisionObject* excludeObject = nullptr; // left out before it is looked at
    bool skipStartOverlap = false;
};

// What one of our collision objects stands for; nullptr for one that is not ours.
inline const Entry* entryOf(const btCollisionObject* o) {
    return o ? static_cast<const Entry*>(o->getUserPointer()) : nullptr;
}
// A place Bullet can use: no coordinate or rotation component that is not a number.
bool finiteTransform(const btTransform& t);
// Says once that a collider is left out of the world, and why.
void reportUnusable(const Collider& c);

} // namespace physics_detail

class PhysicsWorld : public SceneModule, public StaticGeometry {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    void afterLoad() override;
    void input(Input& in) override;
    void physicsStep(double dt) override;

    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b);
    void addForce(ConstantForce& f);
    void removeForce(ConstantForce& f);

    // The body's Bullet body with its configuration applied; nullptr when it is not in the world.
    btRigidBody* rigid(RigidBody& b);
    Vec3 gravity();
    void setGravity(Vec3 g);

    // Applies configuration changes and moves made by code since the last step.
    void sync();
    // The same for one collider (a character capsule before it moves).
    void refresh(Collider& c);

    // Queries. `all` collects one hit per collider; otherwise `out` holds the nearest.
    void rayTest(Vec3 from, Vec3 to, const physics_detail::QueryRules& rules, bool all,
                 std::vector<physics_detail::RawHit>& out);
    void sweepTest(const btConvexShape& shape, const btTransform& from, const btTransform& to,
                   const physics_detail::QueryRules& rules, bool all,
                   std::vector<physics_detail::RawHit>& out);
    // Points where the collision object of `c` is inside solid colliders: the normal points out
    // of them, `fraction` holds the depth.
    void penetrations(Collider& c, std::vector<physics_detail::RawHit>& out);
    // Puts a collider's own collision object at a world centre (a character capsule after a move).
    void place(Collider& c, Vec3 centre, Quat rotation);
    const btConvexShape* convexShape(const Collider& c) const;
    std::uint32_t ownerOf(const Collider& c) const;
    // The collision object that is the collider alone (its own, or its body's when it is the
    // body's only solid); nullptr when there is none.
    const btCollisionObject* objectOf(const Collider& c) const;

    Collider* colliderOf(const btCollisionObject* o, int child) const;
    // A solid collider of no body and no capsule (a wall, a floor, a door's leaf, a stair shown
    // later): the level geometry the navigation mesh is made of.
    static bool isLoneSolid(const physics_detail::ColliderSlot& s) {
        return s.object && !s.body && !s.carrier && !s.entry.trigger;
    }
    double stepLength() const { return stepDt_; }

    // The lone solids as static geometry (static_geometry.cpp).
    void syncGeometry() final;
    std::uint64_t geometryChanges() const final;
    void staticSolids(std::vector<StaticSolid>& out) const final;
    void appendSolidTriangles(const Collider& solid, std::vector<Vec3>& out) const final;

private:
    using ColliderSlot = physics_detail::ColliderSlot;
    using BodySlot = physics_detail::BodySlot;

    struct Overlap {
        Ref<Collider> a, b;
    };

    void readSettings();
    void placeSlot(ColliderSlot& s);
    void unplaceSlot(ColliderSlot& s, bool rebuildOwner = true);
    void replaceSlot(ColliderSlot& s);
    void rehomeBelow(GameObject& root);
    void makeStandalone(ColliderSlot& s);
    void rebuildBody(BodySlot& s);
    void applyBodyConfig(BodySlot& s);
    // Applies changes of the body's and its solids' configuration; true when it was rebuilt.
    bool syncBody(BodySlot& s);
    void syncBodies();
    void syncColliders();
    void writeBack();
    void triggerPass();
    void deliverPair(int kind, Collider& a, Collider& b);
    void deliverSide(int kind, Collider& self, Collider& other);

    Scene& scene_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::vector<std::unique_ptr<ColliderSlot>> colliders_;
    std::vector<std::unique_ptr<BodySlot>> bodies_;
    std::vector<ConstantForce*> forces_;
    std::map<std::uint64_t, Overlap> overlaps_;
    std::vector<Overlap> pendingLeaves_;
    std::uint32_t nextId_ = 0;
    Vec3 gravity_{0, -9.81f, 0};
    bool settingsRead_ = false;
    bool loaded_ = false;                // moves from now on are motion, not the scene being laid out
    std::uint64_t loneSolidChanges_ = 0; // lone solids come, gone or moved
    double stepDt_ = 0.02;

    std::map<std::uint64_t, Overlap> found_; // by the step's trigger pairs, for the trigger pass

public:
    // The step's trigger pairs that overlap, found while Bullet looks at its pairs (where the
    // solid ones get their contacts); the trigger pass hands them on.
    void findTriggerOverlaps();
    // For the benchmark: the Bullet world itself.
    btDiscreteDynamicsWorld& bulletWorld() { return *world_; }
};

} // namespace gorvo
