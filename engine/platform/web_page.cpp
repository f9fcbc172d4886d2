/*
 * Each call becomes an Emscripten runtime call or a short script run in the page. Visibility
 * changes go through one file-level function pointer, so a second onVisibility replaces the first
 * listener. When __EMSCRIPTEN__ is not defined, empty bodies stand in and the clock reads 0.
 */
#include "engine/platform/web_page.h"

#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

namespace gorvo::page {

#ifdef __EMSCRIPTEN__

namespace {

void (*visibilityHeard)(bool) = nullptr;

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    // Shown again, the focus comes back (the pause menu stays until the player resumes); not
    // every browser tells the page it has the focus again after an app switch.
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = e->hidden ? SDL_WINDOWEVENT_FOCUS_LOST : SDL_WINDOWEVENT_FOCUS_GAINED;
    // The event waits in SDL's queue until it is polled, while the listener below runs at once.
    SDL_PushEvent(&ev);
    if (visibilityHeard) visibilityHeard(e->hidden);
    return EM_FALSE;
}

} // namespace

void runFrames(void (*frame)()) {
    // A rate of 0 asks for requestAnimationFrame; the last 0 lets this call return to its caller.
    emscripten_set_main_loop(frame, 0, 0);
}

void stopFrames() {
    emscripten_cancel_main_loop();
}

void call(const std::string& name, const std::string& args) {
    // typeof gives 'undefined' for an undeclared name instead of throwing.
    std::string script = "if (typeof " + name + " == 'function') " + name + "(" + args + ");";
    emscripten_run_script(script.c_str());
}

void logTimed(const std::string& line) {
    std::string script = "console.log('gorvo: ";
    // A quote, backslash or line feed would end or alter the literal, so these are left out.
    for (char c : line)
        if (c != '\'' && c != '\\' && c != '\n') script += c;
    script += " ' + performance.now().toFixed(0) + ' ms after the page began')";
    emscripten_run_script(script.c_str());
}

void onVisibility(void (*hidden)(bool isHidden)) {
    visibilityHeard = hidden;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
}

void setSound(bool on) {
    // clang-format off
    EM_ASM({
        if (typeof AL == 'undefined' || !AL.contexts) return;
        for (var id in AL.contexts) {
            var c = AL.contexts[id];
            if (c && c.audioCtx) { if ($0) c.audioCtx.resume(); else c.audioCtx.suspend(); }
        }
    }, on ? 1 : 0);
    // clang-format on
}

double nowSeconds() {
    return emscripten_get_now() * 1e-3;
}

#else

void runFrames(void (*)()) {}
void stopFrames() {}
void call(const std::string&, const std::string&) {}
void logTimed(const std::string&) {}
void onVisibility(void (*)(bool)) {}
void setSound(bool) {}
double nowSeconds() {
    return 0;
}

#endif

} // namespace gorvo::page
