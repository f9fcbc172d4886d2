/*
 * Quitting counts as possible unless a provided service says it is not.
 */
#include "engine/platform/quit.h"

#include "engine/core/runtime.h"

namespace gorvo {

bool canQuit(const Runtime& rt) {
    const QuitSupport* q = rt.service<QuitSupport>();
    return !q || q->available;
}

} // namespace gorvo
