#pragma once
// The ads service: one placement, "video". On the desktop the advert is simulated: a full-screen
// card with a countdown and a skip button, shown for a set time while the game's sound is muted.
// It belongs to the platform, not to a scene, so it keeps showing across a scene change; it runs
// on unscaled time, which the platform feeds it once a frame.
#include <functional>
#include <string>

namespace gorvo {

class Trace;

struct AdsSettings {
    bool enabled = true;   // false: the service reports that adverts are not supported
    double length = 5;     // seconds an advert shows unless skipped
    double readyAfter = 3; // seconds until the first advert, and between adverts, is ready
    double skipAfter = 2;  // seconds before the skip button works
};

class AdsService {
public:
    explicit AdsService(AdsSettings settings, Trace* trace = nullptr) : settings_(settings), trace_(trace) {}

    bool isSupported() const { return settings_.enabled; }
    void initialize(const std::string& gameId, bool testMode);
    bool isInitialized() const { return initialized_; }
    const std::string& gameId() const { return gameId_; }
    bool testMode() const { return testMode_; }
    // Only "video" is ever ready, once the service is initialised and the wait is over.
    bool isReady(const std::string& placement) const;
    // Shows the placement if it is ready; otherwise nothing happens.
    void show(const std::string& placement);
    bool isShowing() const { return showing_; }

    // The skip button of the card: closes the advert once skipAfter has passed.
    bool canSkip() const { return showing_ && shownFor_ >= settings_.skipAfter; }
    void skip();
    // Seconds left on the card's countdown.
    double remaining() const { return showing_ ? settings_.length - shownFor_ : 0; }

    // The platform's clock: unscaled seconds since the last frame.
    void update(double unscaledDt);

    // Told when an advert starts (true) and ends (false): the platform mutes the sound.
    std::function<void(bool showing)> onShowingChanged;
    const AdsSettings& settings() const { return settings_; }

private:
    void close();

    AdsSettings settings_;
    Trace* trace_;
    std::string gameId_;
    bool testMode_ = false;
    bool initialized_ = false;
    bool showing_ = false;
    double shownFor_ = 0;
    double untilReady_ = 0;
    std::string placement_;
};

} // namespace gorvo
