/*
 * Asks the GameManager on mainManager for an advert once, at start; if that component is missing,
 * it throws instead.
 */
#include "game/flow/ad_starter.h"

#include "engine/scene/registry.h"
#include "game/flow/game_manager.h"

namespace gorvo {

void AdStarter::onStart() {
    GameManager* gm = mainManager->get<GameManager>();
    if (!gm) throwMissingReference(typeid(GameManager), "mainManager");
    gm->ShowAd();
}

GORVO_REGISTER(AdStarter) {
    c.field("mainManager", &AdStarter::mainManager);
}

} // namespace gorvo
