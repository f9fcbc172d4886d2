#include "game/save/collectables.h"

#include "engine/core/scene.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_checks.h"
#include "game/core/lockable.h"
#include "game/core/names.h"
#include "game/props/switches.h"
#include "game/save/inventory.h"

namespace gorvo {

int* Collectables::itemFlag() {
    auto& inv = Player->require<gorvo::Inventory>("Player");
    const std::string& n = object().name();
    if (n == names::kGarageKey) return &inv.GarageKey;
    if (n == names::kCrowBar) return &inv.CrowBar;
    if (n == names::kHairPin) return &inv.HairPin;
    if (n == names::kCanister) return &inv.Canister;
    return nullptr;
}

void Collectables::onStart() {
    obtainActionButton();
    // Items already held are not lying here any more. The garage key's objects are put right by
    // the world condition instead.
    const std::string& n = object().name();
    if (n != names::kCrowBar && n != names::kHairPin && n != names::kCanister) return;
    if (*itemFlag() == 1) object().setActive(false);
}

void Collectables::take() {
    object().setActive(false);
    if (PickUpSound)
        pickUpSound = refTo(instantiate(PickUpSound, transform().position(), transform().rotation()));
    if (int* flag = itemFlag()) {
        *flag = 1;
        if (Comment) Comment->setActive(true);
    }
    // Gone at the end of the frame; the steps below still run.
    scene().destroy(object());
}

void Collectables::DoSmthng() {
    if (!Active) return;
    if (!notCollect) take();
    if (Trigger) {
        require<TriggerAction>("Trigger").ActivateObj1();
    }
    // A switch (notCollect) stays where it is, in range, and the button with it.
    if (!notCollect) ActionButton->setActive(false);
    // Every door or portal on the listed objects now has its key.
    for (auto& d : Door)
        if (d)
            for (Lockable* lock : d->getAll<Lockable>()) lock->keyPicked();
}

struct CollectablesFields {
    static void describe(ClassBuilder<Collectables>& c) {
        using C = Collectables;
        c.base<Interactive>();
        c.field("Player", &C::Player)
            .field("Door", &C::Door)
            .field("notCollect", &C::notCollect)
            .field("PickUpSound", &C::PickUpSound)
            .field("pickUpSound", &C::pickUpSound)
            .field("Trigger", &C::Trigger)
            .field("Comment", &C::Comment);
    }
};

GORVO_REGISTER(Collectables) {
    CollectablesFields::describe(c);
}

} // namespace gorvo

namespace gorvo {

GORVO_SCENE_CHECK(keyItemPickups) {
    report.scene().forEach([&](GameObject& o) {
        const std::string& n = o.name();
        bool item =
            n == names::kGarageKey || n == names::kCrowBar || n == names::kHairPin || n == names::kCanister;
        for (Collectables* c : o.getAll<Collectables>()) {
            if (!item || c->notCollect) continue;
            if (!c->PickUpSound)
                report.warn(&o, "Collectables", "PickUpSound", "taking " + n + " makes no sound");
            // The comment is a scene object of its own (the pickup goes when taken), set per scene.
            if (!c->Comment && !report.isTemplate())
                report.warn(&o, "Collectables", "Comment", "taking " + n + " shows no comment");
        }
        return true;
    });
}

} // namespace gorvo
