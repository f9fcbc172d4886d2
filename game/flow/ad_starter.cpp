#include "game/flow/ad_starter.h"

#include "engine/scene/registry.h"
#include "game/flow/game_manager.h"

namespace gorvo {

void AdStarter::onStart() {
    mainManager->require<GameManager>("mainManager").ShowAd();
}

GORVO_REGISTER(AdStarter) {
    c.field("mainManager", &AdStarter::mainManager);
}

} // namespace gorvo
