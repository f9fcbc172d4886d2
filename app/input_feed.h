#pragma once
// The one way input enters a run, whoever gives it: the window's devices, an input script, the
// playtest bot. Keys go to the key queue and, held, to the desktop controls (so a scripted W
// walks as the keyboard's does); pointers pass the advert's card first and then go to the
// pointer queue; the mouse's captured motion and the game pad go to the desktop controls. A
// recorder, when one listens, hears everything in the order it was fed.
#include "app/advert_card.h"
#include "engine/core/input.h"
#include "engine/platform/desktop_controls.h"

#include <bitset>
#include <optional>
#include <string>

namespace gorvo {

class AdsService;
class Runtime;
struct Screen;

// Hears every input of a run as it is fed (app/record.h writes it down as a script).
class InputListener {
public:
    virtual ~InputListener() = default;
    // A frame begins at `now` (unscaled seconds) and lasts `dt`; the screen is `width`x`height`.
    virtual void frame(double now, double dt, int width, int height) = 0;
    virtual void key(Key k, bool down) = 0;
    virtual void pointer(const PointerEvent& e) = 0;
    // The devices beyond keys and pointers, as the desktop controls will be given them this frame.
    virtual void devices(Vec2 mouseMotion, bool captured, Vec2 padLeft, Vec2 padRight, bool padSouth) = 0;
    virtual void focus(bool active) = 0;
    virtual void call(const std::string& path, const std::string& className, const std::string& op) = 0;
    virtual void quit() = 0;
};

class InputFeed {
public:
    InputFeed(Runtime& rt, AdsService& ads, const Screen& screen);
    ~InputFeed();
    InputFeed(const InputFeed&) = delete;
    InputFeed& operator=(const InputFeed&) = delete;

    void listen(InputListener* l) { listener_ = l; }
    // A frame begins: every input fed from here on is this frame's.
    void beginFrame(double now, double dt);

    void key(Key k, bool down);
    void pointer(const PointerEvent& e);
    // The mouse's motion while captured (drawable pixels, y up), added up over the frame.
    void mouseMotion(Vec2 d) { mouseMotion_ += d; }
    // Whether the mouse is captured now; without a platform that knows (headless), the capture
    // follows what the game wants, as a focused window's does.
    void setCaptured(std::optional<bool> captured) { captured_ = captured; }
    void pad(Vec2 left, Vec2 right, bool south) {
        padLeft_ = left;
        padRight_ = right;
        padSouth_ = south;
    }
    Vec2 padLeft() const { return padLeft_; }
    Vec2 padRight() const { return padRight_; }
    bool padSouth() const { return padSouth_; }
    // The window gained or lost the player's attention: losing it opens the pause menu.
    void focus(bool active);
    // An operation called by a script (the call itself is the script's), or a quit.
    void called(const std::string& path, const std::string& className, const std::string& op);
    void quit();

    // Once a frame, after every source has fed: gives the desktop controls their state.
    void applyDevices();
    // The capture the game wants (the platform applies it).
    bool wantsCursorCaptured() const { return controls_.wantsCursorCaptured(); }
    bool keyHeld(Key k) const { return held_.test(static_cast<std::size_t>(k)); }
    bool focused() const { return focused_; }
    const DesktopControls& controls() const { return controls_; }

private:
    Runtime& rt_;
    AdsService& ads_;
    const Screen& screen_;
    DesktopControls controls_;
    AdvertCard card_;
    InputListener* listener_ = nullptr;
    std::bitset<static_cast<std::size_t>(Key::Count)> held_;
    Vec2 mouseMotion_{0}, padLeft_{0}, padRight_{0};
    bool padSouth_ = false;
    std::optional<bool> captured_;
    bool focused_ = true;
    double dt_ = 0;
};

} // namespace gorvo
