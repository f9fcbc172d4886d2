#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context, or an OpenGL ES 3.0 one
// (functions through libepoxy), vsync or a frame-rate cap, high-DPI drawable size, desktop fullscreen on F11
// and Alt+Enter, and its events turned into the engine's input: keys by their SDL names, the mouse's left
// button as pointer 0, each finger as a pointer of its own.
#include "engine/core/input.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace gorvo {

// The pace of a capped frame rate, apart from any real clock: given the moment a frame is done,
// until when the loop waits before the next one. Frames come at most `cap` a second, each one
// frame time after the last was shown; a frame that is late is shown at once and the count
// starts again from it, rather than rushing the next ones to catch up. No cap (0 or less): at
// once.
struct FramePacer {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastShown{};
    // The moment to wait for (`now` when there is nothing to wait).
    Clock::time_point showAt(Clock::time_point now, int cap) {
        if (cap > 0) {
            auto frame =
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / cap));
            auto due = lastShown + frame;
            lastShown = due > now ? due : now;
        } else {
            lastShown = now;
        }
        return lastShown;
    }
};

// Turns mouse and touch reports into pointer events: pixels from the bottom left of the
// drawable, the mouse's left button as pointer 0, fingers as pointers 1, 2, ... (the lowest id
// free when the finger touches, kept until it lifts). A release that is not where the pointer
// last was is preceded by a move there (the input ignores a release's position).
class PointerTranslator {
public:
    // The window's size in its own units (mouse positions) and the drawable's in pixels.
    void setSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    // Mouse positions in window units from the top left. `fromTouch`: SDL's copy of a touch,
    // dropped so that a finger does not count twice.
    void mouseButton(bool down, float x, float y, bool fromTouch, std::vector<PointerEvent>& out);
    void mouseMove(float x, float y, bool fromTouch, std::vector<PointerEvent>& out);
    enum class Finger { Down, Move, Up };
    // Finger positions are fractions of the window from its top left.
    void finger(Finger phase, std::int64_t touchId, std::int64_t fingerId, float x, float y,
                std::vector<PointerEvent>& out);
    // Lifts every pointer held now (the window lost focus: its releases will not come).
    void releaseAll(std::vector<PointerEvent>& out);
    // Lifts the mouse's pointer if it is held (the mouse became a look device).
    void releaseMouse(std::vector<PointerEvent>& out);

    int fingersDown() const { return static_cast<int>(fingers_.size()); }

private:
    Vec2 fromWindow(float x, float y) const;
    Vec2 fromFraction(float x, float y) const;

    Vec2 windowSize_{1, 1}, drawableSize_{1, 1};
    bool mouseDown_ = false;
    Vec2 mouseAt_{0};
    struct Held {
        int id;
        Vec2 at;
    };
    std::map<std::pair<std::int64_t, std::int64_t>, Held> fingers_;
};

struct WindowSettings {
    std::string title = "Gorvo";
    int width = 1280, height = 720; // window units; a high-DPI screen has more pixels
    // Frames a second at most; -1: 60 when vsync is not available, unlimited with it; 0: unlimited.
    int fpsCap = -1;
    bool hidden = false; // benchmarks
    // An OpenGL ES 3.0 context, as phones have, in place of desktop OpenGL 3.3 core.
    bool gles = false;
};

// What the desktop's devices say now, for the controls beyond touch
// (engine/platform/desktop_controls.h).
struct DeviceState {
    std::vector<Key> keysHeld;
    // Since the last poll, drawable pixels, y up; only while the mouse is captured.
    Vec2 mouseMotion{0};
    bool mouseCaptured = false;
    // The first game pad's sticks, -1..1 on each axis, y up, its south button (A, Cross) and its
    // Start button (Menu, Options).
    Vec2 padLeftStick{0}, padRightStick{0};
    bool padSouth = false;
    bool padStart = false;
};

struct WindowEvent {
    enum Kind { Key, Pointer, FocusLost, FocusGained, Quit } kind = Quit;
    gorvo::Key key = gorvo::Key::A;
    bool down = false;
    PointerEvent pointer{PointerEvent::Down, 0, Vec2(0)};
};

class GameWindow {
public:
    // Opens the window and its context. Nullptr with a message when there is no display (it
    // says to run with --headless) or no OpenGL 3.3 (it says what was found).
    static std::unique_ptr<GameWindow> open(const WindowSettings& settings, std::string& error);
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // This frame's events, in order. Fullscreen toggles are handled here and not reported;
    // a size change shows in drawableSize().
    void pollEvents(std::vector<WindowEvent>& out);
    // Shows the frame, then waits out the rest of the frame time when there is a cap.
    void present();

    // The devices as of the last pollEvents.
    const DeviceState& devices() const { return devices_; }
    // Captures the mouse for looking around (hidden, relative motion, no pointer 0) or lets it go.
    void setMouseCaptured(bool captured);

    int drawableWidth() const { return drawableWidth_; }
    int drawableHeight() const { return drawableHeight_; }
    bool vsync() const { return vsync_; }
    int fpsCap() const { return fpsCap_; }
    // As WindowSettings::fpsCap: -1 the default (60 without vsync), 0 none.
    void setFpsCap(int cap);
    // Focused and not minimised: the player is looking at the game.
    bool active() const { return focused_ && !minimised_; }
    void toggleFullscreen();
    // GL_VERSION and GL_RENDERER of the context.
    const std::string& glVersion() const { return glVersion_; }
    const std::string& glRenderer() const { return glRenderer_; }

private:
    GameWindow() = default;
    void updateSizes();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    PointerTranslator pointers_;
    DeviceState devices_;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    bool vsync_ = false;
    int fpsCap_ = 0;
    bool focused_ = true;
    bool minimised_ = false;
    std::string glVersion_, glRenderer_;
};

} // namespace gorvo
