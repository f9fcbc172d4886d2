#include "game/interaction/open_smn.h"

#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

void OpenSmn::onStart() {
    animator = object().getRef<Animator>();
    // The button is found, bound and hidden; the player is looked up in between.
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    obtainActionButton();
}

void OpenSmn::toggle() {
    animator->setTrigger(Open ? names::kClose : names::kOpen);
    Open = !Open;
}

void OpenSmn::DoSmthng() {
    if (!Active) return;
    if (Locked) {
        if (pickedKey) toggle(); // no content steps for a locked container
        return;                  // without the key: silently nothing
    }
    if (Open) {
        toggle();
        return;
    }
    toggle();
    if (!Filled) return;
    // Opened once, for good, with its content shown.
    Object->setActive(true);
    if (BoxCollider* box = object().get<BoxCollider>()) box->setEnabled(false);
    setEnabled(false);
    object().remove(*this);
}

GORVO_REGISTER(OpenSmn) {
    using O = OpenSmn;
    c.base<Interactive>();
    c.field("_animator", &O::_animator)
        .field("Player", &O::Player)
        .field("Open", &O::Open)
        .field("Locked", &O::Locked)
        .field("pickedKey", &O::pickedKey)
        .field("Filled", &O::Filled)
        .field("Object", &O::Object);
}

} // namespace gorvo
