/*
 * Asks once, as the button starts, whether the platform can quit; nothing here shows the button
 * again.
 */
#include "game/flow/quit_button.h"

#include "engine/core/runtime.h"
#include "engine/platform/quit.h"
#include "engine/scene/registry.h"

namespace gorvo {

void QuitButton::onStart() {
    if (!canQuit(runtime())) object().setActive(false);
}

GORVO_REGISTER(QuitButton) {}

} // namespace gorvo
