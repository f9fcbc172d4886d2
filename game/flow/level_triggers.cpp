/*
 * Each behaviour passes its request on to a GameManager. The two restarters look it up in the
 * scene as they start, which replaces whatever the scene data put in Manager, while LevelSwitcher
 * keeps the object it was given and asks it for the component in every frame.
 */
#include "game/flow/level_triggers.h"

#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "game/flow/game_manager.h"

namespace gorvo {

void LevelRestarter::onStart() {
    Manager = refTo(scene().findObjectOfType<GameManager>());
}

void LevelRestarter::Restart() {
    startSequence(RestartDelay());
}

Sequence LevelRestarter::RestartDelay() {
    co_await wait(TimerDelay);
    Manager->Restart();
}

void Restarter::onStart() {
    Manager = refTo(scene().findObjectOfType<GameManager>());
    Manager->Restart();
}

void LevelSwitcher::onFrame() {
    Manager->require<GameManager>("Manager").AreaLevel();
}

GORVO_REGISTER(LevelRestarter) {
    c.field("Manager", &LevelRestarter::Manager).field("TimerDelay", &LevelRestarter::TimerDelay);
    c.op("Restart", &LevelRestarter::Restart).op("RestartDelay", &LevelRestarter::RestartDelay);
}

GORVO_REGISTER(Restarter) {
    c.field("Manager", &Restarter::Manager);
}

GORVO_REGISTER(LevelSwitcher) {
    c.field("Manager", &LevelSwitcher::Manager);
}

} // namespace gorvo
