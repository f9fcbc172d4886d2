/*
 * Follows whether the player's probe is inside the trigger, shows or hides the action button to
 * match, and sends both the click and the E key to DoSmthng. The Variant given at construction
 * decides how the button is obtained and which of these steps apply. Active is the shared state:
 * the trigger methods set it, and DoSmthng has to test it, because neither input route does.
 */
#include "game/core/interactive.h"

#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/core/names.h"

namespace gorvo {

void Interactive::obtainActionButton() {
    using B = Variant::Button;
    // The lookup replaces any button set in the scene data, and needs both named objects to exist.
    if (variant_.button == B::Found) {
        ActionButtonParrent = refTo(scene().find(names::kInteractiveControls));
        GameObject* button = ActionButtonParrent->transform().find(names::kActionButton);
        ActionButton = refTo(button);
    }
    if (variant_.button == B::ConfiguredIfSet && !ActionButton) return;
    if (variant_.bind) {
        // Several objects may bind the same shared button, so one click can reach them all; the
        // Active test in DoSmthng picks the one in range.
        ActionButton->require<Button>("ActionButton").onClick.add(*this, [this] { _OnClick(); });
    }
    // Shown after the scene opened (a container's content, a switch the story brings out) with the
    // player's probe already in it: the button is this object's now, and stays.
    if (variant_.hideOnStart && !Active) ActionButton->setActive(false);
}

void Interactive::onFrame() {
    if (!variant_.eKey) {
        Behaviour::onFrame(); // nothing to do every frame
        return;
    }
    // Fires on the key going down at any distance from the object.
    if (input().keyDown(Key::E)) DoSmthng();
}

bool Interactive::isPlayerView(const Collider& other) {
    return other.object().name() == names::kPlayerView;
}

void Interactive::showButton(bool on) {
    // In these variants a missing button is allowed; in the others it must be set by now.
    bool optional = variant_.showIfSetOnly || variant_.button == Variant::Button::ConfiguredIfSet;
    if (optional && !ActionButton) return;
    ActionButton->setActive(on);
}

void Interactive::onTriggerEnter(Collider& other) {
    if (!isPlayerView(other)) return;
    Active = true;
    showButton(true);
}

void Interactive::onTriggerLeave(Collider& other) {
    if (!isPlayerView(other)) return;
    Active = false;
    showButton(false);
}

GORVO_REGISTER(Interactive) {
    c.field("ActionButton", &Interactive::ActionButton)
        .field("ActionButtonParrent", &Interactive::ActionButtonParrent)
        .field("Active", &Interactive::Active);
    c.op("DoSmthng", &Interactive::DoSmthng);
}

} // namespace gorvo
