#pragma once
// Where the story scene's one enemy (tagged "Enemy") is when the scene opens, and when he comes
// out. He starts at a random spawn point, except:
// - "House2Floor": once the attic stair is down and the player holds the garage key, he comes out
//   of the attic door 8 s after the scene opens, the first time (ReleaseGorvo);
// - "House1Floor": once the garage key is taken he stays away until the scene calls
//   ReleaseGorvo1Starter (the pantry), then comes out of the door at the next frame;
// - "Shed and Area": he is away until a visit to the grounds has been saved (GorvoArea).
// The enemy is always switched off before he is moved and on again after.
#include "engine/core/behaviour.h"

#include <vector>

namespace gorvo {

class RegularEnemySpawner : public Behaviour {
public:
    RegularEnemySpawner() = default;
    RegularEnemySpawner(const RegularEnemySpawner& o)
        : Behaviour(o), SpawnPoints(o.SpawnPoints), DoorSpawnPoint(o.DoorSpawnPoint), SaveWorldCond(o.SaveWorldCond),
          Inventory(o.Inventory) {}

    static constexpr double kUpperFloorDelay = 8.0;

    Ref<GameObject> Enemy;
    Ref<GameObject> Manager;
    std::vector<Ref<GameObject>> SpawnPoints;
    Ref<GameObject> DoorSpawnPoint;
    Ref<GameObject> SaveWorldCond;
    Ref<GameObject> Inventory;

    Sequence ReleaseGorvo();
    Sequence ReleaseGorvo1();
    void ReleaseGorvo1Starter();

protected:
    void onCreate() override;
    void onStart() override;

private:
    void toDoor();
    // GorvoArea as the scene opened, before this visit to the grounds marks it.
    int areaAtOpening_ = 0;
};

} // namespace gorvo
