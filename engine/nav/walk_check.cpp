// The scene checker's walks: a navigation mesh for the player's size, and what holds a point.
#include "engine/core/scene.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics.h"
#include "engine/physics/static_geometry.h"

#include <DetourNavMesh.h>
#include <algorithm>
#include <unordered_set>

namespace gorvo {

using namespace nav_detail;

// Builds a navigation mesh from a scene's static solid colliders for one walker's size, then
// answers which places that walker can get to. buildWalkCheck gathers triangles and makes the mesh
// and its query, walkFrom floods the mesh from the starts and marks polygons, and reaches looks
// for a marked polygon near a point. So walkFrom has to run before reaches can say yes, and marks
// add up over calls. solidCollidersAt needs no mesh and tests the gathered colliders directly.
struct WalkCheck::Impl {
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query;
    dtQueryFilter filter;
    float height = 1.8f;
    std::unordered_set<dtPolyRef> marked;
};

WalkCheck::WalkCheck() : impl_(std::make_unique<Impl>()) {}
WalkCheck::~WalkCheck() = default;

bool WalkCheck::built() const {
    return impl_->query != nullptr;
}

namespace {

// The static solid colliders as the scene holds them, not as its physics world does: the checker
// runs on scenes that are built but not started, whose world holds nothing yet.
void gatherSolids(const GameObject& o, bool included, bool moving, const LayerMask& layers,
                  const std::vector<const GameObject*>& alsoUnder, std::vector<const Collider*>& out) {
    bool forced = std::find(alsoUnder.begin(), alsoUnder.end(), &o) != alsoUnder.end();
    // An inactive object ends the descent here, children included, unless alsoUnder lists it; a
    // listed one counts as active.
    included = forced || (included && o.activeSelf());
    if (!included) return;
    // Once set, this holds for the whole subtree: a collider on a child of a rigid body moves with
    // it, so it is no fixed ground, even under a listed object.
    moving = moving || o.get<RigidBody>() || o.get<CharacterCapsule>();
    if (!moving) {
        for (auto& c : o.components()) {
            auto* col = dynamic_cast<Collider*>(c.get());
            if (!col || !col->enabled() || col->isTrigger || !layers.contains(col->layerIndex())) continue;
            out.push_back(col);
        }
    }
    for (GameObject* child : o.transform().children())
        gatherSolids(*child, true, moving, layers, alsoUnder, out);
}

std::vector<const Collider*> solids(const Scene& scene, const LayerMask& layers,
                                    const std::vector<const GameObject*>& alsoUnder) {
    std::vector<const Collider*> out;
    for (GameObject* root : scene.roots()) gatherSolids(*root, true, false, layers, alsoUnder, out);
    return out;
}

} // namespace

std::unique_ptr<WalkCheck> buildWalkCheck(const Scene& scene, const Walker& walker,
                                          const std::vector<const GameObject*>& alsoUnder) {
    std::unique_ptr<WalkCheck> check(new WalkCheck());
    NavSettings settings = readNavSettings(scene);
    settings.agentRadius = walker.radius;
    settings.agentHeight = walker.height;
    settings.stepHeight = walker.stepHeight;
    settings.maxSlope = walker.maxSlope;
    std::vector<Vec3> tris;
    for (const Collider* c : solids(scene, settings.layers, alsoUnder)) appendColliderTriangles(*c, tris);
    BuiltMesh built = buildNavMesh(tris, settings, scene.name() + " (walk check)");
    // A failed build still returns an object, not null; built() is then false, and walkFrom and
    // reaches answer false.
    if (!built.mesh) return check;
    WalkCheck::Impl& im = *check->impl_;
    im.mesh = std::move(built.mesh);
    im.height = walker.height;
    im.query.reset(dtAllocNavMeshQuery());
    if (!im.query || dtStatusFailed(im.query->init(im.mesh.get(), 2048))) im.query.reset();
    return check;
}

bool WalkCheck::walkFrom(const std::vector<Vec3>& starts) {
    Impl& im = *impl_;
    if (!im.query) return false;
    std::vector<dtPolyRef> open;
    for (Vec3 p : starts) {
        float c[3] = {p.x, p.y, p.z}, ext[3] = {1.0f, im.height, 1.0f}, near[3];
        dtPolyRef ref = 0;
        // The search can succeed and find nothing, which leaves ref at 0, so both are tested.
        if (dtStatusSucceed(im.query->findNearestPoly(c, ext, &im.filter, &ref, near)) && ref)
            if (im.marked.insert(ref).second) open.push_back(ref);
    }
    bool any = !open.empty();
    while (!open.empty()) {
        dtPolyRef ref = open.back();
        open.pop_back();
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        if (dtStatusFailed(im.mesh->getTileAndPolyByRef(ref, &tile, &poly))) continue;
        for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next) {
            dtPolyRef next = tile->links[l].ref;
            // Marking on insertion puts a polygon on the stack at most once, so the flood ends
            // although neighbours link back to each other.
            if (next && im.marked.insert(next).second) open.push_back(next);
        }
    }
    return any;
}

// The extents are half sizes: across 0.5 and up 1 search a box 1 wide and 2 high centred on the
// point. Polygons are matched by their bounds, so a yes means near the box, not exactly inside it.
bool WalkCheck::reaches(Vec3 point, float across, float up) const {
    const Impl& im = *impl_;
    if (!im.query) return false;
    float c[3] = {point.x, point.y, point.z}, ext[3] = {across, up, across};
    dtPolyRef refs[128];
    int n = 0;
    im.query->queryPolygons(c, ext, &im.filter, refs, &n, 128);
    for (int i = 0; i < n; ++i)
        if (im.marked.count(refs[i])) return true;
    return false;
}

std::vector<const Collider*> solidCollidersAt(const Scene& scene, Vec3 point) {
    std::vector<const Collider*> out;
    for (const Collider* c : solids(scene, readNavSettings(scene).layers, {}))
        if (colliderHolds(*c, point)) out.push_back(c);
    return out;
}

} // namespace gorvo
