/*
 * Runs the game in a real window: it owns the window and the renderer, measures frame time and
 * turns window events into game input. open() must succeed before the frame methods are used,
 * because they reach the window, renderer and runtime through pointers set there. In a frame,
 * beginFrame() collects the events, feedInput() passes them on, the runtime calls drawScene()
 * through its render hook, and endFrame() presents the picture. drawScene() and endFrame() share
 * drewThisFrame_, which tells whether a renderer frame has already begun.
 */
#include "app/window_platform.h"

#include "app/advert_card.h"
#include "app/input_feed.h"
#include "engine/audio/audio_device.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/ads.h"
#include "engine/platform/device_settings.h"
#include "engine/render/image_file.h"
#include "engine/render/renderer.h"
#include "engine/render/surfaces.h"
#include "engine/render/window.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/flow/game_manager.h"

#include <algorithm>
#include <chrono>

namespace gorvo {

void pauseForLostFocus(Runtime& rt) {
    Scene* s = rt.scene();
    if (!s) return;
    Component* found = nullptr;
    // The callback returns true while nothing is found, so the walk goes on to the next object. It
    // has to end at the first hit, since a later object without a GameManager would set found back
    // to null.
    s->forEach([&](GameObject& o) {
        if (o.activeInHierarchy()) found = findComponent(o, "GameManager");
        return found == nullptr;
    });
    auto* gm = dynamic_cast<GameManager*>(found);
    // A null found also gives a null gm, so a scene without a GameManager leaves here.
    if (!gm || !gm->pauseMenu || gm->paused) return;
    s->invoke(gm, "Pause", [&] { callOperation(*gm, "Pause"); });
}

namespace {

class WindowPlatform : public Platform {
public:
    explicit WindowPlatform(const Options& o) : options_(o) {}

    bool open(Runtime& rt, Screen& screen, AdsService& ads, std::string& error) override {
        rt_ = &rt;
        screen_ = &screen;
        ads_ = &ads;
        WindowSettings ws;
        ws.width = options_.screenWidth;
        ws.height = options_.screenHeight;
        // With no cap on the command line this passes -1, and applySettings() further down
        // replaces it with the device's cap.
        ws.fpsCap = options_.fpsCap.value_or(-1);
        ws.gles = options_.gles;
        // The floor textures are made on helper threads while the window and its context open.
        prepareSurfaceSet();
        window_ = GameWindow::open(ws, error);
        if (!window_) return false;
        renderer_ = Renderer::create(error);
        if (!renderer_) return false;
        // Testers asking for the phones' API see what they got.
        if (options_.gles)
            logInfo("window: drawing with " + window_->glVersion() + " (" + window_->glRenderer() + ")");
        // finish() reads the pixels after the last frame has been presented, so that frame is kept
        // only when a screenshot was asked for.
        renderer_->setKeepLastFrame(options_.screenshot.has_value());
        settings_ = rt.service<DeviceSettingsFile>();
        applySettings();
        updateScreen();
        // No sound device gives one warning and a silent game.
        useAudio(rt, openAudioDevice(false));
        // The hook captures this, so it must not outlive the platform; close() removes it.
        rt.render = [this](Scene& scene) { drawScene(scene); };
        return true;
    }

    void close() override {
        // Clearing rt_ makes a second call harmless, which matters because the destructor calls
        // close() again. If close() was not called earlier, the Runtime must still be alive when
        // the platform is destroyed.
        if (rt_) rt_->render = nullptr;
        rt_ = nullptr;
    }
    // Null until open() has created the renderer.
    const RenderStats* renderStats() const override { return renderer_ ? &renderer_->stats() : nullptr; }

    ~WindowPlatform() override {
        close();
        // The renderer's objects belong to the window's context: they go first.
        renderer_.reset();
        window_.reset();
    }

    bool running(long long frame) const override {
        // A frame limit takes precedence over a time limit: with both 100 frames and 5 seconds
        // given, the seconds are ignored. Frame 99 still runs and frame 100 does not.
        if (options_.frames) return frame < *options_.frames;
        if (options_.seconds) return rt_->time().unscaledTime() < *options_.seconds;
        return true;
    }

    double clock(long long) const override { return rt_->time().unscaledTime(); }

    double beginFrame() override {
        // The list is kept for feedInput(), so without this clear the previous frame's events
        // would be delivered again.
        events_.clear();
        window_->pollEvents(events_);
        updateScreen();
        auto now = std::chrono::steady_clock::now();
        double dt = 1.0 / 60.0;
        // The first frame has no earlier time to measure from and counts as 1/60 s. Later ones are
        // capped, so a 3 s stall moves the game on by only 0.1 s.
        if (started_) dt = std::clamp(std::chrono::duration<double>(now - last_).count(), 0.0, 0.1);
        started_ = true;
        last_ = now;
        return dt;
    }

    void feedInput(InputFeed& feed) override {
        for (const WindowEvent& e : events_) {
            switch (e.kind) {
            case WindowEvent::Key:
                feed.key(e.key, e.down);
                break;
            case WindowEvent::Pointer:
                feed.pointer(e.pointer);
                break;
            case WindowEvent::FocusLost:
                setAway(true);
                feed.focus(false);
                break;
            case WindowEvent::FocusGained:
                setAway(false);
                feed.focus(true);
                break;
            case WindowEvent::Quit:
                // Through the scene manager, so that the store is saved and closed as on any quit.
                feed.quit();
                break;
            }
        }
        // Keys, the captured mouse and a game pad drive the touch controls too.
        const DeviceState& d = window_->devices();
        feed.mouseMotion(d.mouseMotion);
        feed.setCaptured(d.mouseCaptured);
        feed.pad(d.padLeftStick, d.padRightStick, d.padSouth);
        // The pad's Start is the keyboard's Escape: it opens and closes the pause menu.
        if (d.padStart != padStart_) feed.key(Key::Escape, d.padStart);
        // Remembering the state sends only changes: Start held from frame 10 to 14 gives one key
        // down at 10 and one key up at 15.
        padStart_ = d.padStart;
    }

    // An inactive window never holds the mouse, even while the game wants it captured.
    void captureCursor(bool wanted) override { window_->setMouseCaptured(wanted && window_->active()); }

    void endFrame() override {
        Vec2 size(static_cast<float>(screen_->width), static_cast<float>(screen_->height));
        // When drawScene() did not run this frame, the renderer frame is begun here, so the card
        // and endFrame() below still have one to work in.
        if (!drewThisFrame_) renderer_->beginFrame(screen_->width, screen_->height);
        if (ads_->isShowing()) card_.draw(*renderer_, *ads_, size);
        renderer_->endFrame();
        window_->present();
        drewThisFrame_ = false;
    }

    bool recoverFromLoadError(std::ostream& err) override {
        // Scene 0 serves as the menu; with an empty scene list there is nothing to fall back to.
        if (rt_->scenes().count() == 0) return false;
        std::vector<std::string> errors;
        err << "gorvo: back to the menu\n";
        if (rt_->loadNow(0, &errors)) return true;
        err << "gorvo: the menu cannot start either:\n";
        for (auto& e : errors) err << "  " << e << '\n';
        return false;
    }

    bool finish(std::string& error) override {
        if (!options_.screenshot) return true;
        RgbaImage image;
        if (!renderer_->readPixels(image, error)) {
            error = "--screenshot " + options_.screenshot->string() + ": " + error;
            return false;
        }
        return writePngFile(*options_.screenshot, image, error);
    }

private:
    void updateScreen() {
        screen_->width = window_->drawableWidth();
        screen_->height = window_->drawableHeight();
    }

    // The device's settings as they are now (the settings panel changes them while the game runs).
    void applySettings() {
        // The version check makes this cheap enough to call on every drawn frame; the look is only
        // set again after a change.
        if (!settings_ || settings_->version() == appliedSettings_) return;
        appliedSettings_ = settings_->version();
        const DeviceSettings& d = settings_->values;
        LookSettings look;
        look.shadows = d.shadows == ShadowSetting::Off   ? ShadowQuality::Off
                       : d.shadows == ShadowSetting::Low ? ShadowQuality::Low
                                                         : ShadowQuality::High;
        look.brightness = d.brightness;
        renderer_->setLook(look);
        // --fps-cap wins over the setting.
        if (!options_.fpsCap) window_->setFpsCap(d.fpsCap);
    }

    void drawScene(Scene& scene) {
        applySettings();
        renderer_->beginFrame(screen_->width, screen_->height);
        // Set before the advert check, so that endFrame() draws the card into this frame and does
        // not begin a second one.
        drewThisFrame_ = true;
        // The advert's card covers the whole screen.
        if (ads_->isShowing()) return;
        renderer_->drawScene(scene);
        buildDrawList(scene, drawItems_);
        renderer_->drawUI(drawItems_);
    }

    // Held by reference: the Options given to makeWindowPlatform() must outlive the platform.
    const Options& options_;
    Runtime* rt_ = nullptr;
    Screen* screen_ = nullptr;
    AdsService* ads_ = nullptr;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<Renderer> renderer_;
    DeviceSettingsFile* settings_ = nullptr;
    bool padStart_ = false;
    // Starts at the largest 64-bit value, which a real version is not expected to equal, so the
    // first applySettings() takes effect.
    std::uint64_t appliedSettings_ = ~std::uint64_t(0);
    AdvertCard card_;
    std::vector<WindowEvent> events_;
    std::vector<UIDrawItem> drawItems_;
    std::chrono::steady_clock::time_point last_{};
    bool started_ = false;
    bool drewThisFrame_ = false;
};

} // namespace

std::unique_ptr<Platform> makeWindowPlatform(const Options& options) {
    return std::make_unique<WindowPlatform>(options);
}

} // namespace gorvo
