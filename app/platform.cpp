#include "app/platform.h"

#include "app/budget.h"
#include "engine/audio/audio_device.h"
#include "engine/core/runtime.h"
#include "engine/platform/device_settings.h"
#include "engine/render/frame_plan.h"
#include "engine/ui/ui.h"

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
    explicit HeadlessPlatform(const Options& o)
        : count_(o.budget), dt_(o.fixedDt), frames_(o.frames), seconds_(o.seconds) {}

    bool open(Runtime& rt, Screen& screen, AdsService&, std::string&) override {
        // The null device keeps no sound; sources behave as they would with a real one.
        useAudio(rt, std::make_unique<NullAudioDevice>());
        if (count_) {
            // The budget counts what each frame would ask of the GPU.
            rt_ = &rt;
            screen_ = &screen;
            settings_ = rt.service<DeviceSettingsFile>();
            renderer_ = std::make_unique<NullRenderer>();
            rt.render = [this](Scene& scene) { count(scene); };
        }
        return true;
    }
    void close() override {
        if (rt_) rt_->render = nullptr;
        rt_ = nullptr;
    }
    const RenderStats* renderStats() const override { return renderer_ ? &renderer_->stats() : nullptr; }
    double countingSeconds() const override { return countingSeconds_; }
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
    double beginFrame() override {
        countingSeconds_ = 0;
        return dt_;
    }

private:
    void count(Scene& scene) {
        double start = threadCpuSeconds();
        LookSettings look;
        if (settings_) {
            ShadowSetting shadows = settings_->values.shadows;
            look.shadows = shadows == ShadowSetting::Off   ? ShadowQuality::Off
                           : shadows == ShadowSetting::Low ? ShadowQuality::Low
                                                           : ShadowQuality::High;
        }
        renderer_->setLook(look);
        renderer_->beginFrame(screen_->width, screen_->height);
        renderer_->drawScene(scene);
        buildDrawList(scene, drawItems_);
        renderer_->drawUI(drawItems_);
        renderer_->endFrame();
        countingSeconds_ = threadCpuSeconds() - start;
    }

    bool count_;
    Runtime* rt_ = nullptr;
    Screen* screen_ = nullptr;
    DeviceSettingsFile* settings_ = nullptr;
    std::unique_ptr<NullRenderer> renderer_;
    std::vector<UIDrawItem> drawItems_;
    double countingSeconds_ = 0;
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
