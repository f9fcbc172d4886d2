/*
 * Runs a simulated advert as a cycle of waiting, showing and waiting again, moved along by the
 * time given to update(). initialize() has to come first, since both readiness and the clock
 * depend on it. An advert ends through close(), by skipping or by running its length, and that
 * starts the next wait.
 */
#include "engine/platform/ads.h"

#include "engine/core/trace.h"

namespace gorvo {

namespace {
const char* const kVideo = "video";
}

void AdsService::initialize(const std::string& gameId, bool testMode) {
    if (!isSupported() || initialized_) return;
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    untilReady_ = settings_.readyAfter;
}

bool AdsService::isReady(const std::string& placement) const {
    return isSupported() && initialized_ && !showing_ && placement == kVideo && untilReady_ <= 0;
}

void AdsService::show(const std::string& placement) {
    if (!isReady(placement)) return;
    showing_ = true;
    shownFor_ = 0;
    placement_ = placement;
    if (trace_) trace_->emit("advert_shown", {{"placement", placement}});
    if (onShowingChanged) onShowingChanged(true);
}

void AdsService::skip() {
    if (canSkip()) close();
}

void AdsService::close() {
    showing_ = false;
    untilReady_ = settings_.readyAfter;
    if (trace_) trace_->emit("advert_closed", {{"placement", placement_}});
    if (onShowingChanged) onShowingChanged(false);
}

void AdsService::update(double dt) {
    if (!initialized_) return;
    if (showing_) {
        shownFor_ += dt;
        // The 1e-9 absorbs rounding in the summed frame times: ten steps of 0.1 add up to slightly
        // less than 1, which would otherwise cost an extra frame.
        if (shownFor_ + 1e-9 >= settings_.length) close();
    } else if (untilReady_ > 0) {
        untilReady_ -= dt;
    }
}

} // namespace gorvo
