#include "game/flow/show_with_controls.h"

#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

void ShowWithControls::onStart() {
    // Found while they show (as the scene opens); a scene without them leaves the target alone.
    controls_ = refTo(scene().findWithTag(names::kControlsTag));
}

void ShowWithControls::onFrame() {
    GameObject* controls = controls_.get();
    GameObject* target = Target.get();
    if (!controls || !target) return;
    bool shown = controls->activeInHierarchy();
    if (target->activeSelf() != shown) target->setActive(shown);
}

GORVO_REGISTER(ShowWithControls) {
    c.field("Target", &ShowWithControls::Target);
}

} // namespace gorvo
