/*
 * Turns the command line into an Options and holds the text of --help. The parser walks the
 * arguments once, left to right, matching each flag exactly; a flag with a value pulls in the next
 * argument, checks it and only then stores it, so a repeated flag keeps its last value. The first
 * unknown flag or bad value ends the walk with a message. The help text is written by hand and not
 * built from the parser, so a new flag, range or default has to be changed in both.
 */
#include "app/options.h"

#include "app/numbers.h"

#include <charconv>
#include <cmath>

namespace gorvo {

// The raw string prints with its line breaks and indentation as they stand, and a closing
// parenthesis followed by a double quote would end it early. Defaults quoted here, such as 1/60
// and 1280x720, repeat the initialisers in Options.
const char* usage() {
    return R"(usage: gorvo [FLAGS]

  --headless            run without a window or sound, at a fixed frame time, as fast as possible
  --frames N            stop after N frames
  --seconds S           stop after S seconds of the run's clock: simulated time (the frames' times
                        added up, whatever a script's dt says), paused or not; in the window each
                        frame counts its real time, at most 0.1 s
  --fixed-dt S          the headless frame time in seconds (default 1/60)
  --seed N              seed of the random numbers (default 1)
  --data-dir DIR        keep the preferences in DIR/prefs.db
  --scene INDEX|NAME    start in this scene of the build list (default: the menu, 0)
  --scenes DIR          read the build list, scenes and templates from DIR
  --script FILE         feed timed input from FILE (one "TIME ACTION ARGS..." a line)
  --trace FILE          write the run's events to FILE as JSON lines
  --bot ROUTE           the playtest bot plays the route in ROUTE (steps: goto, use, look, wait,
                        until, hide, open, fire, shoot, click, press, checkpoint; see the README);
                        status 1 if a step fails
  --record-script FILE  write the input fed to this run (by a person, a script or the bot) to FILE
                        as an input script that replays it on its own: --headless --script FILE
  --dump-prefs          print the stored preferences after the run (alone: print them and exit)
  --dump-scene          print the current scene's objects after the run
  --dump-physics        print the scene's colliders and navigation mesh once it has loaded
                        (alone: print them and exit)
  --budget              after the run, print each scene's whole-frame processor time (median,
                        99th percentile, worst), its build time and the run's speed against real time
  --check-scenes        check the build list, every scene and every template, then exit
  --format-scenes       rewrite every scene, template and animation file in the house style, then exit
  --check-format        list the scene, template and animation files not in the house style; exit 1
                        if any
  --screen WxH          the headless screen size in pixels, or the window's first size (default 1280x720)
  --screenshot FILE     write the last frame drawn to FILE as a PNG image (not with --headless)
  --fps-cap N           draw at most N frames a second (default: vsync, or 60 without it; 0: no cap)
  --settings FILE       the device's settings (brightness, shadows, look, captions...) in FILE instead
                        of settings.json beside the configuration override
  --gl es|desktop       ask for an OpenGL ES 3.0 context, as phones have, or desktop OpenGL 3.3
                        (the default)
  --lang en|es|ru       the device language, in place of the system's (a first run, or one after the
                        store was cleared, starts in it; a language chosen in the settings stays)
  --ads on|off          show the simulated video adverts or not (default: the configuration)
  --ad-length S         how long an advert shows, in seconds
  --ad-ready-after S    how long until an advert is ready, at the start and after each one
  --help                this text
)";
}

// The first element is already read as a flag, so the program's name must be left out of `args`.
// `o` is not reset: fields whose flags are absent keep the caller's values, and after a failure
// the flags before the bad one have already been stored.
bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves `i` past the value, so the loop doesn't read it again as a flag. The next argument
        // is taken even if it starts with a dash: "--frames -1" gets as far as the range check and
        // its clearer message.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            v = args[++i];
            return true;
        };
        // Always returns false, so a branch can report and leave in one statement. "--frames ten"
        // gives: --frames: expected a whole number of frames (0 or more), not "ten".
        auto bad = [&](const std::string& v, const char* what) {
            error = a + ": " + what + ", not \"" + v + "\"";
            return false;
        };
        std::string v;
        // The whole argument is compared, so "--frames=10" is not split at the sign and ends up as
        // an unknown flag.
        if (a == "--headless")
            o.headless = true;
        else if (a == "--dump-prefs")
            o.dumpPrefs = true;
        else if (a == "--dump-scene")
            o.dumpScene = true;
        else if (a == "--dump-physics")
            o.dumpPhysics = true;
        else if (a == "--budget")
            o.budget = true;
        else if (a == "--check-scenes")
            o.checkScenes = true;
        else if (a == "--format-scenes")
            o.formatScenes = true;
        else if (a == "--check-format")
            o.checkFormat = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--frames") {
            // Left unset on purpose: it is read only once parseWhole has succeeded, which the
            // order of the || tests below guarantees.
            long long n;
            if (!value(v)) return false;
            // "10x" fails because parsing stops before the end of the text, and "+5" because
            // from_chars takes no plus sign. 0 passes and is stored as a real limit, distinct from
            // no limit.
            if (!parseWhole(v, n) || n < 0) return bad(v, "expected a whole number of frames (0 or more)");
            o.frames = n;
        } else if (a == "--seconds") {
            double s;
            if (!value(v)) return false;
            // parseNumber has already refused infinities and NaN, so this comparison always sees a
            // finite number. "1e3" is accepted as 1000.
            if (!parseNumber(v, s) || s < 0) return bad(v, "expected seconds (0 or more)");
            o.seconds = s;
        } else if (a == "--fixed-dt") {
            double s;
            if (!value(v)) return false;
            // Zero is refused because the headless clock advances by this amount each frame; at 0
            // it would stand still and a --seconds limit would not be reached.
            if (!parseNumber(v, s) || s <= 0 || s > 1)
                return bad(v, "expected a frame time above 0 and at most 1 s");
            o.fixedDt = s;
        } else if (a == "--seed") {
            long long n;
            if (!value(v)) return false;
            if (!parseWhole(v, n) || n < 0) return bad(v, "expected a whole number (0 or more)");
            // The cast keeps the value, as negatives are already refused. Seeds are read as
            // signed, so the largest is 9223372036854775807.
            o.seed = static_cast<std::uint64_t>(n);
            // Set even for "--seed 1", which can't be told from the default by its value.
            o.seedGiven = true;
        } else if (a == "--data-dir") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "expected a directory");
            o.dataDir = v;
        } else if (a == "--scene") {
            if (!value(v)) return false;
            // An empty `scene` already means the menu, so an empty value is reported instead of
            // quietly starting there.
            if (v.empty()) return bad(v, "expected a scene index or name");
            o.scene = v;
        } else if (a == "--scenes") {
            if (!value(v)) return false;
            o.scenesDir = v;
        } else if (a == "--script") {
            if (!value(v)) return false;
            o.script = v;
        } else if (a == "--bot") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "expected a route file");
            o.bot = v;
        } else if (a == "--record-script") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "expected a file name");
            o.recordScript = v;
        } else if (a == "--trace") {
            if (!value(v)) return false;
            o.trace = v;
        } else if (a == "--screen") {
            if (!value(v)) return false;
            // Splits at the first x: "1280x720" gives "1280" and "720", while "1x2x3" leaves
            // "2x3", which parseWhole refuses.
            auto x = v.find('x');
            long long w, h;
            // The missing x must be tested first, before the text is cut at that position, and the
            // sizes are compared only after both have parsed. The limits also keep the casts to
            // int below from losing anything.
            if (x == std::string::npos || !parseWhole(v.substr(0, x), w) || !parseWhole(v.substr(x + 1), h) ||
                w < 16 || h < 16 || w > 16384 || h > 16384)
                return bad(v, "expected WIDTHxHEIGHT in pixels, like 1280x720");
            o.screenWidth = static_cast<int>(w);
            o.screenHeight = static_cast<int>(h);
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "expected a file name");
            o.screenshot = v;
        } else if (a == "--fps-cap") {
            long long n;
            if (!value(v)) return false;
            // 0 is kept as a set value meaning no cap; leaving the flag out keeps the optional
            // empty, which is the default pacing.
            if (!parseWhole(v, n) || n < 0 || n > 1000)
                return bad(v, "expected frames a second from 0 (no cap) to 1000");
            o.fpsCap = static_cast<int>(n);
        } else if (a == "--settings") {
            if (!value(v)) return false;
            if (v.empty()) return bad(v, "expected a file name");
            o.settingsFile = v;
        } else if (a == "--gl") {
            if (!value(v)) return false;
            if (v != "es" && v != "desktop") return bad(v, "expected es or desktop");
            // Only two values get this far, so false surely means desktop, and a later "--gl
            // desktop" undoes an earlier "--gl es".
            o.gles = v == "es";
        } else if (a == "--lang") {
            if (!value(v)) return false;
            if (v != "en" && v != "es" && v != "ru") return bad(v, "expected en, es or ru");
            o.lang = v;
        } else if (a == "--ads") {
            if (!value(v)) return false;
            if (v != "on" && v != "off") return bad(v, "expected on or off");
            o.ads = v == "on";
        } else if (a == "--ad-length" || a == "--ad-ready-after") {
            // Both flags share one range and one check; the conditional below yields the chosen
            // field itself, so "--ad-length 5" assigns 5 to adLength and leaves adReadyAfter
            // alone.
            double s;
            if (!value(v)) return false;
            if (!parseNumber(v, s) || s < 0 || s > 3600) return bad(v, "expected seconds from 0 to 3600");
            (a == "--ad-length" ? o.adLength : o.adReadyAfter) = s;
        } else {
            // Plain words land here too, since the program takes no positional arguments.
            error = "unknown flag " + a + " (see --help)";
            return false;
        }
    }
    return true;
}

} // namespace gorvo
