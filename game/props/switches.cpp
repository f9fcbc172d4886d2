/*
 * Small scene switches that act on objects set in the scene data, either at start or when one of
 * their registered operations is called.
 */
#include "game/props/switches.h"

#include "engine/core/scene.h"
#include "engine/scene/registry.h"

namespace gorvo {

void ObjDestroyer::onStart() {
    scene().destroy(object(), TimeToDestroy);
}

void ObjOff::onStart() {
    Obj->setActive(false);
}
// Repeats what onStart does, for when Obj has been switched on again since.
void ObjOff::objOff() {
    Obj->setActive(false);
}

void ObjStarter::onStart() {
    Obj->setActive(true);
}

// Paired with ActivateObj2: whichever ran last decides which object is on, and the other is off.
void TriggerAction::ActivateObj1() {
    Obj1->setActive(true);
    Obj2->setActive(false);
}

void TriggerAction::ActivateObj2() {
    Obj1->setActive(false);
    Obj2->setActive(true);
}

GORVO_REGISTER(ObjDestroyer) {
    c.field("TimeToDestroy", &ObjDestroyer::TimeToDestroy);
}
GORVO_REGISTER(ObjOff) {
    c.field("Obj", &ObjOff::Obj).op("objOff", &ObjOff::objOff);
}
GORVO_REGISTER(ObjStarter) {
    c.field("Obj", &ObjStarter::Obj);
}
GORVO_REGISTER(TriggerAction) {
    c.field("Obj1", &TriggerAction::Obj1).field("Obj2", &TriggerAction::Obj2);
    c.op("ActivateObj1", &TriggerAction::ActivateObj1).op("ActivateObj2", &TriggerAction::ActivateObj2);
}
GORVO_REGISTER(GarageGates) {}
GORVO_REGISTER(JustHideAction) {}
GORVO_REGISTER(LodLike) {}

} // namespace gorvo
