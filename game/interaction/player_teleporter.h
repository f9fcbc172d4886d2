#pragma once
// The cutscene hand-over driven by two flags that the scene data sets (an animation keys them):
// while Ingage is set the player's body stays off (and the double on); once Playeron is set the
// player is handed back where the double stands and the behaviour stops for good. The on-screen
// controls (`UI`, optional) are hidden while the double plays and come back with the player.
#include "engine/core/behaviour.h"

namespace gorvo {

class PlayerTeleporter : public Behaviour {
public:
    PlayerTeleporter() = default;
    PlayerTeleporter(const PlayerTeleporter& o)
        : Behaviour(o), Player(o.Player), PlayerCam(o.PlayerCam), ScenePlayer(o.ScenePlayer),
          ScenePlayerCam(o.ScenePlayerCam), Ingage(o.Ingage), Playeron(o.Playeron), UI(o.UI) {}

    Ref<GameObject> Player;
    Ref<GameObject> PlayerCam;
    Ref<GameObject> ScenePlayer;
    Ref<GameObject> ScenePlayerCam;
    bool Ingage = false;   // keep the player's body off
    bool Playeron = false; // hand the player back
    Ref<GameObject> UI;    // the on-screen controls

    void Teleport();
    void PlayerOn();

protected:
    void onFrame() override;
};

} // namespace gorvo
