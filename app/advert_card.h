#pragma once
// The simulated video advert as the window shows it: a full-screen card with its countdown and
// a skip button. While the advert shows, presses go to the card and not to the game; a press
// and release on the skip button closes the advert once the service allows skipping.
#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/ui/ui.h"

#include <set>

namespace gorvo {

class AdsService;
class Renderer;

class AdvertCard {
public:
    struct Layout {
        Rect card, title, countdown, skip;
        float titlePixels = 0, textPixels = 0;
    };
    // Designed for 1280x720 and scaled to fit the screen (pixels).
    static Layout layout(Vec2 screen);

    // Takes one of the window's pointer events; true when it is the game's. A press while the
    // advert shows is the card's, and so is everything that pointer does until it is released;
    // a pointer the game held before the advert began stays the game's. The skip button skips
    // when a press on it is released on it and skipping is allowed by then.
    bool route(const PointerEvent& e, Vec2 screen, AdsService& ads);
    void draw(Renderer& renderer, const AdsService& ads, Vec2 screen) const;

private:
    std::set<int> games_;  // pointers pressed while no advert showed
    std::set<int> cards_;  // pointers pressed on the card
    std::set<int> onSkip_; // those of them that began on the skip button
};

} // namespace gorvo
