#pragma once
// The one-way world flags (the wake-up scene has played, the closet has fallen, ...), on the
// object tagged "GameManager" of each playable scene: read when the scene is created, the scene
// rearranged to match on first activation, written back at fixed moments. The operations that
// record a change the player makes in front of them (the closet falls, the owner's room opens,
// boards are taken away) also show it at once; the rest show on the next opening.
#include "engine/core/behaviour.h"

#include <string_view>

namespace gorvo {

class SaveWorldCondition : public Behaviour {
public:
    Ref<GameObject> Player;
    Ref<GameObject> GarageKey;
    Ref<GameObject> GarageKeyClone;
    Ref<GameObject> ShedWakeUpScene;
    Ref<GameObject> ShedDoor;
    Ref<GameObject> ShedTable;
    Ref<GameObject> ClosetFall;
    Ref<GameObject> ClosetExit;
    Ref<GameObject> OwnerRoomDoorClose;
    Ref<GameObject> OwnerRoomDoorOpen;
    Ref<GameObject> StairAttic;
    Ref<GameObject> StairAtticDown;
    Ref<GameObject> CarEscape1;
    Ref<GameObject> CarEscape2;
    Ref<GameObject> CloseBoards;
    Ref<GameObject> ClosetTrigger;
    Ref<GameObject> bridgeBoards;
    int WakeUpScene = 0;
    int ClosetFalled = 0;
    int OwnerRoomOpened = 0;
    int StairAtticDowned = 0;
    int WindowStone = 0;
    int CarEscaped = 0;
    int GorvoReleased = 0;
    int GorvoReleased1 = 0;
    int CloseBoardsItem = 0;
    int BridgeBoards = 0;
    int GorvoArea = 0;

    void WakeUped();
    void closetFalled();
    void OwnerRoomOpen();
    void OwnerRoomOpenSave();
    void CloseBoardsItemSave();
    void BridgeBoardsSave();
    void DoStairAtticDown() { StairAtticDowned = 1; }
    // The car has got away: called by the drive's clip when it reaches the road. The drive has
    // shown it; later openings show the empty garage.
    void CarEscape() { CarEscaped = 1; }
    void ReleaseGorvo() { GorvoReleased = 1; }
    void ReleaseGorvo1() { GorvoReleased1 = 1; }
    void SaveWorld();

    // The flag stored under `key` ("BridgeBoards"), or null for a name that is none.
    int* flag(std::string_view key);

protected:
    void onCreate() override;
    void onStart() override;

private:
    // Shows every way of the story (`StoryWay`) that waits for the flag `key`.
    void showWays(std::string_view key);
};

} // namespace gorvo
