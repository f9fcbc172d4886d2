/*
 * The listener hears each input before the feed acts on it, so a recording keeps the order of
 * feeding. Keys, pointers and focus take effect at once, while mouse motion and the pad's state
 * wait in members for applyDevices; beginFrame therefore comes before a frame's input and
 * applyDevices after it.
 */
#include "app/input_feed.h"

#include "app/window_platform.h"
#include "engine/core/runtime.h"
#include "engine/platform/ads.h"
#include "engine/ui/ui.h"

namespace gorvo {

InputFeed::InputFeed(Runtime& rt, AdsService& ads, const Screen& screen)
    : rt_(rt), ads_(ads), screen_(screen) {}

InputFeed::~InputFeed() = default;

void InputFeed::beginFrame(double now, double dt) {
    dt_ = dt;
    if (listener_) listener_->frame(now, dt, screen_.width, screen_.height);
}

void InputFeed::key(Key k, bool down) {
    if (listener_) listener_->key(k, down);
    held_.set(static_cast<std::size_t>(k), down);
    rt_.input().queueKey(k, down);
}

void InputFeed::pointer(const PointerEvent& e) {
    if (listener_) listener_->pointer(e);
    Vec2 size(static_cast<float>(screen_.width), static_cast<float>(screen_.height));
    // While an advert shows, presses are its card's (its skip button), in every run alike.
    if (card_.route(e, size, ads_)) rt_.input().queuePointer(e);
}

void InputFeed::focus(bool active) {
    // A repeated report of the same state stops here, so one loss of focus pauses and is recorded
    // once.
    if (active == focused_) return;
    if (listener_) listener_->focus(active);
    focused_ = active;
    if (!active) pauseForLostFocus(rt_);
}

void InputFeed::called(const std::string& path, const std::string& className, const std::string& op) {
    if (listener_) listener_->call(path, className, op);
}

void InputFeed::quit() {
    if (listener_) listener_->quit();
    rt_.scenes().quit();
}

void InputFeed::applyDevices() {
    DesktopInputState s;
    s.keys = held_;
    s.cursorCaptured = captured_.value_or(controls_.wantsCursorCaptured() && focused_);
    s.mouseMotion = s.cursorCaptured ? mouseMotion_ : Vec2(0);
    s.padLeftStick = padLeft_;
    s.padRightStick = padRight_;
    s.padSouth = padSouth_;
    s.dt = dt_;
    if (listener_) listener_->devices(s.mouseMotion, s.cursorCaptured, padLeft_, padRight_, padSouth_);
    controls_.update(rt_, s);
    // The motion is a sum over one frame and starts again from zero; the sticks keep their last
    // value until pad is called again.
    mouseMotion_ = Vec2(0);
}

} // namespace gorvo
