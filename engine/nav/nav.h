#pragma once
// Navigation: when a scene loads, a navigation mesh is built from its static colliders (scene
// settings "navigation": agentRadius, agentHeight, stepHeight, maxSlope; see docs/physics.md) and
// kept for the scene's life. Navigation agents find paths over it and steer around each other.
// A scene without walkable ground has no mesh: its agents report no path and stand still.
#include "engine/core/object.h"

#include <memory>
#include <optional>
#include <vector>

namespace gorvo {

class Scene;
class NavWorld;
class Collider;
namespace nav_detail {
struct AgentSlot;
}

// Moves its object along paths on the navigation mesh (updatePosition), turning it towards where
// it goes (updateRotation). Speeds in m/s, acceleration in m/s², angles in degrees.
class NavAgent : public Component {
public:
    NavAgent() = default;
    NavAgent(const NavAgent& o)
        : Component(o), radius(o.radius), height(o.height), speed(o.speed), acceleration(o.acceleration),
          angularSpeed(o.angularSpeed), stoppingDistance(o.stoppingDistance),
          updatePosition(o.updatePosition), updateRotation(o.updateRotation) {}

    float radius = 0.5f; // how much room it keeps from other agents
    float height = 2.0f;
    float speed = 3.5f;          // the most the desired velocity reaches
    float acceleration = 8.0f;   // how fast the desired velocity may change
    float angularSpeed = 120.0f; // degrees per second, while it turns its object
    // Within this distance of the end of its path the agent stops.
    float stoppingDistance = 0.0f;
    bool updatePosition = true;
    bool updateRotation = true;

    // Heads for the point of the mesh nearest to `target`; an unreachable one leads to the nearest
    // reachable point. False (and no path) when no mesh lies within 4 m across and two agent
    // heights up or down of the target, or the scene has no mesh.
    bool setDestination(Vec3 target);
    Vec3 destination() const;
    void resetPath();
    // A path is known (it may end short of an unreachable destination).
    bool hasPath() const;
    // The destination was set and its path is still being worked out.
    bool pathPending() const;
    // The agent stands on the mesh: it is placed on the nearest polygon within 2 m across and its
    // height up or down of its object; farther off it has no path until its object comes closer.
    bool isOnNavMesh() const;
    // Metres along the path to its end; infinity while no path is known.
    float remainingDistance() const;
    // The velocity the agent moves with (m/s): towards the next corner of its path and around
    // other agents, at most `speed`, changing by at most `acceleration` per second; zero once
    // within the stopping distance, off the mesh, or without a path.
    Vec3 desiredVelocity() const;
    // The agent's position on the mesh.
    Vec3 nextPosition() const;
    // Puts the agent (and its object, with updatePosition) at the mesh point nearest `position`.
    bool warp(Vec3 position);

protected:
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class NavWorld;
    nav_detail::AgentSlot* slot_ = nullptr;
};

struct NavMeshInfo {
    bool built = false; // false: the scene has nothing to walk on
    int polygons = 0;
    int tiles = 0;
    Vec3 boundsMin{0}, boundsMax{0};
    double buildMilliseconds = 0;
    // Tiles built again since the scene loaded, as level geometry was shown, hidden or moved.
    int tilesRebuilt = 0;
    // The settings it was built with.
    float agentRadius = 0, agentHeight = 0, stepHeight = 0, maxSlope = 0, cellSize = 0, cellHeight = 0;
};

// Level geometry shown, hidden or moved changes the mesh this many physics steps after the step
// that sees it (its tiles are built meanwhile on a helper thread).
inline constexpr int kNavTileLandSteps = 2;

NavMeshInfo navMeshInfo(const Scene& scene);
// Builds the mesh again from the static colliders as they are now (a scene does it once, when it
// loads); its agents find their places again.
NavMeshInfo rebuildNavMesh(Scene& scene);
// The nearest point of the mesh within `radius` metres across (and an agent height up or down).
std::optional<Vec3> nearestOnNavMesh(const Scene& scene, Vec3 point, float radius);
// The corners of a path from `from` to `to`, both moved onto the mesh, ending at the nearest
// reachable point; empty when either end is off the mesh.
std::vector<Vec3> findPath(const Scene& scene, Vec3 from, Vec3 to);

// Whether places can be reached on foot, for the scene checker: a mesh of its own, built for a
// walker of the given size from the scene's static solid colliders on its navigation layers,
// plus every collider under the `alsoUnder` objects whether they are active or not (ways the
// scene opens later). The scene's own mesh and agents are untouched.
struct Walker {
    float radius = 0.35f, height = 1.8f, stepHeight = 0.35f, maxSlope = 45; // metres, degrees
};
class WalkCheck {
public:
    ~WalkCheck();
    bool built() const;
    // Marks all the mesh that joins the points of the mesh nearest `starts` (each within 1 m
    // across and the walker's height up or down); false when none of them is on the mesh.
    bool walkFrom(const std::vector<Vec3>& starts);
    // A marked part of the mesh lies within `across` metres sideways and `up` metres up or down
    // of `point`.
    bool reaches(Vec3 point, float across, float up) const;

private:
    friend std::unique_ptr<WalkCheck> buildWalkCheck(const Scene&, const Walker&,
                                                     const std::vector<const GameObject*>&);
    struct Impl;
    std::unique_ptr<Impl> impl_;
    WalkCheck();
};
std::unique_ptr<WalkCheck> buildWalkCheck(const Scene& scene, const Walker& walker,
                                          const std::vector<const GameObject*>& alsoUnder);

// The static solid colliders on the scene's navigation layers whose shape holds `point` (boxes
// exactly, other shapes by their bounds), for the scene checker's "stands inside a wall".
std::vector<const Collider*> solidCollidersAt(const Scene& scene, Vec3 point);

} // namespace gorvo
