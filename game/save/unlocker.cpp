/*
 * When the scene starts, looks in the player's inventory for the items this object is flagged for
 * and unlocks the Doors or LevelPortal on the same object. A scene check walks the objects and
 * warns where a flag has no such lock to act on.
 */
#include "game/save/unlocker.h"

#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_checks.h"
#include "game/core/lockable.h"
#include "game/core/names.h"
#include "game/save/inventory.h"

#include <string>

namespace gorvo {

namespace {
// The door or portal on the unlocker's own object, by its class name: missing, as require has it.
Lockable& lockOn(GameObject& o, const char* className) {
    Lockable* lock = Lockable::of(o, className);
    if (!lock) throw MissingReference(o.path() + " has no " + className, className);
    return *lock;
}
} // namespace

void Unlocker::onStart() {
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    auto& inv = Player->require<Inventory>("Player");
    // The lock is looked up only when the flag is set and the item held, so an object without
    // Doors throws only for a player who carries the item; the scene check below warns either way.
    if (GarageKey && inv.GarageKey == 1) lockOn(object(), names::kDoorsClass).unlock();
    if (CrowBar && inv.CrowBar == 1) lockOn(object(), names::kDoorsClass).unlock();
    if (HairPin && inv.HairPin == 1) lockOn(object(), names::kLevelPortalClass).unlock();
}

// Unlocker names this struct as a friend, which lets it register the private Player field.
struct UnlockerFields {
    static void describe(ClassBuilder<Unlocker>& c) {
        c.field("Player", &Unlocker::Player)
            .field("GarageKey", &Unlocker::GarageKey)
            .field("CrowBar", &Unlocker::CrowBar)
            .field("HairPin", &Unlocker::HairPin);
    }
};

GORVO_REGISTER(Unlocker) {
    UnlockerFields::describe(c);
}

} // namespace gorvo

namespace gorvo {

GORVO_SCENE_CHECK(unlockers) {
    report.scene().forEach([&](GameObject& o) {
        for (Unlocker* u : o.getAll<Unlocker>()) {
            // One warning covers both flags: with GarageKey and CrowBar both set it names
            // GarageKey.
            if ((u->GarageKey || u->CrowBar) && !Lockable::of(o, names::kDoorsClass))
                report.warn(&o, "Unlocker", u->GarageKey ? "GarageKey" : "CrowBar",
                            "the object has no Doors for it to unlock");
            if (u->HairPin && !Lockable::of(o, names::kLevelPortalClass))
                report.warn(&o, "Unlocker", "HairPin", "the object has no LevelPortal for it to unlock");
        }
        return true;
    });
}

} // namespace gorvo
