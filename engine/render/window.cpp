/*
 * Turns SDL's window, input and OpenGL context into what the engine reads: one ordered list of
 * events, a snapshot of the devices, and a paced buffer swap. The context must exist before the GL
 * version can be read, so open() builds things in a strict order and, when a step fails, returns
 * nullptr and lets Impl's destructor undo what was made. Each frame pollEvents drains SDL's queue,
 * passing mouse and finger reports through the pointer translator, and present swaps and waits.
 * Sizes flow from updateSizes into both the drawable size and the translator, so the two agree.
 * Focus and minimised state decide when held input is let go and how fast frames are shown.
 */
#include "engine/render/window.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace gorvo {

// ---------------------------------------------------------------- PointerTranslator

void PointerTranslator::setSizes(int ww, int wh, int dw, int dh) {
    // Sizes are kept at 1 or more because fromWindow divides by the window's size, and a minimised
    // window can report 0.
    windowSize_ = Vec2(std::max(ww, 1), std::max(wh, 1));
    drawableSize_ = Vec2(std::max(dw, 1), std::max(dh, 1));
}

// Scales window units to pixels and flips y, since SDL counts down from the top. With a 1280x720
// window on a 2560x1440 drawable, the mouse at (100, 50) becomes (200, 1340).
Vec2 PointerTranslator::fromWindow(float x, float y) const {
    Vec2 s = drawableSize_ / windowSize_;
    return {x * s.x, drawableSize_.y - y * s.y};
}

// Fractions need no window size, only the drawable's. On 2560x1440 a finger at (0.25, 0.25)
// becomes (640, 1080).
Vec2 PointerTranslator::fromFraction(float x, float y) const {
    return {x * drawableSize_.x, (1 - y) * drawableSize_.y};
}

// mouseDown_ pairs the events: a second press while held is ignored, and a release without a press
// seen here is dropped, for example when releaseAll has already lifted the pointer.
void PointerTranslator::mouseButton(bool down, float x, float y, bool fromTouch,
                                    std::vector<PointerEvent>& out) {
    if (fromTouch) return;
    Vec2 p = fromWindow(x, y);
    if (down) {
        if (mouseDown_) return;
        mouseDown_ = true;
        mouseAt_ = p;
        out.push_back({PointerEvent::Down, 0, p});
        return;
    }
    if (!mouseDown_) return;
    // mouseAt_ is where the last event put the pointer, so the extra move goes out only when the
    // release is somewhere else.
    if (p != mouseAt_) out.push_back({PointerEvent::Move, 0, p});
    out.push_back({PointerEvent::Up, 0, p});
    mouseDown_ = false;
}

void PointerTranslator::mouseMove(float x, float y, bool fromTouch, std::vector<PointerEvent>& out) {
    // A mouse that is not pressed gives no pointer events, so hovering is not reported.
    if (fromTouch || !mouseDown_) return;
    Vec2 p = fromWindow(x, y);
    if (p == mouseAt_) return;
    mouseAt_ = p;
    out.push_back({PointerEvent::Move, 0, p});
}

// Follows each finger from touch to lift in fingers_. A Move or Up for a finger not in the map is
// dropped, which is also what happens to fingers still on the glass after releaseAll, until they
// touch again.
void PointerTranslator::finger(Finger phase, std::int64_t touchId, std::int64_t fingerId, float x, float y,
                               std::vector<PointerEvent>& out) {
    // SDL's finger ids are told apart per touch device, so the device's id is part of the key.
    auto key = std::make_pair(touchId, fingerId);
    auto it = fingers_.find(key);
    Vec2 p = fromFraction(x, y);
    switch (phase) {
    case Finger::Down: {
        if (it != fingers_.end()) return;
        int id = 1;
        // Tries ids from 1 up and scans the held fingers for each. With 1 and 3 held, 1 is taken
        // and 2 is free, so the loop breaks before the increment and the new finger gets 2. Id 0
        // stays the mouse's.
        for (bool taken = true; taken; ++id) {
            taken = false;
            for (auto& [k, h] : fingers_)
                if (h.id == id) taken = true;
            if (!taken) break;
        }
        fingers_[key] = {id, p};
        out.push_back({PointerEvent::Down, id, p});
        break;
    }
    case Finger::Move:
        // A report that leaves the finger on the same pixel position adds no event.
        if (it == fingers_.end() || it->second.at == p) return;
        it->second.at = p;
        out.push_back({PointerEvent::Move, it->second.id, p});
        break;
    case Finger::Up:
        if (it == fingers_.end()) return;
        if (it->second.at != p) out.push_back({PointerEvent::Move, it->second.id, p});
        out.push_back({PointerEvent::Up, it->second.id, p});
        fingers_.erase(it);
        break;
    }
}

// Lifts at the last reported position, so no move is needed first. Calling it with nothing held
// does nothing, which lets pollEvents call it on every event of a captured mouse.
void PointerTranslator::releaseMouse(std::vector<PointerEvent>& out) {
    if (mouseDown_) out.push_back({PointerEvent::Up, 0, mouseAt_});
    mouseDown_ = false;
}

void PointerTranslator::releaseAll(std::vector<PointerEvent>& out) {
    releaseMouse(out);
    for (auto& [k, h] : fingers_) out.push_back({PointerEvent::Up, h.id, h.at});
    fingers_.clear();
}

// ---------------------------------------------------------------- GameWindow

struct GameWindow::Impl {
    // Owned here and freed in the destructor. Each may still be null when open gives up halfway.
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool fullscreen = false;
    FramePacer pacer;
    SDL_GameController* pad = nullptr;
    bool padsOpen = false;

    // Takes things down in the reverse order of their making: the pad before its subsystem, the
    // context before its window, and the video subsystem last because the window and the context
    // depend on it.
    ~Impl() {
        if (pad) SDL_GameControllerClose(pad);
        if (padsOpen) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (window && SDL_GetRelativeMouseMode()) SDL_SetRelativeMouseMode(SDL_FALSE);
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

namespace {

// What a context without our attributes reports, for the message when 3.3 core fails.
std::string whatOpenGlIsThere(SDL_Window* w) {
    // Drops the version and profile asked for earlier, so that the driver hands out whatever it
    // has by default. The new context becomes current when it is created, which glGetString needs.
    SDL_GL_ResetAttributes();
    SDL_GLContext c = SDL_GL_CreateContext(w);
    if (!c) return std::string("no OpenGL context at all (") + SDL_GetError() + ")";
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string s = std::string("GL_VERSION ") + (v ? v : "?") + ", GL_RENDERER " + (r ? r : "?");
    SDL_GL_DeleteContext(c);
    return s;
}

} // namespace

// Every early return destroys gw, and with it whatever Impl holds by then, so the failure paths
// need no cleanup of their own. The messages read SDL_GetError at once, before another SDL call
// can replace it.
std::unique_ptr<GameWindow> GameWindow::open(const WindowSettings& settings, std::string& error) {
    std::unique_ptr<GameWindow> gw(new GameWindow);
    gw->impl_ = std::make_unique<Impl>();
    Impl& m = *gw->impl_;

    // A touch also arrives as a mouse event marked SDL_TOUCH_MOUSEID, which we drop, and
    // the mouse must not come back as a touch.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("there is no display to open the game's window on (") + SDL_GetError() +
                "); run it with --headless to play without a window";
        return nullptr;
    }
    // Without a display SDL falls back to drawing nowhere; only someone who asks for that
    // (SDL_VIDEODRIVER=offscreen, for benchmarks) gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    // A driver that draws nowhere is accepted only when the environment variable names that same
    // driver. With "dummy" chosen by SDL and the variable unset or set to "offscreen", opening
    // fails with a message.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
        !(asked && !std::strcmp(asked, driver))) {
        error = "there is no display to open the game's window on (neither DISPLAY nor WAYLAND_DISPLAY "
                "names one that answers); run it with --headless to play without a window";
        return nullptr;
    }

#ifdef __EMSCRIPTEN__
    const bool gles = true; // the browser's WebGL 2 is OpenGL ES 3.0
#else
    const bool gles = settings.gles;
#endif
    // The attributes must be set before the window is created, since SDL picks the window's pixel
    // format from them as well as the context's version.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
#ifdef __EMSCRIPTEN__
    // The canvas's own pixels are set to the screen's by fitCanvas, within what a phone can draw.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
#else
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#endif
    if (settings.hidden) flags |= SDL_WINDOW_HIDDEN;
    m.window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                settings.width, settings.height, flags);
    if (!m.window) {
        error = std::string("the game's window cannot open (") + SDL_GetError() +
                "); run it with --headless to play without a window";
        return nullptr;
    }
    m.context = SDL_GL_CreateContext(m.window);
#ifdef __EMSCRIPTEN__
    if (!m.context) {
        error = std::string("this browser offers no WebGL 2 (") + SDL_GetError() + ")";
        return nullptr;
    }
#endif
    if (!m.context && gles) {
        error = std::string("this display offers no OpenGL ES 3.0 context (") + SDL_GetError() +
                "); leave out --gl es to use desktop OpenGL";
        return nullptr;
    }
    if (!m.context) {
        // The error text is copied first, because whatOpenGlIsThere makes further SDL calls that
        // may overwrite it.
        std::string why = SDL_GetError();
        error = "the game needs OpenGL 3.3 (core profile), which this display does not offer (" + why +
                "); found " + whatOpenGlIsThere(m.window);
        return nullptr;
    }
    SDL_GL_MakeCurrent(m.window, m.context);
    const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    gw->glVersion_ = v ? v : "";
    gw->glRenderer_ = r ? r : "";
    // Getting a context does not prove its version, so what it reports is checked too. Versions
    // are compared as two digits: 30 is 3.0 and 33 is 3.3.
    if (!gl::isDesktop() && gl::version() < 30) {
        error = "the game needs OpenGL ES 3.0; found GL_VERSION " + gw->glVersion_ + ", GL_RENDERER " +
                gw->glRenderer_;
        return nullptr;
    }
    if (gl::isDesktop() && gl::version() < 33) {
        error = "the game needs OpenGL 3.3 (core profile); found GL_VERSION " + gw->glVersion_ +
                ", GL_RENDERER " + gw->glRenderer_;
        return nullptr;
    }

    // Adaptive vsync where there is one, else plain vsync, else the cap alone keeps the pace.
    gw->vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    // A negative setting picks the default: 0 (no cap) with vsync, 60 without. A setting of 0 or
    // more is taken as it is, vsync or not.
    gw->fpsCap_ = settings.fpsCap >= 0 ? settings.fpsCap : (gw->vsync_ ? 0 : 60);
    // Fills in the sizes before the first pollEvents, so that a renderer started right after open
    // can read them.
    gw->updateSizes();
    m.pacer.lastShown = std::chrono::steady_clock::now();
    // Pads are optional: without the subsystem the game simply has none.
    m.padsOpen = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    return gw;
}

// Defined here, where Impl is a complete type, because unique_ptr cannot delete it from the
// header's forward declaration.
GameWindow::~GameWindow() = default;

// Follows the same rule as open and takes effect at the next present, which reads the cap anew.
void GameWindow::setFpsCap(int cap) {
    fpsCap_ = cap >= 0 ? cap : (vsync_ ? 0 : 60);
}

#ifdef __EMSCRIPTEN__
namespace {
// A phone's screen has more pixels than its GPU can fill every frame (2400x1080 and more): the
// canvas draws at the device's pixel ratio up to about a megapixel and a half, and the browser
// scales the picture to the screen.
constexpr double kMostCanvasPixels = 1.5e6;

// Sets the canvas's pixels from its size on the page. A canvas of 915x412 CSS pixels has an area
// of 376980, so the pixel limit allows a scale of about 1.995; on a screen with a pixel ratio of
// 2.625 the limit wins and the canvas becomes 1825x822. On a screen with a ratio of 1 the ratio
// wins and the canvas keeps 915x412.
void fitCanvas() {
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) != EMSCRIPTEN_RESULT_SUCCESS)
        return;
    // At least 1, so that a canvas with no area on the page does not cause a division by zero.
    double area = std::max(1.0, cssWidth * cssHeight);
    // A tester may ask the page for fewer (?pixels=N: a software-drawn browser is slow).
    double most = EM_ASM_DOUBLE({ return Module.gorvoCanvasPixels || 0; });
    if (most <= 0) most = kMostCanvasPixels;
    double scale = std::clamp(std::sqrt(most / area), 0.1, emscripten_get_device_pixel_ratio());
    int width = std::max(1, static_cast<int>(std::lround(cssWidth * scale)));
    int height = std::max(1, static_cast<int>(std::lround(cssHeight * scale)));
    int now = 0, nowHeight = 0;
    emscripten_get_canvas_element_size("#canvas", &now, &nowHeight);
    // Written only on a change: setting a canvas's size clears it even when the size is the same,
    // and this runs at every poll.
    if (now != width || nowHeight != height) emscripten_set_canvas_element_size("#canvas", width, height);
}
} // namespace
#endif

// The one place that reads sizes, called from open, after a fullscreen toggle, on size events and,
// in the browser, at every poll. In the browser the pixels are read from the canvas itself,
// because fitCanvas sets them without going through SDL.
void GameWindow::updateSizes() {
#ifdef __EMSCRIPTEN__
    fitCanvas();
#endif
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(impl_->window, &ww, &wh);
#ifdef __EMSCRIPTEN__
    emscripten_get_canvas_element_size("#canvas", &dw, &dh);
#else
    SDL_GL_GetDrawableSize(impl_->window, &dw, &dh);
#endif
    drawableWidth_ = std::max(dw, 1);
    drawableHeight_ = std::max(dh, 1);
    pointers_.setSizes(ww, wh, drawableWidth_, drawableHeight_);
}

// The flag is flipped first and flipped back when SDL refuses, so it keeps matching the window.
// Sizes are read again at once rather than waiting for SDL's size event.
void GameWindow::toggleFullscreen() {
    Impl& m = *impl_;
    m.fullscreen = !m.fullscreen;
    if (SDL_SetWindowFullscreen(m.window, m.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning(std::string("window: fullscreen is not available (") + SDL_GetError() + ")");
        m.fullscreen = !m.fullscreen;
    }
    updateSizes();
}

// The flag changes only when SDL accepts the new mode, so callers should look at
// devices().mouseCaptured to learn the outcome. A left button held as capture begins is lifted by
// the next mouse event in pollEvents, not here.
void GameWindow::setMouseCaptured(bool captured) {
    if (captured == devices_.mouseCaptured) return;
    if (SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE) != 0) return;
    devices_.mouseCaptured = captured;
}

void GameWindow::pollEvents(std::vector<WindowEvent>& out) {
    Impl& m = *impl_;
#ifdef __EMSCRIPTEN__
    // The page's size changes outside the game's frames (a turn of the phone, the full screen).
    updateSizes();
#endif
    // Motion is a sum for one poll and starts from zero, while keysHeld carries over from poll to
    // poll.
    devices_.mouseMotion = Vec2(0);
    std::vector<Key>& held = devices_.keysHeld;
    std::vector<PointerEvent> pointers;
    // The translator can give several pointer events for one SDL event. They are moved to `out`
    // after each one, so that pointers and keys stay in the order they happened.
    auto flushPointers = [&] {
        for (const PointerEvent& p : pointers) {
            WindowEvent e;
            e.kind = WindowEvent::Pointer;
            e.pointer = p;
            out.push_back(e);
        }
        pointers.clear();
    };
    auto activeNow = [&] { return focused_ && !minimised_; };
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT:
            out.push_back({WindowEvent::Quit});
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            bool down = ev.type == SDL_KEYDOWN;
            SDL_Keycode sym = ev.key.keysym.sym;
            bool alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
            // Auto-repeat is swallowed here as well, or holding F11 would flip the window back and
            // forth.
            if (down && (sym == SDLK_F11 || (alt && (sym == SDLK_RETURN || sym == SDLK_KP_ENTER)))) {
                if (!ev.key.repeat) toggleFullscreen();
                break;
            }
            // Repeats are dropped, so holding a key gives one press.
            if (ev.key.repeat) break;
            // Keys the engine has no name for end here and reach neither the held list nor the
            // events.
            auto k = keyFromName(SDL_GetKeyName(sym));
            if (!k) break;
            // The search keeps each key in the list at most once.
            auto at = std::find(held.begin(), held.end(), *k);
            if (down && at == held.end()) held.push_back(*k);
            if (!down && at != held.end()) held.erase(at);
            WindowEvent e;
            e.kind = WindowEvent::Key;
            e.key = *k;
            e.down = down;
            out.push_back(e);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A captured mouse looks around; it presses nothing on the screen.
            if (devices_.mouseCaptured) {
                // Lifts a pointer pressed before the capture began; otherwise it would stay down
                // for as long as the mouse is captured.
                pointers_.releaseMouse(pointers);
            } else if (ev.button.button == SDL_BUTTON_LEFT) {
                pointers_.mouseButton(ev.type == SDL_MOUSEBUTTONDOWN, static_cast<float>(ev.button.x),
                                      static_cast<float>(ev.button.y), ev.button.which == SDL_TOUCH_MOUSEID,
                                      pointers);
            }
            flushPointers();
            break;
        case SDL_MOUSEMOTION:
            if (devices_.mouseCaptured) {
                if (ev.motion.which != SDL_TOUCH_MOUSEID) {
                    int ww = 1, wh = 1;
                    SDL_GetWindowSize(m.window, &ww, &wh);
                    // Relative motion comes in window units with y down. With a drawable twice the
                    // window's size, a movement of (5, 3) adds (10, -6).
                    float sx = static_cast<float>(drawableWidth_) / static_cast<float>(std::max(ww, 1));
                    float sy = static_cast<float>(drawableHeight_) / static_cast<float>(std::max(wh, 1));
                    devices_.mouseMotion += Vec2(static_cast<float>(ev.motion.xrel) * sx,
                                                 -static_cast<float>(ev.motion.yrel) * sy);
                }
                pointers_.releaseMouse(pointers);
            } else {
                pointers_.mouseMove(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y),
                                    ev.motion.which == SDL_TOUCH_MOUSEID, pointers);
            }
            flushPointers();
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // While one pad is open, later ones are left alone. `which` is a device index in this
            // event but an instance id in the removal below, hence the different lookup there.
            if (!m.pad) m.pad = SDL_GameControllerOpen(ev.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (m.pad && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(m.pad)) == ev.cdevice.which) {
                SDL_GameControllerClose(m.pad);
                m.pad = nullptr;
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto phase = ev.type == SDL_FINGERDOWN ? PointerTranslator::Finger::Down
                         : ev.type == SDL_FINGERUP ? PointerTranslator::Finger::Up
                                                   : PointerTranslator::Finger::Move;
            pointers_.finger(phase, ev.tfinger.touchId, ev.tfinger.fingerId, ev.tfinger.x, ev.tfinger.y,
                             pointers);
            flushPointers();
            break;
        }
        case SDL_WINDOWEVENT: {
            // Compared with the state after the event, so that losing focus and then being
            // minimised gives one FocusLost, and FocusGained comes only once the window is both
            // focused and shown.
            bool wasActive = activeNow();
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                updateSizes();
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                focused_ = false;
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                focused_ = true;
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                minimised_ = true;
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_MAXIMIZED:
                minimised_ = false;
                break;
            default:
                break;
            }
            // The releases go out before FocusLost, so whoever reads the events in order has
            // nothing held when it learns that the focus is gone.
            if (wasActive && !activeNow()) {
                // Whatever is held now will be let go elsewhere, where we cannot hear it.
                pointers_.releaseAll(pointers);
                flushPointers();
                for (Key k : held) {
                    WindowEvent e;
                    e.kind = WindowEvent::Key;
                    e.key = k;
                    e.down = false;
                    out.push_back(e);
                }
                held.clear();
                // The player went elsewhere: give the mouse back.
                setMouseCaptured(false);
                out.push_back({WindowEvent::FocusLost});
            } else if (!wasActive && activeNow()) {
                out.push_back({WindowEvent::FocusGained});
            }
            break;
        }
        default:
            break;
        }
    }
    // SDL's axes run from -32768 to 32767, so a full push one way gives 1 and the other way a hair
    // beyond -1. SDL's y points down, hence the minus signs below.
    auto axis = [&](SDL_GameControllerAxis a) {
        return static_cast<float>(SDL_GameControllerGetAxis(m.pad, a)) / 32767.0f;
    };
    // The pad is read as a state after the queue is drained, so a pad plugged in during this poll
    // already counts.
    if (m.pad) {
        devices_.padLeftStick = {axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)};
        devices_.padRightStick = {axis(SDL_CONTROLLER_AXIS_RIGHTX), -axis(SDL_CONTROLLER_AXIS_RIGHTY)};
        devices_.padSouth = SDL_GameControllerGetButton(m.pad, SDL_CONTROLLER_BUTTON_A) != 0;
        devices_.padStart = SDL_GameControllerGetButton(m.pad, SDL_CONTROLLER_BUTTON_START) != 0;
    } else {
        // Back to neutral without a pad, or one unplugged with its stick pushed would keep
        // steering.
        devices_.padLeftStick = devices_.padRightStick = Vec2(0);
        devices_.padSouth = devices_.padStart = false;
    }
}

// Swaps first and then waits, so the finished frame is handed over without delay and the pause
// falls before the next one.
void GameWindow::present() {
    Impl& m = *impl_;
    SDL_GL_SwapWindow(m.window);
#ifdef __EMSCRIPTEN__
    // The browser paces the frames: it calls the game once per animation frame.
    return;
#endif
    // A minimised window shows nothing; no need to draw it at full speed.
    int cap = minimised_ ? 15 : fpsCap_;
    auto now = std::chrono::steady_clock::now();
    // At a cap of 60 a frame lasts about 16.7 ms. With the last one shown at 100 ms, a call at 105
    // waits until about 116.7, while a call at 130 does not wait and the next frame is timed from
    // 130.
    auto at = m.pacer.showAt(now, cap);
    if (at > now) std::this_thread::sleep_until(at);
}

} // namespace gorvo
