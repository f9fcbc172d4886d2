// The navigation module: its mesh, built when the scene loads and put in place when first needed,
// and the path queries. The mesh following the level geometry is in nav_layout.cpp, the crowd of
// agents in nav_crowd.cpp, the NavAgent component in nav_agent.cpp.
#include "engine/nav/nav_world.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/physics/static_geometry.h"

namespace gorvo {

using namespace nav_detail;

namespace {

constexpr int kMaxPath = 256;

} // namespace

NavWorld::NavWorld(Scene& scene) : scene_(scene) {
    // A polygon passes when its flags share bit 1. The crowd's own filter in makeCrowd is set the
    // same way, so a target found by nearest() is one the crowd may walk to.
    filter_.setIncludeFlags(1);
    filter_.setExcludeFlags(0);
}

NavWorld::~NavWorld() {
    dropTileJob();
    for (auto& s : agents_)
        if (s->agent) s->agent->slot_ = nullptr;
}

void NavWorld::afterLoad() {
    loaded_ = true;
    // Settings come before walkableTriangles, because lookAtLayout picks colliders by
    // settings_.layers.
    settings_ = readNavSettings(scene_);
    // The mesh is built on helper threads while the scene plays, from the colliders as they are
    // now; whoever needs it first (an agent, a path, a query) waits for the rest, so a scene
    // nobody walks in (the intro) hardly pays for it. Agents there from the start wait now.
    pending_ = startNavMeshBuild(walkableTriangles(), settings_, scene_.name());
    if (!agents_.empty()) ensureBuilt();
}

// The level geometry as it is now; what the mesh is built from, and from now on what it follows.
std::vector<Vec3> NavWorld::walkableTriangles() {
    StaticGeometry* geometry = staticGeometry(scene_);
    if (!geometry) return {};
    geometry->syncGeometry();
    Vec3 lo, hi;
    lookAtLayout(lo, hi);
    layoutSeen_ = geometry->geometryChanges();
    layoutKnown_ = true;
    dirty_ = false;
    return meshTriangles();
}

void NavWorld::finishPending() {
    // pending_ is empty from here on, so code reached through install and applyChange no longer
    // sees a build to wait for.
    NavBuildPtr build = std::move(pending_);
    install(finishNavMeshBuild(*build));
    // The finished mesh comes from the triangles taken when the build started. Changes seen since
    // then were only gathered in the dirty box, and their tiles are built now.
    if (dirty_) {
        dirty_ = false;
        applyChange(dirtyLo_, dirtyHi_);
    }
}

NavMeshInfo NavWorld::rebuild() {
    settings_ = readNavSettings(scene_);
    dropTileJob();
    pending_.reset();
    install(buildNavMesh(walkableTriangles(), settings_, scene_.name()));
    return info_;
}

void NavWorld::install(BuiltMesh built) {
    // Tiles under way were laid out for the mesh this one replaces.
    dropTileJob();
    queued_ = false;
    for (auto& s : agents_) leaveCrowd(*s);
    crowd_.reset();
    query_.reset();
    int rebuiltBefore = info_.tilesRebuilt;
    ++meshVersion_;
    mesh_ = std::move(built.mesh);
    info_ = built.info;
    info_.tilesRebuilt = rebuiltBefore;
    layout_ = built.layout;
    if (mesh_) {
        query_.reset(dtAllocNavMeshQuery());
        if (!query_ || dtStatusFailed(query_->init(mesh_.get(), 4096))) {
            query_.reset();
            mesh_.reset();
            info_.built = false;
        }
    }
    if (mesh_) {
        int cap = 64;
        while (cap < static_cast<int>(agents_.size())) cap *= 2;
        makeCrowd(cap);
        for (auto& s : agents_) enterCrowd(*s);
    } else if (!agents_.empty()) {
        logOnce("nav-nomesh|" + scene_.name(), LogLevel::Warning,
                "scene " + scene_.name() + " has navigation agents but nothing to walk on: they stand still");
    }
}

Vec3 NavWorld::agentExtents() const {
    return {2.0f, settings_.agentHeight, 2.0f};
}

bool NavWorld::nearest(Vec3 p, Vec3 halfExtents, Vec3& out, dtPolyRef& ref) const {
    if (!query_) return false;
    // The crowd of the bonus level heads for one point, and a player standing still is the same
    // point frame after frame: the last answer stands until the mesh changes.
    NearestMemo& m = nearestMemo_;
    if (m.valid && m.meshVersion == meshVersion_ && m.point == p && m.extents == halfExtents) {
        out = m.out;
        ref = m.ref;
        return m.found;
    }
    float pt[3];
    ref = 0;
    bool found = !dtStatusFailed(query_->findNearestPoly(&p.x, &halfExtents.x, &filter_, &ref, pt)) && ref;
    if (found) out = vec(pt);
    m = {true, found, meshVersion_, p, halfExtents, found ? out : Vec3(0), found ? ref : 0};
    return found;
}

std::vector<Vec3> NavWorld::path(Vec3 from, Vec3 to) {
    ensureBuilt();
    std::vector<Vec3> out;
    Vec3 a, b;
    dtPolyRef ra, rb;
    if (!nearest(from, agentExtents(), a, ra)) return out;
    if (!nearest(to, Vec3(4.0f, 2 * settings_.agentHeight, 4.0f), b, rb)) return out;
    dtPolyRef polys[kMaxPath];
    int n = 0;
    query_->findPath(ra, rb, &a.x, &b.x, &filter_, polys, &n, kMaxPath);
    if (n == 0) return out;
    // An unreachable end: the path stops at the nearest point it can reach.
    if (polys[n - 1] != rb) query_->closestPointOnPoly(polys[n - 1], &b.x, &b.x, nullptr);
    float pts[kMaxStraight * 3];
    int m = 0;
    query_->findStraightPath(&a.x, &b.x, polys, n, pts, nullptr, nullptr, &m, kMaxStraight);
    for (int i = 0; i < m; ++i) out.push_back(vec(&pts[3 * i]));
    return out;
}

// ---------------------------------------------------------------- scene functions

NavMeshInfo navMeshInfo(const Scene& scene) {
    NavWorld* w = scene.module<NavWorld>();
    return w ? w->info() : NavMeshInfo{};
}

NavMeshInfo rebuildNavMesh(Scene& scene) {
    NavWorld* w = scene.module<NavWorld>();
    return w ? w->rebuild() : NavMeshInfo{};
}

std::optional<Vec3> nearestOnNavMesh(const Scene& scene, Vec3 point, float radius) {
    NavWorld* w = scene.module<NavWorld>();
    if (!w || !(radius >= 0)) return std::nullopt;
    w->ensureBuilt();
    Vec3 out;
    dtPolyRef ref;
    if (!w->nearest(point, Vec3(radius, w->settings().agentHeight, radius), out, ref)) return std::nullopt;
    return out;
}

std::vector<Vec3> findPath(const Scene& scene, Vec3 from, Vec3 to) {
    NavWorld* w = scene.module<NavWorld>();
    return w ? w->path(from, to) : std::vector<Vec3>{};
}

namespace {
// The initialiser does the work of registering the module; the constant's value is not read here.
[[maybe_unused]] const bool kRegistered =
    registerSceneModule({"navigation", 210, [](Scene& s) -> std::unique_ptr<SceneModule> {
                             return std::make_unique<NavWorld>(s);
                         }});
} // namespace

} // namespace gorvo
