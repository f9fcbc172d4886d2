/*
 * Decides pointer by pointer whether the game or the advert gets an event, and paints the advert
 * card. The side is chosen on Down and remembered by pointer id until Up, so an advert that starts
 * or ends mid-press does not move a finger across. Routing and drawing both take their rectangles
 * from layout(), which keeps the pressed area and the painted button the same.
 */
#include "app/advert_card.h"

#include "engine/platform/ads.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace gorvo {

AdvertCard::Layout AdvertCard::layout(Vec2 screen) {
    // The smaller ratio wins: 1920x720 gives min(1.5, 1) = 1, so the skip button spans x 1660 to
    // 1880.
    float k = std::min(screen.x / 1280.0f, screen.y / 720.0f);
    Layout l;
    l.card = {0, 0, screen.x, screen.y};
    l.title = {0, screen.y * 0.5f + 20 * k, screen.x, 90 * k};
    l.countdown = {0, screen.y * 0.5f - 60 * k, screen.x, 60 * k};
    l.skip = {screen.x - 260 * k, 40 * k, 220 * k, 70 * k};
    l.titlePixels = 56 * k;
    l.textPixels = 28 * k;
    return l;
}

bool AdvertCard::route(const PointerEvent& e, Vec2 screen, AdsService& ads) {
    if (games_.count(e.id)) {
        if (e.kind == PointerEvent::Up) games_.erase(e.id);
        return true;
    }
    if (e.kind == PointerEvent::Down && !cards_.count(e.id)) {
        if (!ads.isShowing()) {
            games_.insert(e.id);
            return true;
        }
        cards_.insert(e.id);
        if (layout(screen).skip.contains(e.position)) onSkip_.insert(e.id);
        return false;
    }
    if (e.kind == PointerEvent::Up && cards_.erase(e.id)) {
        bool pressedSkip = onSkip_.erase(e.id) > 0;
        // Checked again on release, since the advert may have ended while the finger was down.
        if (pressedSkip && layout(screen).skip.contains(e.position) && ads.isShowing() && ads.canSkip())
            ads.skip();
    }
    return false;
}

void AdvertCard::draw(Renderer& r, const AdsService& ads, Vec2 screen) const {
    Layout l = layout(screen);
    r.drawRect(l.card, {0.05f, 0.05f, 0.06f, 1});
    r.drawText("Advertisement", l.title, l.titlePixels, {0.85f, 0.83f, 0.8f, 1}, Label::HAlign::Center,
               Label::VAlign::Middle);
    int left = static_cast<int>(std::ceil(std::max(0.0, ads.remaining())));
    r.drawText("The game goes on in " + std::to_string(left) + " s", l.countdown, l.textPixels,
               {0.6f, 0.58f, 0.55f, 1}, Label::HAlign::Center, Label::VAlign::Middle);
    bool can = ads.canSkip();
    r.drawRect(l.skip, can ? Color{0.55f, 0.08f, 0.06f, 1} : Color{0.2f, 0.2f, 0.2f, 1});
    // Length minus remaining is the time already shown: with length 30, skipAfter 5 and 27.5 left,
    // 5 - 2.5 rounds up to 3.
    int wait = static_cast<int>(
        std::ceil(std::max(0.0, ads.settings().skipAfter - (ads.settings().length - ads.remaining()))));
    std::string label = can ? "Skip" : "Skip in " + std::to_string(std::max(wait, 1));
    r.drawText(label, l.skip, l.textPixels, can ? Color{1, 1, 1, 1} : Color{0.6f, 0.6f, 0.6f, 1},
               Label::HAlign::Center, Label::VAlign::Middle);
}

} // namespace gorvo
