#include "game/flow/turn_phone_card.h"

#include "engine/core/runtime.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/flow/game_manager.h"

namespace gorvo {

void TurnPhoneCard::onStart() {
    manager_ = refTo(scene().findObjectOfType<GameManager>());
}

void TurnPhoneCard::onFrame() {
    // A square screen does not count as upright: 1080 by 1080 hides the card, 1080 by 1081 shows
    // it.
    bool upright = portrait(screenSize(runtime()));
    if (GameObject* card = Card.get(); card && card->activeSelf() != upright) card->setActive(upright);
    GameManager* gm = manager_.get();
    // Without a GameManager or a pause menu only the card shows.
    if (upright && gm && gm->pauseMenu && !gm->paused) gm->Pause();
}

GORVO_REGISTER(TurnPhoneCard) {
    c.field("Card", &TurnPhoneCard::Card);
}

} // namespace gorvo
