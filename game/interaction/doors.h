#pragma once
// Everything hinged that the player opens and closes: ordinary doors, locked doors that want a key
// item, metal doors that end the level, and wardrobes to hide in from Gorvo. The door's motion is
// its own animation state machine ("Open", "Close"); this keeps what the door was last told and
// the rules around it. Gorvo's body opens unlocked doors by walking into them.
//
// The leaf (the solid colliders under the child "Hinge") keeps people out only while the door is
// shut: from the moment it starts to swing until it is shut again it lets them through, so a
// swinging leaf never shoves the player or Gorvo (through a wall, out of a wardrobe) and an open
// one never pins Gorvo, whose navigation mesh does not know where the leaf stands. Shut on someone
// standing in the doorway, it turns solid once they have stepped clear.
#include "game/core/lockable.h"

#include <vector>

namespace gorvo {

class Animator;

class Doors : public Lockable {
public:
    Doors() : Lockable({.showIfSetOnly = true}) {}

    Ref<GameObject> Player;
    bool LevelDoor = false;
    bool MetalDoor = false;
    bool Drobe = false;
    Ref<GameObject> HideTrigger;
    Ref<GameObject> NeedUnlock;
    // Set on the wardrobe that opens the way behind it ("MagicDrobe"): its first opening switches
    // this off and leaves the wardrobe open for good, no longer a door.
    Ref<GameObject> ClosetOpenTrigger;

    void DoSmthng() override;
    Sequence NextLevel();
    Sequence UnlockDelay();

    bool isOpen() const { return Open; }
    // Whether the leaf blocks people now: shut, and nobody was in its way when it shut.
    bool leafSolid() const { return !leavesLoose_; }

protected:
    Ref<Animator> _animator; // no operation reads it

    void onStart() override;
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;

private:
    friend struct DoorsFields;
    void close();
    void open();
    void setBlocker(bool on);
    void stopEnemy();
    // Fires "Open" or "Close" on the state machine, keeps `Open` to match, and lets the leaf go
    // loose until it is shut.
    void swing(bool open);
    void setLeaves(bool solid);
    bool someoneInLeaf() const;

    Ref<Animator> animator;
    Ref<GameObject> Manager;
    Ref<GameObject> Enemy;
    bool Open = false;
    std::vector<Ref<Collider>> leaves_;
    bool leavesLoose_ = false;
};

} // namespace gorvo
