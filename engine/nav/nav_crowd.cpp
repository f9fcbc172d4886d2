// The navigation agents in the crowd: DetourCrowd moves them, this file keeps them and their
// objects in step.
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/physics.h"

#include <DetourCommon.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace gorvo {

using namespace nav_detail;

namespace {

// A destination that moved less than this is steered to by moving the path's end; farther, the
// path is searched again.
constexpr float kRetargetDistance = 1.5f;

float horizontal(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Besides filling Detour's parameters this notes the component's raw values in the slot, and
// updateParams compares against those. Noting the clamped ones instead would make a speed of -1
// look changed at each step.
dtCrowdAgentParams paramsOf(const NavAgent& a, AgentSlot& s) {
    dtCrowdAgentParams ap;
    std::memset(&ap, 0, sizeof(ap));
    ap.radius = std::max(0.01f, a.radius);
    ap.height = std::max(0.01f, a.height);
    ap.maxAcceleration = std::max(0.0f, a.acceleration);
    ap.maxSpeed = std::max(0.0f, a.speed);
    // Both ranges grow with the agent: a radius of 0.5 looks for neighbours within 6 m and
    // shortens its path within 15 m.
    ap.collisionQueryRange = ap.radius * 12;
    ap.pathOptimizationRange = ap.radius * 30;
    ap.separationWeight = 2;
    ap.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                     DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    // Index 0 picks the avoidance settings and the filter that makeCrowd sets up; another index
    // would miss them.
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

void NavWorld::makeCrowd(int capacity) {
    crowd_.reset(dtAllocCrowd());
    float maxRadius = std::max(settings_.agentRadius, 0.5f);
    // The crowd takes one largest radius when it is made, so the agents' own radii are gathered
    // first.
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
    // The crowd plans with this filter of its own, not with filter_, so a change to which polygons
    // can be walked has to reach both.
    dtQueryFilter* f = crowd_->getEditableFilter(0);
    f->setIncludeFlags(1);
    f->setExcludeFlags(0);
}

// Puts the agent on the mesh point nearest its object. False leaves the slot out of the crowd with
// its destination kept, and physicsStep tries again at each step.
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
        // The others gave up their indices first, because an index means nothing in the new crowd.
        // A capacity of 20 becomes 64, and 64 becomes 128.
        makeCrowd(std::max(64, capacity_ * 2));
        // The slot being entered is skipped here, as it is added just below; adding it twice would
        // leave a second crowd agent that no slot owns.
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
    // A new crowd agent has no target, so a destination kept from before has to be requested
    // again.
    if (s.hasDestination) s.requestPending = true;
    return true;
}

// The destination and its mesh point stay in the slot, which lets enterCrowd take the walk up
// again later.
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
    // The component and the crowd's userData both hold this address. The slot is allocated on its
    // own so that it stays put while agents_ grows.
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
    // The crowd must let go before the erase below destroys the slot its userData points to.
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
    // With updatePosition off nobody writes the agent's place to the object, so the agent can walk
    // away while the object's version stands still. A gap of more than 1 cm sideways brings it
    // back.
    bool drifted = !s.agent->updatePosition && horizontal(p, at) > 0.01f;
    if (v == s.version && !drifted) return;
    s.version = v;
    // A small push, say 0.3 m, slides the agent along the mesh and keeps its path. A move of 0.8 m
    // counts as a jump and starts over from the nearest polygon.
    if (horizontal(p, at) < 0.5f && std::fabs(p.y - at.y) < settings_.agentHeight) {
        ag->corridor.movePosition(&p.x, query_.get(), &filter_);
        // The corridor's position is taken rather than the object's, since the slide may end at
        // the edge of the mesh short of it.
        dtVcopy(ag->npos, ag->corridor.getPos());
        return;
    }
    Vec3 on;
    dtPolyRef ref;
    if (!nearest(p, agentExtents(), on, ref)) {
        leaveCrowd(s);
        return;
    }
    // The corridor shrinks to the one polygon under the agent. Boundary, neighbours, corners and
    // velocities were worked out for the old place, so they are cleared with it.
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

// Hands the slot's target to the crowd. It needs a valid crowd index, and physicsStep calls it
// only for agents that are not stopped.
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
        // The drag slides over the mesh and halts at walls. Ending more than 5 cm from the target
        // means it did not get there, and the full search below takes over.
        if (dtVdist(ag->corridor.getTarget(), &s.target.x) < 0.05f) {
            // The crowd's own record of the target has to follow, or the next distance test would
            // measure from the old point.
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
    // Adds up the legs between corners: from (0,0,0) by (3,0,0) to (3,0,4) gives 3 + 4 = 7 m.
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
    // A stopped agent no longer follows its corridor, so the straight line to the target is its
    // answer.
    if (s->stopped) return distance(vec(ag->npos), s->target);
    if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED || ag->targetState == DT_CROWDAGENT_TARGET_NONE)
        return kInfinity;
    // The length is kept until the crowd moves or the target changes, so repeated calls within a
    // step search the corridor once.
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
        // A target off the mesh also drops the previous destination; the agent does not go on
        // towards the old one.
        bool had = s->hasDestination;
        s->hasDestination = false;
        s->targetRef = 0;
        s->stopped = false;
        s->remainingKnown = false;
        if (had && s->index >= 0) crowd_->resetMoveTarget(s->index);
        return false;
    }
    // Asking for the same place again, as a behaviour may do each frame, costs no new request.
    if (s->hasDestination && s->targetRef == ref && distance(on, s->target) < 0.01f) return true;
    s->hasDestination = true;
    s->target = on;
    s->targetRef = ref;
    // The crowd hears of it in the next physics step, so several calls before then lead to one
    // request for the last target.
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
    // The object moves first because enterCrowd places the agent by the object's position, and the
    // version noted further down must include this move.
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
        // followObject takes an agent out of the crowd when its object has left the mesh, and its
        // index is then -1.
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
        // Braking distance is v² / 2a: at 3.5 m/s and 8 m/s² it is about 0.77 m, so a stopping
        // distance of 1 m starts the braking 1.77 m before the end.
        float braking = s.agent->acceleration > 0 ? speed * speed / (2 * s.agent->acceleration) : 0.0f;
        if (stop > 0 && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
            remainingDistance(*s.agent) <= stop + braking) {
            const float zero[3] = {0, 0, 0};
            // A zero velocity request slows the agent within its acceleration limit, where
            // dropping the target or clearing vel would not express a braking walk.
            crowd_->requestMoveVelocity(s.index, zero);
            s.stopped = true;
            s.stoppedAt = s.target;
        }
    }
    crowd_->update(static_cast<float>(dt), nullptr);
    for (auto& up : agents_) {
        AgentSlot& s = *up;
        if (s.index < 0) continue;
        // The update has moved the agents, so lengths measured before it no longer hold.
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
        // Skipping an unchanged position spares the transform a needless write.
        if (distance(goal, p) > 1e-6f) t.setPosition(goal);
    }
    if (a.updateRotation) {
        Vec3 v{ag->vel[0], 0, ag->vel[2]};
        // Below 5 cm/s the direction of travel is too unsteady to face.
        if (length(v) > 0.05f) {
            Vec3 f = t.forward();
            float have = degrees(std::atan2(f.x, f.z));
            // Wrapping picks the short way round: from 170 to -170 degrees the difference of -340
            // becomes a turn of 20.
            float turn = wrap180(degrees(std::atan2(v.x, v.z)) - have);
            // At 120 degrees per second and a step of 1/60 s the object turns at most 2 degrees.
            float most = std::max(0.0f, a.angularSpeed) * static_cast<float>(dt);
            turn = std::clamp(turn, -most, most);
            // The rotation is rebuilt from the heading alone, so any pitch or roll of the object
            // is lost when it turns.
            if (std::fabs(turn) > 1e-4f) t.setRotation(angleAxis(have + turn, kUp));
        }
    }
    // Noting the version after the writes keeps followObject from taking the agent's own move for
    // someone else's.
    s.version = t.worldVersion();
}

} // namespace gorvo
