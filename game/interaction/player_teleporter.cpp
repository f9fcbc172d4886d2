/*
 * Polls two flags each frame and turns them into calls of the playerOff and handBack helpers.
 */
#include "game/interaction/player_teleporter.h"

#include "engine/scene/registry.h"
#include "game/interaction/hand_back.h"

namespace gorvo {

void PlayerTeleporter::onFrame() {
    if (Ingage) Teleport();
    // Tested second, so when both flags are set in one frame the hand-back has the last word.
    if (Playeron) PlayerOn();
}

void PlayerTeleporter::Teleport() {
    playerOff(&*Player, ScenePlayer.get());
    if (UI) UI->setActive(false);
}

void PlayerTeleporter::PlayerOn() {
    handBack(*Player, PlayerCam.get(), *ScenePlayer, ScenePlayerCam.get(), &object());
    if (UI) UI->setActive(true);
    // Without this, a Playeron left set would repeat the hand-back every frame.
    setEnabled(false);
}

GORVO_REGISTER(PlayerTeleporter) {
    using P = PlayerTeleporter;
    c.field("Player", &P::Player)
        .field("PlayerCam", &P::PlayerCam)
        .field("ScenePlayer", &P::ScenePlayer)
        .field("ScenePlayerCam", &P::ScenePlayerCam)
        .field("Ingage", &P::Ingage)
        .field("Playeron", &P::Playeron)
        .field("UI", &P::UI);
    c.op("Teleport", &P::Teleport).op("PlayerOn", &P::PlayerOn);
}

} // namespace gorvo
