#include "game/save/unlocker.h"

#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_checks.h"
#include "game/core/names.h"
#include "game/interaction/doors.h"
#include "game/interaction/level_portal.h"
#include "game/save/inventory.h"

namespace gorvo {

namespace {
template <class T>
T& own(GameObject& o) {
    T* t = o.get<T>();
    if (!t) throwMissingReference(typeid(T), typeid(T) == typeid(Doors) ? "Doors" : "LevelPortal");
    return *t;
}
} // namespace

void Unlocker::onStart() {
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    auto* inv = Player->get<Inventory>();
    if (!inv) throwMissingReference(typeid(Inventory), "Player");
    if (GarageKey && inv->GarageKey == 1) own<Doors>(object()).Locked = false;
    if (CrowBar && inv->CrowBar == 1) own<Doors>(object()).Locked = false;
    if (HairPin && inv->HairPin == 1) own<LevelPortal>(object()).Locked = false;
}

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
            if ((u->GarageKey || u->CrowBar) && !o.get<Doors>())
                report.warn(&o, "Unlocker", u->GarageKey ? "GarageKey" : "CrowBar",
                            "the object has no Doors for it to unlock");
            if (u->HairPin && !o.get<LevelPortal>())
                report.warn(&o, "Unlocker", "HairPin", "the object has no LevelPortal for it to unlock");
        }
        return true;
    });
}

} // namespace gorvo
