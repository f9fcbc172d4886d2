/*
 * Copies the four key items between the store and the fields. Between loading and SaveInventory
 * the fields alone hold what the player has picked up.
 */
#include "game/save/inventory.h"

#include "engine/platform/prefs_store.h"
#include "engine/scene/registry.h"
#include "game/core/keys.h"

namespace gorvo {

// Loaded on creation so that the onStart methods of the pickups and the world condition can
// already read the values. An item with no stored key keeps its field's value.
void Inventory::onCreate() {
    PrefsStore& p = prefs();
    if (p.hasKey(keys::kGarageKey)) GarageKey = p.getInt(keys::kGarageKey);
    if (p.hasKey(keys::kCrowBar)) CrowBar = p.getInt(keys::kCrowBar);
    if (p.hasKey(keys::kHairPin)) HairPin = p.getInt(keys::kHairPin);
    if (p.hasKey(keys::kCanister)) Canister = p.getInt(keys::kCanister);
}

// Writes all four, held or not, so an item still at 0 is stored as 0.
void Inventory::SaveInventory() {
    PrefsStore& p = prefs();
    p.setInt(keys::kGarageKey, GarageKey);
    p.save();
    p.setInt(keys::kCrowBar, CrowBar);
    p.save();
    p.setInt(keys::kHairPin, HairPin);
    p.save();
    p.setInt(keys::kCanister, Canister);
    p.save();
}

GORVO_REGISTER(Inventory) {
    c.field("CrowBar", &Inventory::CrowBar)
        .field("GarageKey", &Inventory::GarageKey)
        .field("HairPin", &Inventory::HairPin)
        .field("Canister", &Inventory::Canister);
    c.op("garageKey", &Inventory::garageKey)
        .op("crowBar", &Inventory::crowBar)
        .op("hairPin", &Inventory::hairPin)
        .op("canister", &Inventory::canister)
        .op("SaveInventory", &Inventory::SaveInventory);
}

} // namespace gorvo
