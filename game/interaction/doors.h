#pragma once
// Everything hinged that the player opens and closes: ordinary doors, locked doors that want a key
// item, metal doors that end the level, and wardrobes to hide in from Gorvo. The door's motion is
// its own animation state machine ("Open", "Close"); this keeps what the door was last told and
// the rules around it. Gorvo's body opens unlocked doors by walking into them.
#include "game/interaction/interactive.h"

namespace gorvo {

class Animator;

class Doors : public Interactive {
public:
    Doors() : Interactive({.showIfSetOnly = true}) {}

    Ref<GameObject> Player;
    Ref<GameObject> Hint;
    bool Locked = false;
    bool pickedKey = false;
    bool LevelDoor = false;
    bool MetalDoor = false;
    bool Drobe = false;
    Ref<GameObject> HideTrigger;
    Ref<GameObject> NeedUnlock;
    Ref<GameObject> ClosetOpenTrigger;

    void DoSmthng() override;
    Sequence ShowHint();
    Sequence NextLevel();
    Sequence UnlockDelay();

    bool isOpen() const { return Open; }

protected:
    Ref<Animator> _animator; // no operation reads it

    void onStart() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;

private:
    friend struct DoorsFields;
    void close();
    void open();
    void setBlocker(bool on);
    void stopEnemy();

    Ref<Animator> animator;
    Ref<GameObject> Manager;
    Ref<GameObject> Enemy;
    bool Open = false;
};

} // namespace gorvo
