/*
 * Swaps a crate, once, for remains made from a template at its own place, and lets fragments time
 * their own removal as they start. Both fragment types share scheduleRemoval; they differ in
 * whether onStart also pushes the RigidBody.
 */
#include "game/bonus/breakables.h"

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

void CrackedBoxes::onTriggerEnter(Collider& other) {
    if (other.object().compareTag(names::kLogTag)) Break();
    if (other.object().compareTag(names::kGrassFloor) && GrassFloor) Break();
}

void CrackedBoxes::Break() {
    if (broken_) return;
    broken_ = true;
    GameObject* remains = instantiate(BoxDebris, transform().position(), transform().rotation());
    // instantiate was given only position and rotation, so the crate's scale is copied here.
    if (remains) remains->transform().setLocalScale(transform().localScale());
    boxDebris = refTo(remains);
    scene().destroy(object());
}

void Debris::scheduleRemoval() {
    scene().destroy(object(), random().floatInclusive(4, 6));
}

void Debris::onStart() {
    scheduleRemoval();
    GameObject* player = scene().find(names::kFPSController);
    if (!player) return; // removed in time, but not thrown
    RigidBody& body = require<RigidBody>("RigidBody");
    // Two unit directions scaled by 10 and 5: the sum is between 5 and 15 strong and at most 30
    // degrees off the player's facing.
    body.addImpulse(player->transform().forward() * 10.0f);
    body.addImpulse(random().unitVector() * 5.0f);
}

Sequence Debris::destroyDelay() {
    co_await wait(5);
    scheduleRemoval();
}

// Does not call Debris::onStart, so this fragment needs no RigidBody.
void Debris1::onStart() {
    scheduleRemoval();
}

GORVO_REGISTER(CrackedBoxes) {
    c.field("BoxDebris", &CrackedBoxes::BoxDebris).field("GrassFloor", &CrackedBoxes::GrassFloor);
}

GORVO_REGISTER(Debris) {
    c.op("destroyDelay", &Debris::destroyDelay);
}

GORVO_REGISTER(Debris1) {
    c.base<Debris>();
}

} // namespace gorvo
