// Building the navigation mesh with Recast, tile by tile, and reading its settings.
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/threads.h"
#include "engine/nav/nav_world.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>
#include <thread>

namespace gorvo::nav_detail {

namespace {

// Recast's messages, kept to go to our log once the tiles are built (tiles are built on several
// threads; the log is not for them).
class RecastLog : public rcContext {
public:
    // The true passed to rcContext turns its logging on; with it off, Recast would not call doLog.
    explicit RecastLog(std::string scene) : rcContext(true), scene_(std::move(scene)) {}
    // Each thread writes to a RecastLog of its own, so this list needs no lock; it is read after
    // the thread is joined or by the thread that filled it.
    std::vector<std::string> errors;

protected:
    // Progress and warning messages are dropped. The text is cut by the length Recast gives, with
    // a negative one taken as empty.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR)
            errors.push_back("navigation mesh of " + scene_ + ": " +
                             std::string(msg, static_cast<std::size_t>(std::max(len, 0))));
    }

private:
    std::string scene_;
};

// The free function is part of the type, so the deleter holds no state and each early return in
// buildTile releases what was allocated up to then.
template <class T, void (*Free)(T*)>
struct RcDeleter {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using Compact =
    std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using Detail = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Must agree with the include flags NavWorld sets on its query filter (1): a polygon without this
// bit is passed over by every search using that filter.
constexpr unsigned short kWalkFlag = 1;

// The bits needed to number v things, rounded up: 1 gives 0, 5 gives 3, 8 gives 3.
int ilog2(unsigned v) {
    int r = 0;
    while ((1u << r) < v) ++r;
    return r;
}

// A plain handle: copying it does not copy the bytes. Whoever holds the last non-null data must
// give it to a mesh or to dtFree.
struct TileData {
    unsigned char* data = nullptr;
    int size = 0;
    int polys = 0;
};

// One tile: rasterise its triangles, keep what the agent can stand on and reach, and turn it
// into polygons.
TileData buildTile(RecastLog& ctx, const rcConfig& base, const std::vector<float>& verts,
                   const std::vector<int>& tris, const std::vector<int>& mine, int tx, int ty,
                   const float* origin, const NavSettings& s) {
    // Each early return below leaves data null, which callers read as a tile with nothing to walk
    // on, whether a step failed or nothing was walkable.
    TileData out;
    rcConfig cfg = base;
    // The tile's own square is widened by the border on all four sides, so that erosion and
    // regions at its edge see the neighbours' geometry and adjoining tiles meet. Height is left as
    // the whole mesh has it.
    float tileWorld = static_cast<float>(cfg.tileSize) * cfg.cs;
    cfg.bmin[0] = origin[0] + static_cast<float>(tx) * tileWorld;
    cfg.bmin[2] = origin[2] + static_cast<float>(ty) * tileWorld;
    cfg.bmax[0] = cfg.bmin[0] + tileWorld;
    cfg.bmax[2] = cfg.bmin[2] + tileWorld;
    float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] -= border;
    cfg.bmin[2] -= border;
    cfg.bmax[0] += border;
    cfg.bmax[2] += border;

    Heightfield solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return out;
    // Indices into the shared vertex array, just for the triangles of this tile; the vertices
    // themselves are not copied.
    std::vector<int> local;
    local.reserve(mine.size() * 3);
    for (int t : mine) local.insert(local.end(), {tris[3 * t], tris[3 * t + 1], tris[3 * t + 2]});
    int ntris = static_cast<int>(mine.size());
    // Zero is Recast's unwalkable area. Triangles too steep keep it but are still rasterised
    // below, so a wall blocks the way instead of vanishing.
    std::vector<unsigned char> areas(mine.size(), 0);
    int nverts = static_cast<int>(verts.size() / 3);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nverts, local.data(), ntris,
                            areas.data());
    if (!rcRasterizeTriangles(&ctx, verts.data(), nverts, local.data(), areas.data(), ntris, *solid,
                              cfg.walkableClimb))
        return out;
    // The order matters: this filter makes low steps walkable again and would undo the ledge
    // filter if it ran after it. The third drops spans with too little room overhead.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Compact chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return out;
    // The compact field holds all that is needed from here on, so the larger one is freed early;
    // several threads may each have one at the same time.
    solid.reset();
    // Walkable ground shrinks by the agent's radius, so a path may treat the agent as a point and
    // its body still clears the walls.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return out;
    // rcBuildRegions grows its regions from this distance field, so it has to be built first, and
    // after the erosion that changes the area.
    if (!rcBuildDistanceField(&ctx, *chf)) return out;
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return out;
    Contours cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return out;
    // No contours is an ordinary result, for a tile of walls only, say, and so leaves no message.
    if (cset->nconts == 0) return out;
    PolyMesh pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return out;
    Detail dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return out;
    if (pmesh->npolys == 0) return out;
    // Detour keeps vertex numbers in 16 bits and would refuse this tile. The message joins
    // Recast's own, to be logged later by the thread that collects them.
    if (pmesh->nverts >= 0xffff) {
        ctx.errors.push_back("a navigation tile has too many vertices; raise the navigation cellSize");
        return out;
    }
    // Recast leaves the flags to its caller. Without this step the polygons would exist but no
    // filter asking for kWalkFlag would find them.
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

    dtNavMeshCreateParams p;
    // The zeros also stand for the parts not used here, such as off-mesh connections.
    std::memset(&p, 0, sizeof(p));
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = pmesh->flags;
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    // These three are in world units, unlike their namesakes in cfg, which count cells.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.stepHeight;
    p.tileX = tx;
    p.tileY = ty;
    p.tileLayer = 0;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    // Detour copies everything into one block it allocates, so the Recast meshes may go when this
    // function returns. That block becomes the caller's.
    if (!dtCreateNavMeshData(&p, &out.data, &out.size)) {
        out = TileData{};
        return out;
    }
    // Kept beside the data because the size of the polygon ids depends on the fullest tile.
    out.polys = pmesh->npolys;
    return out;
}

// Turns settings in world units into cells. Height and radius round up and the step rounds down,
// so the grid does not let an agent through where the settings would not. With the defaults, cs is
// about 0.167 and ch about 0.083: height 2 becomes 24 cells, radius 0.5 becomes 3, and step 0.4,
// which is 4.8 cells, becomes 4.
rcConfig meshConfig(const NavSettings& s, float cs, float ch, const float* bmin, const float* bmax) {
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = cs;
    cfg.ch = ch;
    cfg.walkableSlopeAngle = s.maxSlope;
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.stepHeight / ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas in cells: isolated patches under 64 are dropped, and regions under 400 are merged into
    // a neighbour where possible. At the default cell size 64 cells are about 1.8 square units.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cs * 6;
    cfg.detailSampleMaxError = ch;
    cfg.tileSize = s.tileSize;
    // The eroded radius plus a few cells to spare. With the defaults that is 3 + 3 = 6, so a tile
    // of 64 cells is rasterised 64 + 2 * 6 = 76 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    return cfg;
}

// A missing key gives the fallback silently; a value of the wrong type or out of range gives it
// with a warning, so one bad setting does not spoil the others.
float readPositive(const nlohmann::json& j, const char* key, float fallback, float lo, float hi,
                   const std::string& scene) {
    if (!j.contains(key)) return fallback;
    const auto& v = j[key];
    if (v.is_number()) {
        double d = v.get<double>();
        if (d >= lo && d <= hi) return static_cast<float>(d);
    }
    logWarning("scene " + scene + ": settings navigation." + key + " must be a number from " +
               std::to_string(lo) + " to " + std::to_string(hi) + "; using " + std::to_string(fallback));
    return fallback;
}

} // namespace

// Never fails: whatever can't be used keeps its default, and the scene still gets a mesh.
NavSettings readNavSettings(const Scene& scene) {
    NavSettings s;
    const auto& all = scene.settings();
    if (!all.is_object() || !all.contains("navigation")) return s;
    const auto& j = all["navigation"];
    if (!j.is_object()) {
        logWarning("scene " + scene.name() +
                   ": settings \"navigation\" must be an object; using the defaults");
        return s;
    }
    static const char* known[] = {"agentRadius", "agentHeight", "stepHeight", "maxSlope",
                                  "cellSize",    "cellHeight",  "tileSize",   "layers"};
    // An unknown key is reported but otherwise ignored, so a misspelt setting shows up in the log
    // instead of silently doing nothing.
    for (auto& item : j.items()) {
        const std::string& k = item.key();
        if (std::none_of(std::begin(known), std::end(known), [&](const char* n) { return k == n; }))
            logWarning("scene " + scene.name() + ": settings navigation has no setting \"" + k + "\"");
    }
    const std::string& n = scene.name();
    s.agentRadius = readPositive(j, "agentRadius", s.agentRadius, 0.05f, 10, n);
    s.agentHeight = readPositive(j, "agentHeight", s.agentHeight, 0.1f, 20, n);
    s.stepHeight = readPositive(j, "stepHeight", s.stepHeight, 0, 5, n);
    s.maxSlope = readPositive(j, "maxSlope", s.maxSlope, 0, 89, n);
    // The fallback 0 for both cell sizes means "derive it", which is done where the mesh is built.
    s.cellSize = readPositive(j, "cellSize", 0, 0.02f, 2, n);
    s.cellHeight = readPositive(j, "cellHeight", 0, 0.01f, 2, n);
    // Read as a float and cut to whole cells: 64.7 becomes 64.
    s.tileSize = static_cast<int>(readPositive(j, "tileSize", static_cast<float>(s.tileSize), 16, 512, n));
    if (j.contains("layers")) {
        // readLayerMask reports through a LoadContext. This one just keeps the last message, to be
        // worded into the warning below, and does nothing about objects or assets.
        struct Quiet : LoadContext {
            std::string message;
            void error(const std::string& m) override { message = m; }
            void resolveObject(const Json&, std::function<std::string(GameObject*)>) override {}
            void resolveTemplate(const Json&, std::function<void(GameObject*)>) override {}
            std::shared_ptr<void> loadAsset(const std::string&, const std::string&) override {
                return nullptr;
            }
        } ctx;
        // Read into a separate mask, so a failed read leaves the default in s.layers.
        LayerMask m;
        if (detail::readLayerMask(j["layers"], ctx, m))
            s.layers = m;
        else
            logWarning("scene " + n + ": settings navigation.layers: " + ctx.message + "; using every layer");
    }
    return s;
}

// A mesh being built: the tiles are independent, so helper threads (as many as the device has
// cores, less the one that asked, up to one a tile) and the thread that waits for the mesh take
// tiles from one list; they are put together in order, so the mesh is the same however many
// threads built it.
struct NavBuild {
    std::chrono::steady_clock::time_point started;
    NavSettings settings;
    std::string scene;
    BuiltMesh out;      // the info; the mesh once finished
    bool tiled = false; // there are tiles to build (else `out` is the whole answer)
    std::vector<float> verts;
    std::vector<int> tris;
    rcConfig cfg{};
    float bmin[3] = {0, 0, 0};
    float tileWorld = 0;
    int tw = 0, th = 0;
    // Triangle numbers for each tile of the grid, at index z * tw + x.
    std::vector<std::vector<int>> perTile;
    std::vector<int> todo; // tiles with triangles
    std::vector<TileData> tiles;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> cancelled{false};
    // Held by pointer, since helpers keep the address of their log while this vector still grows.
    std::vector<std::unique_ptr<RecastLog>> logs; // one a thread
    std::vector<std::thread> helpers;
    bool finished = false;

    // Run by the helpers and the finishing thread alike. fetch_add gives each k to one thread, so
    // no tile is built twice. Cancelling is seen between tiles, not inside one.
    void work(RecastLog& ctx) {
        for (std::size_t k;
             !cancelled.load(std::memory_order_relaxed) && (k = next.fetch_add(1)) < todo.size();) {
            // The grid index is split back into column and row: with tw = 5, tile 13 is x = 3, z =
            // 2.
            int i = todo[k];
            tiles[k] = buildTile(ctx, cfg, verts, tris, perTile[static_cast<std::size_t>(i)], i % tw, i / tw,
                                 bmin, settings);
        }
    }
    // After this the results of all helpers can be read. The list is cleared, so the destructor
    // calling it again after a finish does nothing.
    void join() {
        for (auto& h : helpers)
            if (h.joinable()) h.join();
        helpers.clear();
    }
    // The order is needed: helpers still write into tiles until joined, so freeing comes last.
    // Tiles handed on to a mesh are null here and cost nothing.
    ~NavBuild() {
        cancelled = true;
        join();
        for (auto& t : tiles) dtFree(t.data);
    }
};

// Defined here because NavBuild is an incomplete type in the header.
void NavBuildDeleter::operator()(NavBuild* b) const {
    delete b;
}

// Each early return leaves tiled false, and the finish then gives an info with the settings in it
// and no mesh. Helpers refer to the NavBuild on the heap, so the pointer to it may be moved while
// they run.
NavBuildPtr startNavMeshBuild(std::vector<Vec3> triangles, const NavSettings& s,
                              const std::string& sceneName) {
    NavBuildPtr build(new NavBuild);
    NavBuild& b = *build;
    b.started = std::chrono::steady_clock::now();
    b.settings = s;
    b.scene = sceneName;
    NavMeshInfo& info = b.out.info;
    info.agentRadius = s.agentRadius;
    info.agentHeight = s.agentHeight;
    info.stepHeight = s.stepHeight;
    info.maxSlope = s.maxSlope;
    // buildTiles derives both sizes by the same formulas; changing one place alone would make its
    // tiles disagree with the mesh. A radius of 0.5 gives about 0.167; a radius of 3 gives 1, cut
    // to 0.5.
    float cs = s.cellSize > 0 ? s.cellSize : std::clamp(s.agentRadius / 3.0f, 0.05f, 0.5f);
    float ch = s.cellHeight > 0 ? s.cellHeight : std::clamp(cs * 0.5f, 0.02f, 0.5f);
    info.cellSize = cs;
    info.cellHeight = ch;
    if (triangles.size() < 3) return build;

    std::vector<float>& verts = b.verts;
    verts.reserve(triangles.size() * 3);
    std::vector<int>& tris = b.tris;
    tris.reserve(triangles.size());
    float bmin[3] = {1e30f, 1e30f, 1e30f}, bmax[3] = {-1e30f, -1e30f, -1e30f};
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const Vec3& v = triangles[i];
        // One infinite or NaN coordinate would ruin the bounds and the grid, so the whole build is
        // given up.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return build;
        verts.insert(verts.end(), {v.x, v.y, v.z});
        // Corners are not shared between triangles: triangle t has the vertices 3t, 3t + 1 and 3t
        // + 2.
        tris.push_back(static_cast<int>(i));
        for (int k = 0; k < 3; ++k) {
            bmin[k] = std::min(bmin[k], v[k]);
            bmax[k] = std::max(bmax[k], v[k]);
        }
    }
    // Headroom for an agent on the highest surface. It stays in the layout's bounds, and
    // buildTiles takes it off again when it checks a change.
    bmax[1] += s.agentHeight;
    rcVcopy(b.bmin, bmin);

    rcConfig& cfg = b.cfg;
    cfg = meshConfig(s, cs, ch, bmin, bmax);

    float tileWorld = static_cast<float>(cfg.tileSize) * cs;
    b.tileWorld = tileWorld;
    // At least one tile, even for geometry with no width. With tiles of 10.67 units, a width of 25
    // gives 2.34, so 3 tiles.
    int tw = std::max(1, static_cast<int>(std::ceil((bmax[0] - bmin[0]) / tileWorld)));
    int th = std::max(1, static_cast<int>(std::ceil((bmax[2] - bmin[2]) / tileWorld)));
    // Multiplied as long long so that a huge grid can't overflow the test. At most 65536 tiles
    // take 16 bits of the polygon id.
    if (static_cast<long long>(tw) * th > (1 << 16)) {
        logWarning("navigation mesh of " + sceneName + ": the scene spans " + std::to_string(tw * th) +
                   " tiles; raise the navigation cellSize or tileSize");
        return build;
    }
    b.tw = tw;
    b.th = th;

    // Each triangle goes to every tile its bounds touch, border included.
    std::vector<std::vector<int>>& perTile = b.perTile;
    perTile.resize(static_cast<std::size_t>(tw * th));
    float border = static_cast<float>(cfg.borderSize) * cs;
    for (int t = 0; static_cast<std::size_t>(t) < tris.size() / 3; ++t) {
        float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
        for (int k = 0; k < 3; ++k) {
            const float* v = &verts[static_cast<std::size_t>(3 * tris[3 * t + k])];
            lo[0] = std::min(lo[0], v[0]);
            hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]);
            hi[1] = std::max(hi[1], v[2]);
        }
        // With a border of 1 and tiles of 10.67, a triangle from 9 to 10 reaches 8 to 11 and so
        // goes to tiles 0 and 1. The clamp keeps an edge triangle's border from leaving the grid.
        int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - border - bmin[0]) / tileWorld)), 0, tw - 1);
        int x1 = std::clamp(static_cast<int>(std::floor((hi[0] + border - bmin[0]) / tileWorld)), 0, tw - 1);
        int y0 = std::clamp(static_cast<int>(std::floor((lo[1] - border - bmin[2]) / tileWorld)), 0, th - 1);
        int y1 = std::clamp(static_cast<int>(std::floor((hi[1] + border - bmin[2]) / tileWorld)), 0, th - 1);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) perTile[static_cast<std::size_t>(y * tw + x)].push_back(t);
    }
    for (int i = 0; i < tw * th; ++i)
        if (!perTile[static_cast<std::size_t>(i)].empty()) b.todo.push_back(i);
    // Given its full size before any thread starts, so the vector does not move while they write
    // to it.
    b.tiles.resize(b.todo.size());
    b.tiled = true;

    // hardware_concurrency may answer 0 when it does not know, hence the lower limit of 1.
    unsigned cores = kHelperThreads ? std::max(1u, std::thread::hardware_concurrency()) : 1u;
    // The count includes the thread that will finish the build, so the loop starts at 1: four
    // cores and ten tiles give three helpers. With a count of 1, all the work waits for the
    // finish.
    std::size_t threads = std::min<std::size_t>({cores, b.todo.size(), 8});
    b.logs.push_back(std::make_unique<RecastLog>(sceneName)); // the one that waits
    for (std::size_t t = 1; t < threads; ++t) {
        b.logs.push_back(std::make_unique<RecastLog>(sceneName));
        RecastLog* log = b.logs.back().get();
        try {
            b.helpers.emplace_back([&b, log] { b.work(*log); });
        } catch (const std::system_error&) {
            break; // no more threads: the one that waits builds the rest
        }
    }
    return build;
}

// Works once: a second call returns an empty mesh, since the tiles were handed on by the first.
BuiltMesh finishNavMeshBuild(NavBuild& b) {
    BuiltMesh out;
    if (b.finished) return out;
    b.finished = true;
    if (!b.tiled) return std::move(b.out);
    // Returns when no tile is left to claim, while helpers may still be on their last ones, so the
    // join must follow.
    b.work(*b.logs[0]);
    b.join();
    for (auto& l : b.logs)
        for (auto& e : l->errors) logWarning(e);

    out.info = b.out.info;
    NavMeshInfo& info = out.info;
    struct Built {
        TileData data;
        int x, y;
    };
    std::vector<Built> built;
    int maxPolys = 1;
    for (std::size_t k = 0; k < b.todo.size(); ++k) {
        if (!b.tiles[k].data) continue;
        maxPolys = std::max(maxPolys, b.tiles[k].polys);
        built.push_back({b.tiles[k], b.todo[k] % b.tw, b.todo[k] / b.tw});
        // Ownership moves to built; left in place, the bytes would be freed a second time by
        // ~NavBuild.
        b.tiles[k] = TileData{}; // handed on
    }
    // For the exits before any tile has been added, while the bytes still belong to this function.
    auto freeAll = [&] {
        for (auto& t : built) dtFree(t.data.data);
    };
    if (built.empty()) return out;

    // Detour packs tile, polygon and a reuse counter into one 32-bit id and wants at least 10 bits
    // for the counter, which leaves 22. For 15 tiles (4 bits) and at most 100 polygons (7 bits),
    // three spare bits make 10, so a tile may grow to 1024 polygons.
    int tileBits = ilog2(static_cast<unsigned>(b.tw * b.th));
    int polyBits = ilog2(static_cast<unsigned>(maxPolys));
    // Room for tiles built again with more polygons (a way shown later), where the ids allow.
    polyBits = std::max(polyBits, std::min(polyBits + 3, 22 - tileBits));
    if (tileBits + polyBits > 22) {
        logWarning("navigation mesh of " + b.scene +
                   " is too large for its polygon ids; raise the navigation cellSize");
        freeAll();
        return out;
    }
    dtNavMeshParams params;
    std::memset(&params, 0, sizeof(params));
    // The same origin and tile width as the grid in buildTile; otherwise tiles would land in the
    // wrong cells.
    rcVcopy(params.orig, b.bmin);
    params.tileWidth = b.tileWorld;
    params.tileHeight = b.tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    out.mesh.reset(dtAllocNavMesh());
    if (!out.mesh || dtStatusFailed(out.mesh->init(&params))) {
        freeAll();
        out.mesh.reset();
        return out;
    }
    info.boundsMin = Vec3(1e30f);
    info.boundsMax = Vec3(-1e30f);
    for (auto& t : built) {
        dtTileRef ref = 0;
        // With DT_TILE_FREE_DATA the mesh frees the bytes, but only if it accepts the tile; a
        // refused one is freed here and left out.
        if (dtStatusFailed(out.mesh->addTile(t.data.data, t.data.size, DT_TILE_FREE_DATA, 0, &ref))) {
            dtFree(t.data.data);
            continue;
        }
        const dtMeshTile* tile = out.mesh->getTileByRef(ref);
        ++info.tiles;
        info.polygons += tile->header->polyCount;
        // These bounds enclose the walkable surface itself, so they are usually smaller than those
        // in the layout, which cover all the geometry.
        for (int v = 0; v < tile->header->vertCount; ++v)
            for (int k = 0; k < 3; ++k) {
                info.boundsMin[k] = std::min(info.boundsMin[k], tile->verts[3 * v + k]);
                info.boundsMax[k] = std::max(info.boundsMax[k], tile->verts[3 * v + k]);
            }
    }
    // What buildTiles needs later to place new tiles on the same grid and to tell when they no
    // longer fit.
    out.layout.tilesX = b.tw;
    out.layout.tilesZ = b.th;
    out.layout.polyLimit = 1 << polyBits;
    out.layout.boundsMin = Vec3(b.cfg.bmin[0], b.cfg.bmin[1], b.cfg.bmin[2]);
    out.layout.boundsMax = Vec3(b.cfg.bmax[0], b.cfg.bmax[1], b.cfg.bmax[2]);
    info.built = info.tiles > 0;
    // Every tile was refused: no mesh is returned, and the bounds go back from their extreme
    // starting values to zero.
    if (!info.built) {
        out.mesh.reset();
        info.boundsMin = info.boundsMax = Vec3(0);
    }
    // Time passed since the start, including whatever the caller did between the two halves.
    info.buildMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - b.started).count();
    return out;
}

BuiltMesh buildNavMesh(const std::vector<Vec3>& triangles, const NavSettings& s,
                       const std::string& sceneName) {
    NavBuildPtr b = startNavMeshBuild(triangles, s, sceneName);
    return finishNavMeshBuild(*b);
}

// Frees tiles that never reached a mesh, as when the result does not fit or is dropped; putTiles
// clears the pointers it has dealt with.
TileRebuild::~TileRebuild() {
    for (auto& t : tiles) dtFree(t.data);
}

// Until the end is reached fits stays false, so each early return asks for a whole new mesh.
TileRebuild buildTiles(const MeshLayout& layout, float tileWidth, const std::vector<Vec3>& triangles,
                       const NavSettings& s, Vec3 lo, Vec3 hi, const std::string& sceneName) {
    TileRebuild out;
    float cs = s.cellSize > 0 ? s.cellSize : std::clamp(s.agentRadius / 3.0f, 0.05f, 0.5f);
    float ch = s.cellHeight > 0 ? s.cellHeight : std::clamp(cs * 0.5f, 0.02f, 0.5f);
    float bmin[3] = {layout.boundsMin.x, layout.boundsMin.y, layout.boundsMin.z};
    float bmax[3] = {layout.boundsMax.x, layout.boundsMax.y, layout.boundsMax.z};
    rcConfig cfg = meshConfig(s, cs, ch, bmin, bmax);
    float tileWorld = static_cast<float>(cfg.tileSize) * cs;
    // Settings that give another tile width can't be used on this grid.
    if (std::fabs(tileWorld - tileWidth) > 1e-4f) return out;
    // What changed must lie within the space the mesh was laid out over, below its headroom.
    for (int k = 0; k < 3; ++k)
        if (lo[k] < bmin[k] - 1e-3f || hi[k] > bmax[k] - (k == 1 ? s.agentHeight : 0) + 1e-3f) return out;
    // A change also affects tiles that see it just through their border, so the range is widened:
    // with a border of 1 and tiles of 10.67, a change from 10 to 10.2 rebuilds tiles 0 and 1.
    float border = static_cast<float>(cfg.borderSize) * cs;
    auto tileOf = [&](float v, int axis, int count) {
        return std::clamp(static_cast<int>(std::floor((v - bmin[axis]) / tileWorld)), 0, count - 1);
    };
    int x0 = tileOf(lo.x - border, 0, layout.tilesX), x1 = tileOf(hi.x + border, 0, layout.tilesX);
    int z0 = tileOf(lo.z - border, 2, layout.tilesZ), z1 = tileOf(hi.z + border, 2, layout.tilesZ);

    std::vector<float> verts;
    verts.reserve(triangles.size() * 3);
    std::vector<int> tris;
    tris.reserve(triangles.size());
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const Vec3& v = triangles[i];
        verts.insert(verts.end(), {v.x, v.y, v.z});
        tris.push_back(static_cast<int>(i));
    }
    RecastLog ctx(sceneName);
    bool fits = true;
    // Stops at the first tile that does not fit; those already built stay in out and are freed
    // with it.
    for (int tz = z0; tz <= z1 && fits; ++tz)
        for (int tx = x0; tx <= x1 && fits; ++tx) {
            // The triangles whose bounds touch this tile, border included.
            float tlo[2] = {bmin[0] + static_cast<float>(tx) * tileWorld - border,
                            bmin[2] + static_cast<float>(tz) * tileWorld - border};
            // The lower corner is already one border out, so two borders are added to reach the
            // far side.
            float thi[2] = {tlo[0] + tileWorld + 2 * border, tlo[1] + tileWorld + 2 * border};
            std::vector<int> mine;
            for (int t = 0; static_cast<std::size_t>(t) < tris.size() / 3; ++t) {
                float mn[2] = {1e30f, 1e30f}, mx[2] = {-1e30f, -1e30f};
                for (int k = 0; k < 3; ++k) {
                    const float* v = &verts[static_cast<std::size_t>(3 * tris[3 * t + k])];
                    mn[0] = std::min(mn[0], v[0]);
                    mx[0] = std::max(mx[0], v[0]);
                    mn[1] = std::min(mn[1], v[2]);
                    mx[1] = std::max(mx[1], v[2]);
                }
                if (mx[0] >= tlo[0] && mn[0] <= thi[0] && mx[1] >= tlo[1] && mn[1] <= thi[1])
                    mine.push_back(t);
            }
            TileData d;
            // With no triangles, data stays null and the entry is still added, so that putTiles
            // removes the old tile there.
            if (!mine.empty()) d = buildTile(ctx, cfg, verts, tris, mine, tx, tz, bmin, s);
            // More polygons than the mesh's ids can number; the number of id bits is fixed when
            // the mesh is made.
            if (d.data && d.polys > layout.polyLimit) fits = false;
            out.tiles.push_back({d.data, d.size, tx, tz});
        }
    out.errors = std::move(ctx.errors);
    out.fits = fits;
    return out;
}

// The old tile goes first because Detour refuses a second one at the same place. References to its
// polygons stop being valid, so callers must look theirs up again.
int putTiles(dtNavMesh& mesh, TileRebuild& r) {
    int put = 0;
    for (auto& t : r.tiles) {
        if (dtTileRef old = mesh.getTileRefAt(t.x, t.z, 0)) mesh.removeTile(old, nullptr, nullptr);
        if (t.data && dtStatusFailed(mesh.addTile(t.data, t.size, DT_TILE_FREE_DATA, 0, nullptr)))
            dtFree(t.data);
        // Cleared in the failed case too, where the bytes were just freed, so that ~TileRebuild
        // leaves them alone.
        t.data = nullptr; // the mesh's now
        // Counts places dealt with, including those left empty.
        ++put;
    }
    return put;
}

// All tiles are built before the first is put in, which is how the mesh stays untouched on
// failure; rebuilt is then 0.
bool rebuildTiles(dtNavMesh& mesh, const MeshLayout& layout, const std::vector<Vec3>& triangles,
                  const NavSettings& s, Vec3 lo, Vec3 hi, const std::string& sceneName, int& rebuilt) {
    rebuilt = 0;
    TileRebuild r = buildTiles(layout, mesh.getParams()->tileWidth, triangles, s, lo, hi, sceneName);
    for (auto& e : r.errors) logWarning(e);
    if (!r.fits) return false;
    rebuilt = putTiles(mesh, r);
    return true;
}

} // namespace gorvo::nav_detail
