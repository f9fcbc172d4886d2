/*
 * Runs one enemy as a state machine. onStart picks patrol or hunting; each frame steers the
 * navigation agent towards target and passes its desired velocity to the body, while trigger
 * contacts and timed sequences change target and state in between. A patrol goes round from walkTo
 * to WaypointArrival to NextWay and back; HandleAlarm breaks out of it into a chase and StopMethod
 * leads back in.
 */
#include "game/enemy/ai_character_control.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/trace.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/scene/instantiate.h"
#include "game/core/enemy_match.h"
#include "game/core/names.h"
#include "game/enemy/third_person_character.h"
#include "game/locale_audio/volume_controler.h"

#include <algorithm>
#include <string>

namespace gorvo {

namespace {

// Built with the object's own life token, because the transform is part of the object; onFrame and
// HandleAlarm test the result with get() before they follow it.
Ref<Transform> transformOf(GameObject& o) {
    return Ref<Transform>(&o.transform(), o.life());
}

} // namespace

// Copies only what a scene sets up. Alarm, Stop, the state, the contacts and the components found
// in onStart begin at their defaults, so a copy never steers the original's agent. A new scene
// field has to be added to this list by hand.
AICharacterControl::AICharacterControl(const AICharacterControl& o)
    : Behaviour(o), target(o.target), Waypoints(o.Waypoints), View(o.View), Player(o.Player),
      PortalEffect(o.PortalEffect), ViewDirectionMarker(o.ViewDirectionMarker), ChaseDistance(o.ChaseDistance),
      AlarmSound(o.AlarmSound), LevelMusic(o.LevelMusic), ChaseMusic(o.ChaseMusic) {}

// Every change of state_ goes through here, which keeps Stop in step with it.
void AICharacterControl::enter(State s) {
    state_ = s;
    Stop = s == State::Chasing;
}

void AICharacterControl::onStart() {
    agent = object().getRef<NavAgent>();
    // The agent may sit on a child object; the first one found is taken, and there must be one, as
    // it is used without a further test.
    if (!agent) {
        auto below = object().getInChildren<NavAgent>(true);
        if (!below.empty()) agent = refTo(below.front());
    }
    character = object().getRef<ThirdPersonCharacter>();
    NavAgent& a = *agent;
    a.updateRotation = false; // the body turns itself
    a.updatePosition = true;
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    Manager = refTo(scene().findWithTag(names::kGameManagerTag));
    animator = object().getRef<Animator>();
    if (!matchOn(Manager.get())) {
        // Used only from the first alarm on. The first patrol walks at whatever speed the agent
        // came with, since kPatrolSpeed is set only by StopMethod.
        if (scene().name() == names::kShedAndArea) chaseSpeed_ = kChaseSpeedArea;
        // The first leg never goes to Waypoints[0].
        walkTo(random().intInclusive(1, static_cast<int>(Waypoints.size()) - 1));
    } else {
        enter(State::Hunting);
        // A hunter needs no sight: onFrame returns before it looks at Alarm.
        View->setActive(false);
        target = transformOf(*Player);
        a.speed = kBonusSpeed;
    }
}

void AICharacterControl::walkTo(int i) {
    // A draw from too short a list may fall below 0: past its end all the same.
    std::size_t at = i < 0 ? Waypoints.size() : static_cast<std::size_t>(i);
    GameObject& way = requireAt(Waypoints, at, "Waypoints");
    target = transformOf(way);
    // Arrival is noticed through this object's trigger, and an earlier visit or an alarm may have
    // left it switched off.
    way.setActive(true);
    Trace& trace = runtime().trace();
    if (trace.enabled()) trace.emit("enemy_patrol", {{"object", object().path()}, {"waypoint", way.path()}});
}

void AICharacterControl::onFrame() {
    NavAgent& a = *agent;
    ThirdPersonCharacter& body = *character;
    if (a.enabled()) {
        // Set anew each frame because the target may be the player, who moves.
        if (Transform* t = target.get()) a.setDestination(t->position());
        // Within the stopping distance the body is still called, with zero velocity, so that it
        // comes to rest.
        if (a.remainingDistance() > a.stoppingDistance)
            body.Move(a.desiredVelocity(), false, false);
        else
            body.Move(Vec3(0), false, false);
    } else {
        body.Move(Vec3(0), false, false); // dying
    }
    // Neither state can be alarmed or give up, so the rest of the frame is for patrol, pause and
    // chase.
    if (state_ == State::Hunting || state_ == State::Dying) return;
    if (Alarm) HandleAlarm();
    CurrentDistance = distance(Player->transform().position(), transform().position());
    if (CurrentDistance > ChaseDistance1 && state_ == State::Chasing) StopMethod();
}

void AICharacterControl::HandleAlarm() {
    Trace& trace = runtime().trace();
    if (trace.enabled()) trace.emit("enemy_alarm", {{"object", object().path()}});
    View->setActive(false);
    // Must come before the distance test later in the same frame: the field begins at 0, and the
    // first chase would end as soon as it began.
    ChaseDistance1 = kFirstChaseDistance;
    startSequence(Distance());
    // The waypoint he was walking to or waiting at.
    if (Transform* t = target.get()) t->object().setActive(false);
    // Only after the old waypoint is switched off: with the player already in target, the step
    // above would switch the player off. For the same reason this method must not run during a
    // chase.
    target = transformOf(*Player);
    agent->speed = chaseSpeed_;
    character->StepRate = kChaseStepRate;
    AlarmSound->setActive(true);
    startSequence(ChaseMusicStart());
    enter(State::Chasing);
    Alarm = false;
    // A pause at a waypoint is cut short and will not send him on.
    MainNextWay.stop();
}

void AICharacterControl::StopMethod() {
    startSequence(ViewOn());
    // With four waypoints this draws 1 to 3; as on the first leg, Waypoints[0] is left out, and
    // only NextWay can choose it.
    walkTo(random().intInclusive(1, static_cast<int>(Waypoints.size()) - 1));
    agent->speed = kPatrolSpeed;
    character->StepRate = kPatrolStepRate;
    AlarmSound->setActive(false);
    VolumeControler& level = LevelMusic->require<VolumeControler>("LevelMusic");
    level.MusicOff = false;
    level.MusicOn = true;
    VolumeControler& chase = ChaseMusic->require<VolumeControler>("ChaseMusic");
    chase.MusicOff = true; // fades out; the chase music object stays on
    chase.MusicOn = false;
    // An alarm not yet handled is dropped, or the next frame would start a new chase.
    Alarm = false;
    enter(State::Patrol);
}

Sequence AICharacterControl::NextWay() {
    co_await wait(random().intInclusive(4, 9));
    // Any waypoint now, the one he stands on too.
    walkTo(random().indexBelow(static_cast<int>(Waypoints.size())));
    // A pause left running by StopMethod (a wardrobe shut while he waited) may end in a later
    // chase: he then heads for that waypoint, chasing all the same.
    if (state_ == State::Waiting) enter(State::Patrol);
}

Sequence AICharacterControl::ViewOn() {
    co_await wait(2.0);
    View->setActive(true);
}

// Tightens the give-up distance. With a ChaseDistance of 20, a player 30 m away is still chased
// under the first limit of 50 and is given up once this has run.
Sequence AICharacterControl::Distance() {
    co_await wait(15.0);
    ChaseDistance1 = ChaseDistance;
}

Sequence AICharacterControl::ChaseMusicStart() {
    co_await wait(1.0);
    VolumeControler& level = LevelMusic->require<VolumeControler>("LevelMusic");
    level.MusicOff = true;
    level.MusicOn = false;
    VolumeControler& chase = ChaseMusic->require<VolumeControler>("ChaseMusic");
    // StopMethod left this true after an earlier chase, and the new music would fade out again.
    // MusicOn is not needed, as the volume is set directly below.
    chase.MusicOff = false;
    ChaseMusic->setActive(true);
    AudioSource& source = ChaseMusic->require<AudioSource>("ChaseMusic");
    source.setVolume(chase.Volume);
    source.setTime(0); // from the top, at full volume
}

Sequence AICharacterControl::DeathDestroy() {
    co_await wait(0.8);
    // Comes before the destroy, and reads the position after the wait, so the effect appears where
    // the body is by then.
    instantiate(PortalEffect, transform().position(), eulerToQuat({-90, 0, 0}));
    scene().destroy(object());
}

Sequence AICharacterControl::GorvoCatchedPlayer() {
    co_await wait(0.1);
    scene().destroy(object());
}

void AICharacterControl::onTriggerEnter(Collider& other) {
    // Drops entries whose collider no longer exists, so that they do not pile up in the list.
    overlaps_.erase(std::remove_if(overlaps_.begin(), overlaps_.end(), [](const Overlap& o) { return !o.other; }),
                    overlaps_.end());
    // An enemy with two colliders enters one waypoint twice: the count goes to 2, but only the
    // first touch starts a pause.
    for (Overlap& o : overlaps_)
        if (o.other.get() == &other) {
            ++o.count; // another of his colliders: the same contact
            return;
        }
    overlaps_.push_back({refTo(other), 1});
    const GameObject& what = other.object();
    if (what.compareTag(names::kWaypointTag)) WaypointArrival();
    if (object().compareTag(names::kEnemyTag) && what.compareTag(names::kBulletTag)) ProjectileDeath();
    if (what.compareTag(names::kPlayerTag)) PlayerContact();
}

// The entry goes when the count reaches 0, so the next touch is a new contact. A collider not in
// the list, for instance after onDisable cleared it, is ignored. The return right after the erase
// matters, because the erase shifts the elements.
void AICharacterControl::onTriggerLeave(Collider& other) {
    for (std::size_t i = 0; i < overlaps_.size(); ++i)
        if (overlaps_[i].other.get() == &other) {
            if (--overlaps_[i].count <= 0) overlaps_.erase(overlaps_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

void AICharacterControl::onDisable() {
    // Switched off, he hears no leaves: every contact begins afresh when he is back.
    overlaps_.clear();
}

// The waypoint touched is not compared with target: brushing another one on the way also counts as
// arriving, and it is the target that gets switched off.
void AICharacterControl::WaypointArrival() {
    Transform& t = *target;
    if (&t.object() == Player.get()) return; // chasing or hunting
    // He keeps the waypoint as his destination, walks on to it if need be, and waits.
    t.object().setActive(false);
    // The handle is kept so that HandleAlarm can stop the pause.
    MainNextWay = startSequence(NextWay());
    if (state_ == State::Patrol) enter(State::Waiting);
}

void AICharacterControl::ProjectileDeath() {
    startSequence(DeathDestroy());
    // With the agent off, onFrame hands the body zero velocity until DeathDestroy removes him.
    agent->setEnabled(false);
    object().setTag(names::kUntagged);
    enter(State::Dying);
    RandomDeath = random().intInclusive(0, 10);
    static const char* const kills[] = {"Kill0", "Kill1", "Kill2", "Kill3", "Kill4"};
    // The draw has eleven values: 0 to 4 pick their own clip and 5 to 10 fall back to Kill0, which
    // therefore plays in 7 draws of 11.
    animator->setTrigger(RandomDeath <= 4 ? kills[RandomDeath] : kills[0]);
    Manager->require<EnemyMatch>("Manager").enemyKilled();
}

void AICharacterControl::PlayerContact() {
    // The marker takes over his place, raised by 1.2, and his rotation, since he himself is gone
    // 0.1 s later.
    Vec3 at = transform().position() + Vec3(0, kMarkerHeight, 0);
    instantiate(ViewDirectionMarker, at, transform().rotation());
    startSequence(GorvoCatchedPlayer());
}

GORVO_REGISTER(AICharacterControl) {
    c.field("target", &AICharacterControl::target)
        .field("Waypoints", &AICharacterControl::Waypoints)
        .field("Alarm", &AICharacterControl::Alarm)
        .field("View", &AICharacterControl::View)
        .field("Player", &AICharacterControl::Player)
        .field("PortalEffect", &AICharacterControl::PortalEffect)
        .field("ViewDirectionMarker", &AICharacterControl::ViewDirectionMarker)
        .field("ChaseDistance", &AICharacterControl::ChaseDistance)
        .field("Stop", &AICharacterControl::Stop)
        .field("AlarmSound", &AICharacterControl::AlarmSound)
        .field("LevelMusic", &AICharacterControl::LevelMusic)
        .field("ChaseMusic", &AICharacterControl::ChaseMusic)
        .op("StopMethod", &AICharacterControl::StopMethod)
        .op("NextWay", &AICharacterControl::NextWay)
        .op("ViewOn", &AICharacterControl::ViewOn)
        .op("Distance", &AICharacterControl::Distance)
        .op("ChaseMusicStart", &AICharacterControl::ChaseMusicStart)
        .op("DeathDestroy", &AICharacterControl::DeathDestroy)
        .op("GorvoCatchedPlayer", &AICharacterControl::GorvoCatchedPlayer);
}

} // namespace gorvo
