// The navigation module and the agents: DetourCrowd moves them, this file keeps them and their
// objects in step.
#include "engine/nav/nav_world.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/threads.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shapes.h"

#include <DetourCommon.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

namespace gorvo {

using namespace nav_detail;

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr int kMaxPath = 256;
constexpr int kMaxStraight = 64;
// A destination that moved less than this is steered to by moving the path's end; farther, the
// path is searched again.
constexpr float kRetargetDistance = 1.5f;
// A target that keeps moving gets a fresh search this often (seconds).
constexpr double kFullSearchEvery = 2.0;

Vec3 vec(const float* p) {
    return {p[0], p[1], p[2]};
}

float horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

bool hasPathState(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_VALID || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

} // namespace

NavWorld::NavWorld(Scene& scene) : scene_(scene) {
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
    settings_ = readNavSettings(scene_);
    // The mesh is built on helper threads while the scene plays, from the colliders as they are
    // now; whoever needs it first (an agent, a path, a query) waits for the rest, so a scene
    // nobody walks in (the intro) hardly pays for it. Agents there from the start wait now.
    pending_ = startNavMeshBuild(walkableTriangles(), settings_, scene_.name());
    if (!agents_.empty()) ensureBuilt();
}

// The level geometry as it is now; what the mesh is built from, and from now on what it follows.
std::vector<Vec3> NavWorld::walkableTriangles() {
    PhysicsWorld* pw = scene_.module<PhysicsWorld>();
    if (!pw) return {};
    pw->sync();
    Vec3 lo, hi;
    lookAtLayout(lo, hi);
    layoutSeen_ = pw->loneSolidChanges();
    layoutKnown_ = true;
    dirty_ = false;
    return meshTriangles();
}

void NavWorld::finishPending() {
    NavBuildPtr build = std::move(pending_);
    install(finishNavMeshBuild(*build));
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

bool NavWorld::lookAtLayout(Vec3& lo, Vec3& hi) {
    PhysicsWorld* pw = scene_.module<PhysicsWorld>();
    lo = Vec3(1e30f);
    hi = Vec3(-1e30f);
    if (!pw) return false;
    bool changed = false;
    auto widen = [&](Vec3 a, Vec3 b) {
        lo = glm::min(lo, a);
        hi = glm::max(hi, b);
        changed = true;
    };
    for (auto& [c, p] : pieces_) p.present = false;
    std::vector<Vec3> tris;
    for (auto& slot : pw->colliders()) {
        if (!PhysicsWorld::isLoneSolid(*slot) || !settings_.layers.contains(slot->collider->layerIndex()))
            continue;
        Collider* c = slot->collider;
        Piece& p = pieces_[c];
        if (p.collider.get() != c) p = Piece{refTo(*c), slot->version}; // new (or a new one in its place)
        p.present = true;
        if (slot->version != p.version) p.moved = true;
        bool want = !p.moved;
        if (want == p.inMesh) continue;
        if (want) {
            tris.clear();
            physics_detail::appendWorldTriangles(*slot, tris);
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
    if (PhysicsWorld* pw = scene_.module<PhysicsWorld>())
        for (auto& slot : pw->colliders()) {
            auto it = pieces_.find(slot->collider);
            if (it != pieces_.end() && it->second.inMesh && PhysicsWorld::isLoneSolid(*slot))
                physics_detail::appendWorldTriangles(*slot, tris);
        }
    return tris;
}

// The level geometry changed since the last look: the tiles around the change are built again
// (the whole mesh when the change reaches beyond the space it was laid out over).
void NavWorld::followLayout() {
    PhysicsWorld* pw = scene_.module<PhysicsWorld>();
    if (!pw || !loaded_ || !layoutKnown_) return;
    if (pw->loneSolidChanges() == layoutSeen_) return;
    layoutSeen_ = pw->loneSolidChanges();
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

void NavWorld::makeCrowd(int capacity) {
    crowd_.reset(dtAllocCrowd());
    float maxRadius = std::max(settings_.agentRadius, 0.5f);
    for (auto& s : agents_) maxRadius = std::max(maxRadius, s->agent ? s->agent->radius : 0.0f);
    if (!crowd_ || !crowd_->init(capacity, maxRadius, mesh_.get())) {
        logWarning("scene " + scene_.name() + ": the navigation crowd could not be made");
        crowd_.reset();
        capacity_ = 0;
        return;
    }
    capacity_ = capacity;
    // Coarse sampling is plenty for enemies walking at a few metres per second.
    dtObstacleAvoidanceParams p = *crowd_->getObstacleAvoidanceParams(0);
    p.velBias = 0.5f;
    p.adaptiveDivs = 5;
    p.adaptiveRings = 2;
    p.adaptiveDepth = 1;
    crowd_->setObstacleAvoidanceParams(0, &p);
    dtQueryFilter* f = crowd_->getEditableFilter(0);
    f->setIncludeFlags(1);
    f->setExcludeFlags(0);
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

namespace {
dtCrowdAgentParams paramsOf(const NavAgent& a, AgentSlot& s) {
    dtCrowdAgentParams ap;
    std::memset(&ap, 0, sizeof(ap));
    ap.radius = std::max(0.01f, a.radius);
    ap.height = std::max(0.01f, a.height);
    ap.maxAcceleration = std::max(0.0f, a.acceleration);
    ap.maxSpeed = std::max(0.0f, a.speed);
    ap.collisionQueryRange = ap.radius * 12;
    ap.pathOptimizationRange = ap.radius * 30;
    ap.separationWeight = 2;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    ap.obstacleAvoidanceType = 0;
    ap.queryFilterType = 0;
    ap.userData = &s;
    s.radius = a.radius;
    s.height = a.height;
    s.speed = a.speed;
    s.acceleration = a.acceleration;
    return ap;
}
} // namespace

bool NavWorld::enterCrowd(AgentSlot& s) {
    if (s.index >= 0) return true;
    if (!crowd_) return false;
    Transform& t = s.agent->object().transform();
    Vec3 on;
    dtPolyRef ref;
    if (!nearest(t.position(), agentExtents(), on, ref)) return false;
    dtCrowdAgentParams ap = paramsOf(*s.agent, s);
    int idx = crowd_->addAgent(&on.x, &ap);
    if (idx < 0) {
        // Full: a crowd twice the size takes everyone again.
        for (auto& other : agents_) leaveCrowd(*other);
        makeCrowd(std::max(64, capacity_ * 2));
        for (auto& other : agents_)
            if (other.get() != &s) enterCrowd(*other);
        if (!crowd_) return false;
        idx = crowd_->addAgent(&on.x, &ap);
        if (idx < 0) return false;
    }
    s.index = idx;
    s.version = t.worldVersion();
    s.stopped = false;
    s.remainingKnown = false;
    if (s.hasDestination) s.requestPending = true;
    return true;
}

void NavWorld::leaveCrowd(AgentSlot& s) {
    if (s.index >= 0 && crowd_) crowd_->removeAgent(s.index);
    s.index = -1;
    s.stopped = false;
    s.remainingKnown = false;
}

void NavWorld::add(NavAgent& a) {
    if (a.slot_) return;
    auto s = std::make_unique<AgentSlot>();
    s->agent = &a;
    a.slot_ = s.get();
    AgentSlot& slot = *s;
    agents_.push_back(std::move(s));
    if (pending_) {
        ensureBuilt(); // it enters the crowd with the others
        return;
    }
    if (loaded_ && !mesh_)
        logOnce("nav-nomesh|" + scene_.name(), LogLevel::Warning,
                "scene " + scene_.name() + " has navigation agents but nothing to walk on: they stand still");
    enterCrowd(slot);
}

void NavWorld::remove(NavAgent& a) {
    AgentSlot* s = a.slot_;
    if (!s) return;
    leaveCrowd(*s);
    a.slot_ = nullptr;
    agents_.erase(std::remove_if(agents_.begin(), agents_.end(), [&](auto& p) { return p.get() == s; }),
                  agents_.end());
}

void NavWorld::updateParams(AgentSlot& s, bool force) {
    NavAgent& a = *s.agent;
    if (!force && a.radius == s.radius && a.height == s.height && a.speed == s.speed &&
        a.acceleration == s.acceleration)
        return;
    dtCrowdAgentParams ap = paramsOf(a, s);
    crowd_->updateAgentParameters(s.index, &ap);
}

// Something else moved the object (a body, code): the agent goes where its object is.
void NavWorld::followObject(AgentSlot& s) {
    Transform& t = s.agent->object().transform();
    std::uint64_t v = t.worldVersion();
    dtCrowdAgent* ag = crowd_->getEditableAgent(s.index);
    Vec3 p = t.position();
    Vec3 at = vec(ag->npos);
    bool drifted = !s.agent->updatePosition && horizontal(p, at) > 0.01f;
    if (v == s.version && !drifted) return;
    s.version = v;
    if (horizontal(p, at) < 0.5f && std::fabs(p.y - at.y) < settings_.agentHeight) {
        ag->corridor.movePosition(&p.x, query_.get(), &filter_);
        dtVcopy(ag->npos, ag->corridor.getPos());
        return;
    }
    Vec3 on;
    dtPolyRef ref;
    if (!nearest(p, agentExtents(), on, ref)) {
        leaveCrowd(s);
        return;
    }
    ag->corridor.reset(ref, &on.x);
    dtVcopy(ag->npos, &on.x);
    ag->boundary.reset();
    ag->topologyOptTime = 0;
    ag->targetReplanTime = 0;
    ag->nneis = 0;
    ag->ncorners = 0;
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    ag->state = DT_CROWDAGENT_STATE_WALKING;
    if (s.hasDestination) s.requestPending = true;
}

void NavWorld::request(AgentSlot& s) {
    s.requestPending = false;
    s.remainingKnown = false;
    dtCrowdAgent* ag = crowd_->getEditableAgent(s.index);
    if (!s.hasDestination || !s.targetRef) {
        crowd_->resetMoveTarget(s.index);
        return;
    }
    // A target that moved a little drags the end of the path along (the chase of a walking player
    // costs no new search); a jump, or a target behind a wall, starts a new search.
    if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0 &&
        dtVdist(ag->targetPos, &s.target.x) < kRetargetDistance && s.sinceSearch < kFullSearchEvery) {
        ag->corridor.moveTargetPosition(&s.target.x, query_.get(), &filter_);
        if (dtVdist(ag->corridor.getTarget(), &s.target.x) < 0.05f) {
            dtVcopy(ag->targetPos, ag->corridor.getTarget());
            ag->targetRef = ag->corridor.getLastPoly();
            return;
        }
    }
    crowd_->requestMoveTarget(s.index, s.targetRef, &s.target.x);
    s.sinceSearch = 0;
}

// Path length from the agent to the end of its corridor.
float NavWorld::pathLength(const AgentSlot& s) const {
    const dtCrowdAgent* ag = crowd_->getAgent(s.index);
    const dtPathCorridor& c = ag->corridor;
    if (c.getPathCount() == 0) return kInfinity;
    float pts[kMaxStraight * 3];
    int n = 0;
    query_->findStraightPath(ag->npos, c.getTarget(), c.getPath(), c.getPathCount(), pts, nullptr, nullptr,
                             &n, kMaxStraight);
    float len = 0;
    Vec3 at = vec(ag->npos);
    for (int i = 0; i < n; ++i) {
        Vec3 p = vec(&pts[3 * i]);
        len += distance(at, p);
        at = p;
    }
    return len;
}

float NavWorld::remainingDistance(const NavAgent& a) const {
    const AgentSlot* s = a.slot_;
    if (!s || s->index < 0 || !crowd_ || !s->hasDestination) return kInfinity;
    const dtCrowdAgent* ag = crowd_->getAgent(s->index);
    if (s->stopped) return distance(vec(ag->npos), s->target);
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED || ag->targetState == DT_CROWDAGENT_TARGET_NONE)
        return kInfinity;
    if (!s->remainingKnown) {
        float len = pathLength(*s);
        // A path still being worked out counts the rest of the way as a straight line.
        if (ag->targetState != DT_CROWDAGENT_TARGET_VALID || s->requestPending)
            len += distance(vec(ag->corridor.getTarget()), s->target);
        s->remaining = len;
        s->remainingKnown = true;
    }
    return s->remaining;
}

const dtCrowdAgent* NavWorld::crowdAgent(const NavAgent& a) const {
    const AgentSlot* s = a.slot_;
    if (!s || s->index < 0 || !crowd_) return nullptr;
    return crowd_->getAgent(s->index);
}

bool NavWorld::setDestination(NavAgent& a, Vec3 target) {
    AgentSlot* s = a.slot_;
    if (!s) return false;
    ensureBuilt();
    s->destination = target;
    Vec3 on;
    dtPolyRef ref;
    Vec3 ext{4.0f, 2 * settings_.agentHeight, 4.0f};
    if (!nearest(target, ext, on, ref)) {
        bool had = s->hasDestination;
        s->hasDestination = false;
        s->targetRef = 0;
        s->stopped = false;
        s->remainingKnown = false;
        if (had && s->index >= 0) crowd_->resetMoveTarget(s->index);
        return false;
    }
    if (s->hasDestination && s->targetRef == ref && distance(on, s->target) < 0.01f) return true;
    s->hasDestination = true;
    s->target = on;
    s->targetRef = ref;
    s->requestPending = true;
    s->remainingKnown = false;
    return true;
}

void NavWorld::resetPath(NavAgent& a) {
    AgentSlot* s = a.slot_;
    if (!s) return;
    s->hasDestination = false;
    s->requestPending = false;
    s->stopped = false;
    s->remainingKnown = false;
    if (s->index >= 0) crowd_->resetMoveTarget(s->index);
}

bool NavWorld::warp(NavAgent& a, Vec3 position) {
    AgentSlot* s = a.slot_;
    if (!s) return false;
    ensureBuilt();
    if (!query_) return false;
    Vec3 on;
    dtPolyRef ref;
    if (!nearest(position, agentExtents(), on, ref)) return false;
    Transform& t = a.object().transform();
    if (a.updatePosition) t.setPosition(on);
    if (s->index < 0) return enterCrowd(*s);
    dtCrowdAgent* ag = crowd_->getEditableAgent(s->index);
    ag->corridor.reset(ref, &on.x);
    dtVcopy(ag->npos, &on.x);
    ag->boundary.reset();
    ag->ncorners = 0;
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    s->version = t.worldVersion();
    if (s->hasDestination) s->requestPending = true;
    return true;
}

void NavWorld::physicsStep(double dt) {
    ++steps_;
    landTileJob();
    followLayout();
    if (!crowd_) return;
    for (std::size_t i = 0; i < agents_.size(); ++i) {
        AgentSlot& s = *agents_[i];
        if (s.index < 0 && !enterCrowd(s)) continue;
        updateParams(s, false);
        followObject(s);
        if (s.index < 0) continue;
        s.sinceSearch += dt;
        if (!s.hasDestination) continue;
        const dtCrowdAgent* ag = crowd_->getAgent(s.index);
        float stop = std::max(0.0f, s.agent->stoppingDistance);
        if (s.stopped) {
            // Standing inside the stopping distance: it walks on when the destination moves away.
            if (distance(s.stoppedAt, s.target) > 0.05f && distance(vec(ag->npos), s.target) > stop) {
                s.stopped = false;
                crowd_->requestMoveTarget(s.index, s.targetRef, &s.target.x);
                s.sinceSearch = 0;
                s.requestPending = false;
            } else {
                s.requestPending = false;
            }
            continue;
        }
        if (s.requestPending) request(s);
        // It starts braking early enough to come to rest at the stopping distance.
        float speed = dtVlen(ag->vel);
        float braking = s.agent->acceleration > 0 ? speed * speed / (2 * s.agent->acceleration) : 0.0f;
        if (stop > 0 && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
            remainingDistance(*s.agent) <= stop + braking) {
            const float zero[3] = {0, 0, 0};
            crowd_->requestMoveVelocity(s.index, zero);
            s.stopped = true;
            s.stoppedAt = s.target;
        }
    }
    crowd_->update(static_cast<float>(dt), nullptr);
    for (auto& up : agents_) {
        AgentSlot& s = *up;
        if (s.index < 0) continue;
        s.remainingKnown = false;
        writeObject(s, dt);
    }
}

void NavWorld::writeObject(AgentSlot& s, double dt) {
    NavAgent& a = *s.agent;
    const dtCrowdAgent* ag = crowd_->getAgent(s.index);
    Transform& t = a.object().transform();
    if (a.updatePosition) {
        Vec3 p = t.position();
        Vec3 goal = vec(ag->npos);
        // A dynamic body keeps its own height: gravity and the ground hold it there.
        if (RigidBody* b = a.object().get<RigidBody>(); b && !b->isKinematic && b->enabled()) goal.y = p.y;
        if (distance(goal, p) > 1e-6f) t.setPosition(goal);
    }
    if (a.updateRotation) {
        Vec3 v{ag->vel[0], 0, ag->vel[2]};
        if (length(v) > 0.05f) {
            Vec3 f = t.forward();
            float have = degrees(std::atan2(f.x, f.z));
            float turn = wrap180(degrees(std::atan2(v.x, v.z)) - have);
            float most = std::max(0.0f, a.angularSpeed) * static_cast<float>(dt);
            turn = std::clamp(turn, -most, most);
            if (std::fabs(turn) > 1e-4f) t.setRotation(angleAxis(have + turn, kUp));
        }
    }
    s.version = t.worldVersion();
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

// ---------------------------------------------------------------- NavAgent

namespace {
NavWorld* navOf(const Component& c) {
    return c.scene().module<NavWorld>();
}
} // namespace

void NavAgent::onEnable() {
    if (NavWorld* w = navOf(*this)) w->add(*this);
}

void NavAgent::onDisable() {
    if (NavWorld* w = navOf(*this)) w->remove(*this);
}

void NavAgent::onDestroy() {
    if (slot_)
        if (NavWorld* w = navOf(*this)) w->remove(*this);
}

bool NavAgent::setDestination(Vec3 target) {
    NavWorld* w = slot_ ? navOf(*this) : nullptr;
    return w && w->setDestination(*this, target);
}

Vec3 NavAgent::destination() const {
    return slot_ ? slot_->destination : Vec3(0);
}

void NavAgent::resetPath() {
    if (NavWorld* w = slot_ ? navOf(*this) : nullptr) w->resetPath(*this);
}

bool NavAgent::hasPath() const {
    NavWorld* w = slot_ ? navOf(*this) : nullptr;
    const dtCrowdAgent* ag = w ? w->crowdAgent(*this) : nullptr;
    return ag && slot_->hasDestination && (slot_->stopped || hasPathState(ag->targetState));
}

bool NavAgent::pathPending() const {
    NavWorld* w = slot_ ? navOf(*this) : nullptr;
    const dtCrowdAgent* ag = w ? w->crowdAgent(*this) : nullptr;
    if (!ag || !slot_->hasDestination || slot_->stopped) return false;
    return slot_->requestPending || ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

bool NavAgent::isOnNavMesh() const {
    NavWorld* w = slot_ ? navOf(*this) : nullptr;
    return w && w->crowdAgent(*this);
}

float NavAgent::remainingDistance() const {
    NavWorld* w = slot_ ? navOf(*this) : nullptr;
    return w ? w->remainingDistance(*this) : kInfinity;
}

Vec3 NavAgent::desiredVelocity() const {
    NavWorld* w = slot_ ? navOf(*this) : nullptr;
    const dtCrowdAgent* ag = w ? w->crowdAgent(*this) : nullptr;
    return ag ? vec(ag->vel) : Vec3(0);
}

Vec3 NavAgent::nextPosition() const {
    NavWorld* w = slot_ ? navOf(*this) : nullptr;
    const dtCrowdAgent* ag = w ? w->crowdAgent(*this) : nullptr;
    return ag ? vec(ag->npos) : object().transform().position();
}

bool NavAgent::warp(Vec3 position) {
    NavWorld* w = slot_ ? navOf(*this) : nullptr;
    return w && w->warp(*this, position);
}

GORVO_REGISTER(NavAgent) {
    c.field("radius", &NavAgent::radius);
    c.field("height", &NavAgent::height);
    c.field("speed", &NavAgent::speed);
    c.field("acceleration", &NavAgent::acceleration);
    c.field("angularSpeed", &NavAgent::angularSpeed);
    c.field("stoppingDistance", &NavAgent::stoppingDistance);
    c.field("updatePosition", &NavAgent::updatePosition);
    c.field("updateRotation", &NavAgent::updateRotation);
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
[[maybe_unused]] const bool kRegistered =
    registerSceneModule({"navigation", 210, [](Scene& s) -> std::unique_ptr<SceneModule> {
                             return std::make_unique<NavWorld>(s);
                         }});
} // namespace

} // namespace gorvo
