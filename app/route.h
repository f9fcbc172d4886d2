#pragma once
// A playtest route: the steps the bot plays (app/bot.h), one a line, as README.md ("Playtest
// routes") describes them, with the run's seed, its first scene and whether a catch by Gorvo
// fails it.
#include "engine/core/input.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gorvo {

struct RouteStep {
    enum Kind {
        Goto,         // goto PATH|enemy [within M]
        Use,          // use
        Look,         // look PATH|enemy
        Wait,         // wait SECONDS
        UntilScene,   // until scene NAME|INDEX
        UntilEvent,   // until event NAME [FIELD=VALUE...]
        UntilText,    // until text "WORDS"
        UntilFarther, // until enemy farther M [from PATH | from way to PATH] [at most S]
        UntilUnseen,  // until enemy unseen [at most S]
        Hide,         // hide PATH [while enemy nearer M] (a wardrobe's door)
        Open,         // open PATH (a door, unless it stands open)
        Fire,         // fire: the Fire button when it shows, else Left Alt
        Shoot,        // shoot: aim at the nearest Gorvo and fire until one dies
        Click,        // click PATH (an on-screen button)
        Press,        // press KEY
        Checkpoint,   // checkpoint: where the route goes on after a catch has restarted the level
    } kind = Wait;
    int line = 0;
    std::string source;   // the line as written, for messages
    std::string path;     // goto, look, hide, click; the scene, event or text of an until
    std::string from;     // until enemy farther M from PATH: the place he must be away from
    bool fromWay = false; // ... from way to PATH: away from the whole way there
    std::vector<std::pair<std::string, std::string>> fields; // until event's FIELD=VALUE
    double number = 0;          // wait: seconds; goto: within metres; farther, hide while nearer: metres
    bool onlyWhileNear = false; // hide ... while enemy nearer M: only when he comes, and out again
    double timeout = 0;         // seconds of the run's clock; 0: the step's own default
    double atMost = 0;          // until enemy ... at most S: go on after S seconds all the same
    Key key = Key::E;
};

struct Route {
    std::vector<RouteStep> steps;
    std::optional<std::uint64_t> seed; // "seed N": the run's seed unless --seed says otherwise
    std::string start;                 // "start SCENE": where the run starts unless --scene says
    bool neverCaught = false;          // "never caught": a catch by Gorvo ends the run as failed
};

// Parses a route; false with "FILE:LINE: what is wrong: the line" in `error`.
bool parseRoute(const std::string& text, const std::string& fileName, Route& out, std::string& error);

} // namespace gorvo
