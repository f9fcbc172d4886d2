#ifdef __EMSCRIPTEN__
#include "app/web.h"

#include "app/options.h"
#include "app/session.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/platform/web_page.h"
#include "engine/ui/ui.h"
#include "game/core/names.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace gorvo {

namespace {

struct WebRun {
    Options options;
    std::unique_ptr<GameSession> session;
    bool storeSaved = false;
    // The device's settings file as last flushed: a change to it (the settings panel closed)
    // is flushed to the browser's storage too.
    long long settingsStamp = -1;
    bool shown = false;
};

WebRun* run = nullptr;

long long fileStamp(const char* path) {
    std::error_code ec;
    auto when = std::filesystem::last_write_time(path, ec);
    if (ec) return -1;
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return -1;
    return static_cast<long long>(when.time_since_epoch().count()) + static_cast<long long>(size);
}

const char* const kSettingsFile = "/data/config/gorvo/settings.json";

// Copies the saved files from memory to the browser's storage (IndexedDB); the page reports a
// failure (storage refused or full) and the game goes on.
void flushStorage() {
    page::call("gorvoFlushStorage");
}

// The page shows how the run ended (a card with "Play again").
void tellPageEnded(int status) {
    std::cout.flush();
    std::cerr.flush();
    page::call("gorvoRunEnded", std::to_string(status));
}

void endRun() {
    page::stopFrames();
    int status = run->session->finish();
    run->session.reset();
    flushStorage();
    tellPageEnded(status);
}

void frame() {
    if (!run || !run->session) return;
    // A headless run (a benchmark or a bot's test in the page) plays as fast as the page allows,
    // giving the browser its turn every few tens of milliseconds.
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(run->options.headless ? 40 : 0);
    do {
        if (!run->session->step()) {
            endRun();
            return;
        }
    } while (std::chrono::steady_clock::now() < until);
    if (!run->shown) {
        run->shown = true;
        page::logTimed("first frame shown");
    }
    long long stamp = fileStamp(kSettingsFile);
    if (run->storeSaved || stamp != run->settingsStamp) {
        run->storeSaved = false;
        run->settingsStamp = stamp;
        flushStorage();
    }
}

// The page is hidden (another tab or app): the game pauses as on losing focus, and what is saved
// goes to the browser's storage now. The page itself silences the sound at once, since no frame
// runs while it is hidden.
void visibilityChanged(bool hidden) {
    if (hidden) flushStorage();
}

} // namespace

int runWeb(int argc, char** argv) {
    // The page mounts the browser's persisted storage at /data before the game starts; the
    // preferences and the device's settings live there.
    setenv("XDG_DATA_HOME", "/data", 1);
    setenv("XDG_CONFIG_HOME", "/data/config", 1);
    setenv("HOME", "/data", 1);
    setenv("GORVO_FONT", GORVO_WEB_FONT_PATH, 0);

    run = new WebRun;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    if (!parseOptions(args, run->options, error)) {
        std::cerr << "gorvo: " << error << '\n';
        tellPageEnded(2);
        return 2;
    }
    int status = 0;
    run->session = GameSession::start(run->options, std::cout, std::cerr, {}, status);
    if (!run->session) {
        std::cerr << "gorvo: the game cannot start (status " << status << ")\n";
        tellPageEnded(status);
        return status;
    }
    run->session->onStoreSaved([] { run->storeSaved = true; });
    run->settingsStamp = fileStamp(kSettingsFile);
    page::onVisibility(visibilityChanged);
    page::call("gorvoStarted");
    page::runFrames(frame);
    return 0;
}

} // namespace gorvo

// What the page's tests ask of the running game: where the player stands and where he looks,
// "x y z heading", or "" when there is no player in the scene.
extern "C" GORVO_PAGE_EXPORT const char* gorvo_player_position() {
    static std::string text;
    text.clear();
    if (!gorvo::run || !gorvo::run->session) return text.c_str();
    gorvo::Scene* s = gorvo::run->session->runtime().scene();
    if (!s) return text.c_str();
    gorvo::GameObject* player = s->find(gorvo::names::kFPSController);
    if (!player) return text.c_str();
    gorvo::Vec3 p = player->transform().position();
    float heading = player->transform().eulerAngles().y;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%.3f %.3f %.3f %.2f", p.x, p.y, p.z, heading);
    text = buf;
    return text.c_str();
}

// Where a shown on-screen element is, for the page's tests to tap it as a player would: "x y"
// in the drawing's pixels from its bottom left corner, or "" when it is not on the screen.
extern "C" GORVO_PAGE_EXPORT const char* gorvo_ui_point(const char* path) {
    static std::string text;
    text.clear();
    if (!gorvo::run || !gorvo::run->session || !path) return text.c_str();
    gorvo::Scene* s = gorvo::run->session->runtime().scene();
    gorvo::GameObject* o = s ? s->findPath(path) : nullptr;
    if (!o || !o->activeInHierarchy() || !gorvo::canvasOf(*o)) return text.c_str();
    gorvo::Vec2 p = gorvo::screenCenter(*o);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f %.1f", p.x, p.y);
    text = buf;
    return text.c_str();
}

// The page is hidden or shown, or a gesture came: the browser's sound is suspended at once (no
// frame runs while the page is hidden, so the game cannot mute it itself) or resumed (browsers
// hold sound until the player's first gesture).
extern "C" GORVO_PAGE_EXPORT void gorvo_page_audio(int on) {
    gorvo::page::setSound(on != 0);
}
#endif
