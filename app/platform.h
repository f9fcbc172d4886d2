#pragma once
// What a run stands on: the headless platform (a fixed frame time, no window, silent) or the
// window (real frame time, SDL input, OpenGL drawing, sound). Both run the same loop, runGame
// in app.cpp; a platform only gathers the frame's input, gives its frame time and shows it.
#include "app/options.h"

#include <memory>
#include <ostream>
#include <string>

namespace gorvo {

class AdsService;
class AudioDevice;
class InputFeed;
class Runtime;
struct RenderStats;
struct Screen;

class Platform {
public:
    virtual ~Platform();

    // Sets the platform up for `rt` before the first scene loads: the sound device (provided to
    // the runtime), the screen size, the window. False with a message when it cannot.
    virtual bool open(Runtime& rt, Screen& screen, AdsService& ads, std::string& error) = 0;
    // Whether frame `frame` (from 0) should run: the --frames and --seconds limits.
    virtual bool running(long long frame) const = 0;
    // Unscaled seconds since the run began at the start of frame `frame`: the input script's clock.
    virtual double clock(long long frame) const = 0;
    // The headless frame time from frame `frame` on (a script's "dt" line); the window ignores it.
    virtual void setFrameTime(long long frame, double dt) {}
    // Takes the frame's input from the devices and returns the frame's unscaled time.
    virtual double beginFrame() = 0;
    // Feeds the input taken by beginFrame, after the feed has begun the frame.
    virtual void feedInput(InputFeed& feed) {}
    // The mouse capture the game wants, once the frame's input is all fed.
    virtual void captureCursor(bool wanted) {}
    // Shows the frame.
    virtual void endFrame() {}
    // A scene failed to load at the end of a frame (the errors are printed already). True when
    // the run goes on: the window goes back to the menu.
    virtual bool recoverFromLoadError(std::ostream& err) { return false; }
    // After the last frame: the screenshot. False with a message.
    virtual bool finish(std::string& error) { return true; }
    // The runtime is about to go (called however the run ends, open or not): drop what refers
    // to it.
    virtual void close() {}
    // What the last frame asked of the GPU (the window's renderer, or headless with --budget the
    // null renderer's count of the same draw list); nullptr when nothing is drawn. And the
    // processor seconds the null renderer took for it, which the window does not spend.
    virtual const RenderStats* renderStats() const { return nullptr; }
    virtual double countingSeconds() const { return 0; }

    // An advert started or ended: the sound is muted while one shows.
    void advertShowing(bool showing);

protected:
    // Provides `device` to the runtime and owns it (it outlives the runtime's scenes).
    void useAudio(Runtime& rt, std::unique_ptr<AudioDevice> device);
    // The window lost or regained the player's attention: muted while it is away.
    void setAway(bool away);
    AudioDevice* audio() const { return audio_.get(); }

private:
    void applyMute();
    std::unique_ptr<AudioDevice> audio_;
    bool advert_ = false, away_ = false;
};

std::unique_ptr<Platform> makeHeadlessPlatform(const Options& options);

} // namespace gorvo
