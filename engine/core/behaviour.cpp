/*
 * Ties a behaviour to its surroundings: sequences go to the scene's scheduler with this behaviour
 * as their owner, and the service accessors ask runtime() afresh on each call.
 */
#include "engine/core/behaviour.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace gorvo {

SequenceHandle Behaviour::startSequence(Sequence seq) {
    if (!alive() || !object().activeInHierarchy()) {
        // The key joins class and object path, so the same class on another object gets its own
        // warning.
        logOnce("inactive-sequence|" + className() + "|" + object().path(), LogLevel::Warning,
                className() + " on " + object().path() +
                    ": a timed sequence cannot start on an inactive object");
        return {};
    }
    return scene().scheduler().start(this, std::move(seq));
}

void Behaviour::stopAllSequences() {
    scene().scheduler().stopAll(this);
}

Input& Behaviour::input() const {
    return runtime().input();
}
Time& Behaviour::time() const {
    return runtime().time();
}
Random& Behaviour::random() const {
    return runtime().random();
}
PrefsStore& Behaviour::prefs() const {
    return runtime().prefs();
}
SceneManager& Behaviour::scenes() const {
    return runtime().scenes();
}

} // namespace gorvo
