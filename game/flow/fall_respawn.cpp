#include "game/flow/fall_respawn.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"
#include "game/flow/game_manager.h"

namespace gorvo {

void FallRespawn::onStart() {
    // Found once: a player hiding in a wardrobe loses the tag, not the body.
    player_ = refTo(scene().findWithTag(names::kPlayerTag));
    if (player_) {
        startPosition_ = player_->transform().position();
        startRotation_ = player_->transform().rotation();
    }
}

void FallRespawn::onFrame() {
    GameObject* player = player_.get();
    if (!player || player->transform().position().y >= MinHeight) return;
    Vec3 position = startPosition_;
    Quat rotation = startRotation_;
    // The spawn point this visit began at, as the game manager chose it.
    if (auto* gm = scene().findObjectOfType<GameManager>()) {
        int i = gm->PortalIndex;
        if (i >= 0 && i <= 4 && static_cast<int>(gm->SpawnPoint.size()) > i) {
            if (GameObject* spawn = gm->SpawnPoint[static_cast<std::size_t>(i)].get()) {
                position = spawn->transform().position();
                rotation = spawn->transform().rotation();
            }
        }
    }
    // Off while it moves, so that its body is placed afresh, as at the start of the scene.
    player->setActive(false);
    player->transform().setPosition(position);
    player->transform().setRotation(rotation);
    player->setActive(true);
    ++respawns_;
    logInfo("FallRespawn: the player fell out of the world and is back at the spawn point");
}

GORVO_REGISTER(FallRespawn) {
    c.field("MinHeight", &FallRespawn::MinHeight);
}

} // namespace gorvo
