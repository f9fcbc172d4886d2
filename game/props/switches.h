#pragma once
// Small switches that scene designers put on objects to show, hide or remove other objects,
// once when their object is first activated or when the scene data calls them.
#include "engine/core/behaviour.h"

namespace gorvo {

// Removes its own object TimeToDestroy seconds after it was first activated.
class ObjDestroyer : public Behaviour {
public:
    float TimeToDestroy = 1;

protected:
    void onStart() override;
};

// Hides Obj when first activated, and on objOff.
class ObjOff : public Behaviour {
public:
    Ref<GameObject> Obj;
    void objOff();

protected:
    void onStart() override;
};

// Shows Obj when first activated.
class ObjStarter : public Behaviour {
public:
    Ref<GameObject> Obj;

protected:
    void onStart() override;
};

// Swaps two objects: ActivateObj1 shows the first and hides the second, ActivateObj2 the reverse.
class TriggerAction : public Behaviour {
public:
    Ref<GameObject> Obj1;
    Ref<GameObject> Obj2;
    void ActivateObj1();
    void ActivateObj2();
};

// These exist in the scenes and do nothing.
class GarageGates : public Behaviour {};
class JustHideAction : public Behaviour {};
class LodLike : public Behaviour {};

} // namespace gorvo
