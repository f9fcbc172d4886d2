// The navigation mesh following the level geometry: which colliders it is made of, and the tiles
// built again around what was shown, hidden or moved, on a helper thread.
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/threads.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics.h"
#include "engine/physics/static_geometry.h"

#include <system_error>

namespace gorvo {

using namespace nav_detail;

bool NavWorld::lookAtLayout(Vec3& lo, Vec3& hi) {
    StaticGeometry* geometry = staticGeometry(scene_);
    lo = Vec3(1e30f);
    hi = Vec3(-1e30f);
    if (!geometry) return false;
    bool changed = false;
    auto widen = [&](Vec3 a, Vec3 b) {
        lo = glm::min(lo, a);
        hi = glm::max(hi, b);
        changed = true;
    };
    for (auto& [c, p] : pieces_) p.present = false;
    std::vector<Vec3> tris;
    geometry->staticSolids(solids_);
    for (const StaticSolid& solid : solids_) {
        Collider* c = solid.collider;
        if (!settings_.layers.contains(c->layerIndex())) continue;
        Piece& p = pieces_[c];
        if (p.collider.get() != c) p = Piece{refTo(*c), solid.version}; // new (or a new one in its place)
        p.present = true;
        if (solid.version != p.version) p.moved = true;
        bool want = !p.moved;
        if (want == p.inMesh) continue;
        if (want) {
            tris.clear();
            geometry->appendSolidTriangles(*c, tris);
            p.lo = Vec3(1e30f);
            p.hi = Vec3(-1e30f);
            for (const Vec3& v : tris) {
                p.lo = glm::min(p.lo, v);
                p.hi = glm::max(p.hi, v);
            }
            if (tris.empty()) continue;
        }
        widen(p.lo, p.hi);
        p.inMesh = want;
    }
    for (auto it = pieces_.begin(); it != pieces_.end();) {
        Piece& p = it->second;
        if (!p.present && p.inMesh) {
            widen(p.lo, p.hi);
            p.inMesh = false;
        }
        // Gone for good: nothing to remember.
        if (!p.collider) {
            it = pieces_.erase(it);
            continue;
        }
        ++it;
    }
    return changed;
}

std::vector<Vec3> NavWorld::meshTriangles() const {
    std::vector<Vec3> tris;
    if (StaticGeometry* geometry = staticGeometry(scene_)) {
        std::vector<StaticSolid> solids;
        geometry->staticSolids(solids);
        for (const StaticSolid& solid : solids) {
            auto it = pieces_.find(solid.collider);
            if (it != pieces_.end() && it->second.inMesh)
                geometry->appendSolidTriangles(*solid.collider, tris);
        }
    }
    return tris;
}

// The level geometry changed since the last look: the tiles around the change are built again
// (the whole mesh when the change reaches beyond the space it was laid out over).
void NavWorld::followLayout() {
    StaticGeometry* geometry = staticGeometry(scene_);
    if (!geometry || !loaded_ || !layoutKnown_) return;
    if (geometry->geometryChanges() == layoutSeen_) return;
    layoutSeen_ = geometry->geometryChanges();
    Vec3 lo, hi;
    if (!lookAtLayout(lo, hi)) return;
    if (pending_) {
        // Nobody has needed the mesh yet: the change waits for it.
        dirty_ = true;
        dirtyLo_ = glm::min(dirtyLo_, lo);
        dirtyHi_ = glm::max(dirtyHi_, hi);
        return;
    }
    applyChange(lo, hi);
}

void NavWorld::applyChange(Vec3 lo, Vec3 hi) {
    dirtyLo_ = Vec3(1e30f);
    dirtyHi_ = Vec3(-1e30f);
    if (job_) {
        queuedLo_ = queued_ ? glm::min(queuedLo_, lo) : lo;
        queuedHi_ = queued_ ? glm::max(queuedHi_, hi) : hi;
        queued_ = true;
        return;
    }
    if (!mesh_) {
        buildAllAgain();
        return;
    }
    startTileJob(lo, hi);
}

void NavWorld::buildAllAgain() {
    // Agents keep their destinations through a whole new mesh.
    std::vector<std::pair<AgentSlot*, Vec3>> heading;
    for (auto& s : agents_)
        if (s->hasDestination) heading.emplace_back(s.get(), s->destination);
    install(buildNavMesh(meshTriangles(), settings_, scene_.name()));
    for (auto& [s, d] : heading) setDestination(*s->agent, d);
    info_.tilesRebuilt += info_.tiles;
}

void NavWorld::startTileJob(Vec3 lo, Vec3 hi) {
    auto job = std::make_unique<TileJob>();
    job->landsAt = steps_ + kNavTileLandSteps;
    TileJob* j = job.get();
    auto work = [j, tris = meshTriangles(), layout = layout_, settings = settings_, name = scene_.name(),
                 width = mesh_->getParams()->tileWidth, lo,
                 hi] { j->result.emplace(buildTiles(layout, width, tris, settings, lo, hi, name)); };
    if (!kHelperThreads) {
        work(); // no threads in this build: built here, put in at the same step all the same
    } else {
        try {
            j->thread = std::thread(std::move(work));
        } catch (const std::system_error&) {
            work(); // no thread to be had: built here, put in at the same step all the same
        }
    }
    job_ = std::move(job);
}

void NavWorld::dropTileJob() {
    if (!job_) return;
    if (job_->thread.joinable()) job_->thread.join();
    job_.reset();
}

void NavWorld::landTileJob() {
    if (!job_ || steps_ < job_->landsAt) return;
    std::unique_ptr<TileJob> job = std::move(job_);
    if (job->thread.joinable()) job->thread.join();
    TileRebuild& r = *job->result;
    for (auto& e : r.errors) logWarning(e);
    if (!mesh_ || !r.fits) {
        // Beyond the space the mesh was laid out over, or a tile outgrew its polygon ids.
        queued_ = false;
        buildAllAgain();
        return;
    }
    int rebuilt = putTiles(*mesh_, r);
    ++meshVersion_;
    info_.tilesRebuilt += rebuilt;
    info_.polygons = 0;
    info_.tiles = 0;
    const dtNavMesh& m = *mesh_;
    for (int i = 0; i < m.getMaxTiles(); ++i)
        if (const dtMeshTile* t = m.getTile(i); t && t->header) {
            ++info_.tiles;
            info_.polygons += t->header->polyCount;
        }
    refreshTargets();
    if (queued_) {
        queued_ = false;
        applyChange(queuedLo_, queuedHi_);
    }
}

// After tiles changed: every destination is found on the new polygons and searched for afresh,
// so a way that opened (or closed) is taken into account, even by an agent that had stopped at
// the nearest point it could reach.
void NavWorld::refreshTargets() {
    for (auto& up : agents_) {
        AgentSlot& s = *up;
        if (!s.hasDestination) continue;
        Vec3 on;
        dtPolyRef ref;
        if (!nearest(s.destination, Vec3(4.0f, 2 * settings_.agentHeight, 4.0f), on, ref)) continue;
        s.target = on;
        s.targetRef = ref;
        s.stopped = false;
        s.requestPending = true;
        s.sinceSearch = kFullSearchEvery;
        s.remainingKnown = false;
    }
}

} // namespace gorvo
