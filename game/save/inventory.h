#pragma once
// The four key items the player carries, on the player's object (tagged "Player"). Read from the
// store when the scene is created; written back only when a level portal is used.
#include "engine/core/behaviour.h"

namespace gorvo {

class Inventory : public Behaviour {
public:
    int CrowBar = 0;
    int GarageKey = 0;
    int HairPin = 0;
    int Canister = 0;

    void garageKey() { GarageKey = 1; }
    void crowBar() { CrowBar = 1; }
    void hairPin() { HairPin = 1; }
    void canister() { Canister = 1; }
    void SaveInventory();

protected:
    void onCreate() override;
};

} // namespace gorvo
