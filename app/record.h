#pragma once
// --record-script FILE: writes down the input fed to a run, whoever fed it (a person at the
// window, a script, the bot), as an input script. Replayed headless with the same flags, it
// gives the same trace byte for byte: the times are the frames' own clocks, written exactly,
// and a window run's frame times go with it ("dt" lines).
#include "app/input_feed.h"

#include <fstream>
#include <string>

namespace gorvo {

class ScriptRecorder : public InputListener {
public:
    // `everyFrameTime`: write each frame's time (a window run's frames vary); otherwise only
    // when it changes.
    ScriptRecorder(std::ostream& out, bool everyFrameTime) : out_(out), everyFrameTime_(everyFrameTime) {}

    void frame(double now, double dt, int width, int height) override;
    void key(Key k, bool down) override;
    void pointer(const PointerEvent& e) override;
    void devices(Vec2 mouseMotion, bool captured, Vec2 padLeft, Vec2 padRight, bool padSouth) override;
    void focus(bool active) override;
    void call(const std::string& path, const std::string& className, const std::string& op) override;
    void quit() override;
    // The run ended without quitting, before the frame that would have begun at `now`.
    void end(double now);

private:
    void line(const std::string& action);

    std::ostream& out_;
    bool everyFrameTime_;
    bool first_ = true, quit_ = false;
    std::string now_;
    double dt_ = 0;
    int width_ = 0, height_ = 0;
    bool captured_ = false, padSouth_ = false;
    Vec2 padLeft_{0}, padRight_{0};
};

// A number as it is written in scripts: the shortest text that reads back to the same value.
std::string exactNumber(double v);

} // namespace gorvo
