/*
 * Releases a pile of logs in timed stages. DoSmthng does the immediate part and starts two
 * sequences that run side by side, each walking Woods through forEachLog, which passes over empty
 * entries.
 */
#include "game/narrative/logs.h"

#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/scene/instantiate.h"

namespace gorvo {

namespace {
template <class Fn>
void forEachLog(const std::vector<Ref<GameObject>>& woods, Fn&& fn) {
    for (const Ref<GameObject>& w : woods)
        if (GameObject* log = w.get()) fn(*log);
}
} // namespace

void Logs::DoSmthng() {
    if (!Active) return;
    if (ActionButton) ActionButton->setActive(false);
    Planks->setActive(false);
    forEachLog(Woods, [](GameObject& log) {
        if (auto* body = log.get<RigidBody>()) {
            // A kinematic body ignores forces, so this has to come before the impulse in PushLogs;
            // waking the body lets it react to the planks being gone.
            body->isKinematic = false;
            body->wakeUp();
        }
    });
    // Both waits count from here, so the force ends 4 s after the action, not 4.5 s.
    startSequence(PushLogs());
    startSequence(PushOff());
    Transform& t = transform();
    if (GameObject* sound = instantiate(LogSound, t.position(), t.rotation())) {
        logSound = sound->ref();
        scene().destroy(*sound, 12);
    }
}

Sequence Logs::PushLogs() {
    co_await wait(0.5);
    // Every log gets the same impulse: PushForce 10 facing (0, 0, 1) gives (0, 0, 10), so a
    // heavier log gains less speed.
    Vec3 push = PushForce * transform().forward();
    forEachLog(Woods, [&](GameObject& log) {
        if (auto* body = log.get<RigidBody>()) body->addImpulse(push);
    });
}

Sequence Logs::PushOff() {
    co_await wait(4);
    forEachLog(Woods, [](GameObject& log) {
        if (auto* force = log.get<ConstantForce>()) force->setEnabled(false);
    });
}

GORVO_REGISTER(Logs) {
    c.base<Interactive>();
    c.field("Planks", &Logs::Planks)
        .field("Woods", &Logs::Woods)
        .field("LogSound", &Logs::LogSound)
        .field("PushForce", &Logs::PushForce);
    c.op("PushLogs", &Logs::PushLogs).op("PushOff", &Logs::PushOff);
}

} // namespace gorvo
