#pragma once
// One run of the game, frame by frame. Everything a run holds (the store, the runtime, the
// platform, the script, the bot, the recorder) lives here, and `step` plays exactly one frame,
// so the same run can be driven by a plain loop on the desktop or by the browser, which calls
// back once per animation frame and must get control back between frames.
#include "app/options.h"

#include <functional>
#include <memory>
#include <ostream>

namespace gorvo {

class Runtime;

class GameSession {
public:
    // Sets the run up and loads its first scene. Null when the run ends before its first frame
    // (a dump given alone, bad flags, a scene that cannot start); `status` then holds the exit
    // status. `setup`, when given, fills the scene list instead of the build list.
    static std::unique_ptr<GameSession> start(const Options& options, std::ostream& out, std::ostream& err,
                                              const std::function<void(Runtime&)>& setup, int& status);
    ~GameSession();

    // Plays one frame. False once the run is over (the last frame played, a quit, a failure):
    // call `finish` then.
    bool step();
    // After the last step: the screenshot, the settings written, the dumps and the budget, the
    // store closed. Returns the exit status. Safe to call once only.
    int finish();

    // Called after each save of the preference store (the browser copies the file to its
    // storage then).
    void onStoreSaved(std::function<void()> saved);

    // The runtime, for a platform that must reach it between frames (the page being hidden).
    Runtime& runtime();

    struct State;

private:
    explicit GameSession(std::unique_ptr<State> state);
    std::unique_ptr<State> s_;
};

} // namespace gorvo
