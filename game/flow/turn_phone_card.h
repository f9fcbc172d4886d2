#pragma once
// The game is laid out for a screen held sideways. While the screen is taller than wide (a phone
// held upright, a browser window narrower than high) a card over everything asks the player to
// turn the phone, and a game under way pauses behind it, so that Gorvo does not walk on unseen.
// Turned back, the player finds the pause menu. The screen's size decides, whatever the platform.
#include "engine/core/behaviour.h"
#include "engine/core/math.h"

namespace gorvo {

class GameManager;

class TurnPhoneCard : public Behaviour {
public:
    Ref<GameObject> Card;

    // Whether a screen of this size in pixels shows the card.
    static bool portrait(Vec2 screen) { return screen.y > screen.x; }

protected:
    void onStart() override;
    void onFrame() override;

private:
    Ref<GameManager> manager_;
};

} // namespace gorvo
