#pragma once
#include <cstdint>

namespace gorvo {

// Frame and game clocks. Scaled time drives frames, physics steps and timed sequences; the time
// scale 0 stops all three. Unscaled time exists for the platform (adverts, input scripts).
class Time {
public:
    // Seconds of scaled game time in this frame; inside a physics-step callback, the fixed step.
    float deltaTime() const { return static_cast<float>(inPhysicsStep_ ? fixedDeltaTime_ : delta_); }
    float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
    // The frame's scaled time at full precision, for the clocks that add it up.
    double scaledDelta() const { return delta_; }
    // Scaled and unscaled seconds since the runtime started.
    double time() const { return clock_; }
    double unscaledTime() const { return unscaledClock_; }
    std::uint64_t frameCount() const { return frame_; }

    float timeScale() const { return static_cast<float>(scale_); }
    // Clamped to 0 or more. 0 stops frame time, physics steps and timed sequences.
    void setTimeScale(double scale) { scale_ = scale < 0 ? 0 : scale; }

    double fixedDeltaTime() const { return fixedDeltaTime_; }
    void setFixedDeltaTime(double dt) { fixedDeltaTime_ = dt > 1e-4 ? dt : 1e-4; }
    int maxPhysicsStepsPerFrame() const { return maxSteps_; }
    void setMaxPhysicsStepsPerFrame(int n) { maxSteps_ = n < 1 ? 1 : n; }
    bool inPhysicsStep() const { return inPhysicsStep_; }

    // --- Runtime side ---
    void beginFrame(double unscaledDt) {
        ++frame_;
        unscaledDelta_ = unscaledDt;
        delta_ = unscaledDt * scale_;
        unscaledClock_ += unscaledDt;
        clock_ += delta_;
    }
    void setInPhysicsStep(bool v) { inPhysicsStep_ = v; }

private:
    double delta_ = 0, unscaledDelta_ = 0;
    double clock_ = 0, unscaledClock_ = 0;
    double scale_ = 1;
    double fixedDeltaTime_ = 0.02;
    int maxSteps_ = 8;
    std::uint64_t frame_ = 0;
    bool inPhysicsStep_ = false;
};

} // namespace gorvo
