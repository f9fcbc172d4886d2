#include "app/platform.h"

#include "engine/audio/audio_device.h"
#include "engine/core/runtime.h"

#include <cmath>
#include <optional>

namespace gorvo {

Platform::~Platform() = default;

void Platform::advertShowing(bool showing) {
    advert_ = showing;
    applyMute();
}

void Platform::setAway(bool away) {
    away_ = away;
    applyMute();
}

void Platform::useAudio(Runtime& rt, std::unique_ptr<AudioDevice> device) {
    audio_ = std::move(device);
    rt.provide<AudioDevice>(audio_.get());
    applyMute();
}

void Platform::applyMute() {
    if (audio_) audio_->setMuted(advert_ || away_);
}

namespace {

// As fast as the machine allows, at a fixed frame time: the same seed and script give the same
// run, frame for frame.
class HeadlessPlatform : public Platform {
public:
    explicit HeadlessPlatform(const Options& o) : dt_(o.fixedDt), frames_(o.frames), seconds_(o.seconds) {}

    bool open(Runtime& rt, Screen&, AdsService&, std::string&) override {
        // The null device keeps no sound; sources behave as they would with a real one.
        useAudio(rt, std::make_unique<NullAudioDevice>());
        return true;
    }
    // --seconds counts the run's own clock, so a script's "dt" line changes the number of frames,
    // not the simulated time.
    bool running(long long frame) const override {
        if (frames_) return frame < *frames_;
        if (seconds_) return clock(frame) < *seconds_ - 1e-9;
        return true;
    }
    // Frames of one length count from where that length began, so a run at one frame time keeps
    // frame x dt, and a replayed window run, whose every frame has its own, adds them up as the
    // window's clock did.
    double clock(long long frame) const override {
        return base_ + static_cast<double>(frame - baseFrame_) * dt_;
    }
    void setFrameTime(long long frame, double dt) override {
        base_ = clock(frame);
        baseFrame_ = frame;
        dt_ = dt;
    }
    double beginFrame() override { return dt_; }

private:
    double dt_;
    double base_ = 0;
    long long baseFrame_ = 0;
    std::optional<long long> frames_;
    std::optional<double> seconds_;
};

} // namespace

std::unique_ptr<Platform> makeHeadlessPlatform(const Options& options) {
    return std::make_unique<HeadlessPlatform>(options);
}

} // namespace gorvo
