#pragma once
// The navigation module of a scene: its mesh, the path queries and the crowd of agents.
// Internal to engine/nav.
#include "engine/core/module.h"
#include "engine/nav/nav.h"
#include "engine/physics/static_geometry.h"
#include "engine/scene/registry.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace gorvo {

namespace nav_detail {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The most corners of a path handed out at once.
inline constexpr int kMaxStraight = 64;
// A target that keeps moving gets a fresh search this often (seconds).
inline constexpr double kFullSearchEvery = 2.0;

// A point as Detour keeps it: three floats.
inline Vec3 vec(const float* p) {
    return {p[0], p[1], p[2]};
}

struct NavSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float stepHeight = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0;   // 0: a third of the agent radius
    float cellHeight = 0; // 0: half the cell size
    int tileSize = 64;    // cells along a tile's side
    LayerMask layers;     // colliders on these layers make the mesh
};

// Reads scene settings "navigation"; problems are reported and the defaults kept.
NavSettings readNavSettings(const Scene& scene);

struct MeshDeleter {
    void operator()(dtNavMesh* m) const { dtFreeNavMesh(m); }
};
struct QueryDeleter {
    void operator()(dtNavMeshQuery* q) const { dtFreeNavMeshQuery(q); }
};
struct CrowdDeleter {
    void operator()(dtCrowd* c) const { dtFreeCrowd(c); }
};

// The grid a mesh was laid out on: its tiles, the space they cover (the headroom included) and the
// most polygons a tile may hold.
struct MeshLayout {
    int tilesX = 0, tilesZ = 0;
    int polyLimit = 0;
    Vec3 boundsMin{0}, boundsMax{0};
};

struct BuiltMesh {
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    NavMeshInfo info;
    MeshLayout layout;
};

// Builds a tiled mesh from world-space triangles (three vertices a triangle). An empty mesh when
// nothing is walkable.
BuiltMesh buildNavMesh(const std::vector<Vec3>& triangles, const NavSettings& settings,
                       const std::string& sceneName);

// The same in two halves: the start hands the tiles to helper threads and returns; the finish
// builds what is left on the calling thread, waits for the helpers and puts the mesh together
// (once). Dropping an unfinished build stops its helpers after the tiles they are on.
struct NavBuild;
struct NavBuildDeleter {
    void operator()(NavBuild* b) const;
};
using NavBuildPtr = std::unique_ptr<NavBuild, NavBuildDeleter>;
NavBuildPtr startNavMeshBuild(std::vector<Vec3> triangles, const NavSettings& settings,
                              const std::string& sceneName);
BuiltMesh finishNavMeshBuild(NavBuild& build);

// Builds again, from `triangles` (the mesh's whole geometry as it is now), the tiles of `mesh`
// whose area with its border meets [lo, hi] across; `rebuilt` counts them. False, with the mesh
// untouched, when the change reaches outside the space the mesh was laid out over or a tile
// outgrows its polygon ids: the whole mesh must be built again.
bool rebuildTiles(dtNavMesh& mesh, const MeshLayout& layout, const std::vector<Vec3>& triangles,
                  const NavSettings& settings, Vec3 lo, Vec3 hi, const std::string& sceneName, int& rebuilt);

// The same in two halves. The first only reads its arguments (a helper thread may run it): the
// tiles built again, not yet in any mesh, and Recast's complaints, for the log. `fits` is false
// when the whole mesh must be built again. The second puts them into the mesh; it returns how many.
struct TileRebuild {
    struct Tile {
        unsigned char* data = nullptr; // nullptr: nothing walkable there now
        int size = 0;
        int x = 0, z = 0;
    };
    bool fits = false;
    std::vector<Tile> tiles;
    std::vector<std::string> errors;
    TileRebuild() = default;
    TileRebuild(TileRebuild&&) = default;
    TileRebuild& operator=(TileRebuild&&) = delete;
    ~TileRebuild();
};
TileRebuild buildTiles(const MeshLayout& layout, float tileWidth, const std::vector<Vec3>& triangles,
                       const NavSettings& settings, Vec3 lo, Vec3 hi, const std::string& sceneName);
int putTiles(dtNavMesh& mesh, TileRebuild& rebuild);

struct AgentSlot {
    NavAgent* agent = nullptr;
    int index = -1; // in the crowd
    bool hasDestination = false;
    Vec3 destination{0};
    Vec3 target{0}; // the destination moved onto the mesh
    dtPolyRef targetRef = 0;
    bool requestPending = false; // the target changed since it was handed to the crowd
    bool stopped = false;        // inside the stopping distance
    Vec3 stoppedAt{0};           // the target it stopped short of
    std::uint64_t version = 0;   // its object's world version when the agent last placed it
    double sinceSearch = 0;      // seconds since its path was last searched afresh
    float radius = 0, height = 0, speed = 0, acceleration = 0;
    mutable float remaining = std::numeric_limits<float>::infinity();
    mutable bool remainingKnown = false;
};

} // namespace nav_detail

class NavWorld : public SceneModule {
public:
    explicit NavWorld(Scene& scene);
    ~NavWorld() override;

    void afterLoad() override;
    void physicsStep(double dt) override;

    void add(NavAgent& a);
    void remove(NavAgent& a);
    NavMeshInfo rebuild();
    // The mesh is built when first needed (an agent, a path, a query): a scene nobody walks in
    // never pays for it. It is built from the colliders as they were when the scene loaded.
    const NavMeshInfo& info() {
        ensureBuilt();
        return info_;
    }
    void ensureBuilt() {
        if (pending_) finishPending();
    }

    bool setDestination(NavAgent& a, Vec3 target);
    void resetPath(NavAgent& a);
    bool warp(NavAgent& a, Vec3 position);
    const dtCrowdAgent* crowdAgent(const NavAgent& a) const;
    float remainingDistance(const NavAgent& a) const;
    bool nearest(Vec3 p, Vec3 halfExtents, Vec3& out, dtPolyRef& ref) const;
    std::vector<Vec3> path(Vec3 from, Vec3 to);
    const nav_detail::NavSettings& settings() const { return settings_; }

private:
    std::vector<Vec3> walkableTriangles();
    void finishPending();
    void install(nav_detail::BuiltMesh built);
    void makeCrowd(int capacity);
    bool enterCrowd(nav_detail::AgentSlot& s);
    void leaveCrowd(nav_detail::AgentSlot& s);
    void updateParams(nav_detail::AgentSlot& s, bool force);
    void followObject(nav_detail::AgentSlot& s);
    void request(nav_detail::AgentSlot& s);
    void writeObject(nav_detail::AgentSlot& s, double dt);
    float pathLength(const nav_detail::AgentSlot& s) const;
    Vec3 agentExtents() const;

    Scene& scene_;
    nav_detail::NavSettings settings_;
    std::unique_ptr<dtNavMesh, nav_detail::MeshDeleter> mesh_;
    std::unique_ptr<dtNavMeshQuery, nav_detail::QueryDeleter> query_;
    std::unique_ptr<dtCrowd, nav_detail::CrowdDeleter> crowd_;
    dtQueryFilter filter_;
    int capacity_ = 0;
    std::vector<std::unique_ptr<nav_detail::AgentSlot>> agents_;
    NavMeshInfo info_;
    bool loaded_ = false;
    nav_detail::NavBuildPtr pending_; // loaded, its mesh still being built

    // The level geometry as the mesh knows it. A solid collider of no body and no capsule on the
    // navigation layers is in the mesh while it is in the world and has not moved since it came
    // in: what the scene was laid out with, and what is shown later and stays put (the attic
    // stair pulled down, boards laid across a stream). Hiding it, removing it or moving it takes
    // it out. The tiles around a change are built again at the next physics step (once the mesh
    // being built is done).
    struct Piece {
        Ref<Collider> collider;
        std::uint64_t version = 0; // its object's world version when it first came into the world
        Vec3 lo{0}, hi{0};         // its bounds while in the mesh
        bool moved = false;        // it moved once: it never counts again
        bool inMesh = false;
        bool present = false; // in the world at the last look
    };
    void followLayout();
    // Looks at the colliders again; widens [lo, hi] by each piece that came or went.
    bool lookAtLayout(Vec3& lo, Vec3& hi);
    std::vector<Vec3> meshTriangles() const;
    void applyChange(Vec3 lo, Vec3 hi);
    void buildAllAgain();
    void refreshTargets();
    // The tiles around a change are built on a helper thread and go into the mesh a set number of
    // physics steps later (waiting for the helper then if it is not done), never sooner: the
    // agents walk the same whatever the machine. One is built at a time; changes seen meanwhile
    // are gathered and built once it is in.
    struct TileJob {
        std::thread thread;
        std::optional<nav_detail::TileRebuild> result;
        long landsAt = 0; // the physics step it goes into the mesh at
    };
    void startTileJob(Vec3 lo, Vec3 hi);
    void landTileJob();
    void dropTileJob();
    std::unique_ptr<TileJob> job_;
    struct NearestMemo {
        bool valid = false, found = false;
        std::uint64_t meshVersion = 0;
        Vec3 point{0}, extents{0}, out{0};
        dtPolyRef ref = 0;
    };
    mutable NearestMemo nearestMemo_;
    std::uint64_t meshVersion_ = 0; // counts the meshes and the tiles put in
    long steps_ = 0;                // physics steps since the load
    bool queued_ = false;
    Vec3 queuedLo_{1e30f}, queuedHi_{-1e30f};
    std::unordered_map<const Collider*, Piece> pieces_;
    std::vector<StaticSolid> solids_; // the last look's, kept for its room
    std::uint64_t layoutSeen_ = 0;
    bool layoutKnown_ = false;
    nav_detail::MeshLayout layout_;
    // Changes seen while the mesh was still being built, applied once it is.
    bool dirty_ = false;
    Vec3 dirtyLo_{1e30f}, dirtyHi_{-1e30f};
};

} // namespace gorvo
