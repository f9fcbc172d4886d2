#pragma once
// Input scripts for headless runs: one action a line, "TIME ACTION ARGS...", TIME in unscaled
// seconds since the start, "#" starts a comment.
//   0.5 key down E            1.0 key up Left Alt
//   2.0 pointer down 0 640 360   2.1 pointer move 0 640 500   2.5 pointer up 0
//   3.0 click Canvas/Menu/NewGame
//   4.0 call GameManager GameManager.nextLevel      (PATH * means the one behaviour of the class)
//   9.0 quit
// and what a recording (--record-script) writes besides, to replay a window run exactly:
//   0 dt 0.016667        the headless frame time from this frame on (the window ignores it)
//   0 screen 1280x720    the screen size from this frame on (headless)
//   1.0 mouse 3 -2       the captured mouse's motion in this frame (pixels, y up)
//   1.0 capture on|off   the mouse is captured from now on (a script without it follows the game)
//   1.0 pad left X Y | pad right X Y | pad south down|up
//   1.0 focus lost|gained
//   9.5 end              the run stops before this frame, as --frames would (no quit)
// and, at time 0, what the run was started with, so that a recording replays alone:
//   0 run seed 4 | run start TestGround | run lang en (- for none) | run ads on|off LENGTH READY SKIP
//   0 run setting NAME VALUE      one of the device's settings
//   0 run store                   the store as the run began: exactly the run pref lines after it
//   0 run pref KEY int|float VALUE
#include "engine/core/input.h"
#include "engine/ui/ui.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gorvo {

class Runtime;
class GameObject;
class InputFeed;

struct ScriptAction {
    double time = 0;
    int line = 0;
    enum Kind {
        KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, Click, Call, Quit,
        FrameTime, ScreenSize, Mouse, Capture, PadLeft, PadRight, PadSouth, Focus, End, Run
    } kind = Quit;
    Key key = Key::A;
    int pointer = 0;
    Vec2 position{0};      // pointer, mouse motion, pad stick
    double number = 0;     // dt
    bool on = false;       // capture, pad south, focus (gained)
    int width = 0, height = 0; // screen
    std::string path;      // click, call; run: what it sets (seed, start, lang, ads, setting, store, pref)
    std::vector<std::string> words; // run: its values
    std::string className; // call
    std::string operation; // call
};

// Parses a script; false with "FILE:LINE: what is wrong" in `error`.
bool parseScript(const std::string& text, const std::string& fileName, std::vector<ScriptAction>& out,
                 std::string& error);

class ScriptPlayer {
public:
    // `centreOf` gives the screen centre of a UI object (pixels, origin bottom left), or nothing
    // when the object is not a UI element.
    using CentreFn = std::function<std::optional<Vec2>(GameObject&)>;
    ScriptPlayer(std::vector<ScriptAction> actions, std::string fileName, CentreFn centreOf)
        : actions_(std::move(actions)), file_(std::move(fileName)), centreOf_(std::move(centreOf)) {}
    // Feeds every action due by `now` (unscaled seconds) into the run, through `feed` as the
    // window's devices would. False with a message when an action cannot be carried out (an
    // unknown path, class or operation).
    bool feed(InputFeed& feed, Runtime& rt, double now, std::string& error);
    bool done() const { return next_ >= actions_.size(); }

    // What applies to the whole frame beginning at `now`, read before it begins: its frame time,
    // the screen size, and whether the run ends here.
    struct FrameSettings {
        std::optional<double> dt;
        std::optional<Screen> screen;
        bool end = false;
    };
    FrameSettings frameSettings(double now);

private:
    std::vector<ScriptAction> actions_;
    std::string file_;
    CentreFn centreOf_;
    std::size_t next_ = 0;
    std::size_t nextSetting_ = 0;
};

// The pointer id that script clicks use, apart from the fingers a script moves itself.
constexpr int kScriptClickPointer = 1001;

} // namespace gorvo
