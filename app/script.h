#pragma once
// Input scripts for headless runs: one action a line, "TIME ACTION ARGS...", TIME in unscaled
// seconds since the start, "#" starts a comment.
//   0.5 key down E            1.0 key up Left Alt
//   2.0 pointer down 0 640 360   2.1 pointer move 0 640 500   2.5 pointer up 0
//   3.0 click Canvas/Menu/NewGame
//   4.0 call GameManager GameManager.nextLevel      (PATH * means the one behaviour of the class)
//   9.0 quit
#include "engine/core/input.h"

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
    enum Kind { KeyDown, KeyUp, PointerDown, PointerMove, PointerUp, Click, Call, Quit } kind = Quit;
    Key key = Key::A;
    int pointer = 0;
    Vec2 position{0};
    std::string path;      // click, call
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

private:
    std::vector<ScriptAction> actions_;
    std::string file_;
    CentreFn centreOf_;
    std::size_t next_ = 0;
};

// The pointer id that script clicks use, apart from the fingers a script moves itself.
constexpr int kScriptClickPointer = 1001;

} // namespace gorvo
