// The NavAgent component: what a behaviour asks of its agent, answered from the crowd.
#include "engine/core/scene.h"
#include "engine/nav/nav_world.h"

namespace gorvo {

using namespace nav_detail;

namespace {

// The two waiting states count as a path because Detour's crowd gives an agent a short partial
// corridor before the full search is done, so it already has something to walk along. REQUESTING
// comes before that and does not count.
bool hasPathState(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_VALID || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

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

// remove() clears slot_, so an agent that onDisable has already taken out is not looked up or
// removed a second time.
void NavAgent::onDestroy() {
    if (slot_)
        if (NavWorld* w = navOf(*this)) w->remove(*this);
}

bool NavAgent::setDestination(Vec3 target) {
    NavWorld* w = slot_ ? navOf(*this) : nullptr;
    return w && w->setDestination(*this, target);
}

// This is the point as it was asked for, not the mesh point the agent walks to. It outlives
// resetPath() and a failed setDestination(), so it does not show that a path exists.
Vec3 NavAgent::destination() const {
    return slot_ ? slot_->destination : Vec3(0);
}

void NavAgent::resetPath() {
    if (NavWorld* w = slot_ ? navOf(*this) : nullptr) w->resetPath(*this);
}

bool NavAgent::hasPath() const {
    NavWorld* w = slot_ ? navOf(*this) : nullptr;
    const dtCrowdAgent* ag = w ? w->crowdAgent(*this) : nullptr;
    // A stopped agent is driven by a zero velocity request, a state hasPathState does not count;
    // the stopped flag keeps its path reported as known.
    return ag && slot_->hasDestination && (slot_->stopped || hasPathState(ag->targetState));
}

bool NavAgent::pathPending() const {
    NavWorld* w = slot_ ? navOf(*this) : nullptr;
    const dtCrowdAgent* ag = w ? w->crowdAgent(*this) : nullptr;
    if (!ag || !slot_->hasDestination || slot_->stopped) return false;
    // requestPending covers the time between setDestination() and the physics step that hands the
    // target to the crowd.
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
    // Detour's vel is the velocity after avoidance and the acceleration limit; its dvel, despite
    // the name, is the wish before both.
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

// The copy constructor carries the same settings, so a new one belongs in both places. slot_ is in
// neither: a copy gets its own slot when it is enabled.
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

} // namespace gorvo
