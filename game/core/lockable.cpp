/*
 * Shows a hint and hides it five seconds later, and finds a lock by class name with a cast that
 * yields nullptr when there is none.
 */
#include "game/core/lockable.h"

namespace gorvo {

Sequence Lockable::ShowHint() {
    co_await wait(5);
    if (Hint) Hint->setActive(false);
}

void Lockable::refuseWithHint() {
    if (Hint) Hint->setActive(true);
    startSequence(ShowHint());
}

Lockable* Lockable::of(const GameObject& o, std::string_view className) {
    return dynamic_cast<Lockable*>(findComponent(o, className));
}

} // namespace gorvo
