/*
 * Turns the text of a route into steps and run settings, one line at a time. A line loses its
 * comment, is split into words, gives up a trailing timeout, and is then matched on its first
 * word; what is left must fit that verb's form exactly. A step is pushed only once its whole line
 * has been accepted. The first bad line ends the parse, with out still holding the steps read
 * before it.
 */
#include "app/route.h"

#include "app/numbers.h"

#include <cctype>
#include <sstream>

namespace gorvo {

namespace {

// Words, with "double quoted" runs kept whole.
bool splitWords(const std::string& line, std::vector<std::string>& out) {
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        if (line[i] == '"') {
            std::size_t end = line.find('"', i + 1);
            // A quoted word is kept without its quotes and may hold blanks: until text "Game over"
            // gives three words, the last being Game over. An empty pair of quotes gives an empty
            // word.
            if (end == std::string::npos) return false;
            out.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        std::size_t end = i;
        while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end]))) ++end;
        out.push_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

// A "#" outside quotes starts a comment.
std::string withoutComment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Each quote flips the state, so in until text "Room 3 #2" the # stays in the line.
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

} // namespace

bool parseRoute(const std::string& text, const std::string& fileName, Route& out, std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        std::string line = withoutComment(raw);
        std::vector<std::string> w;
        auto fail = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(n) + ": " + what + ": " + raw;
            return false;
        };
        if (!splitWords(line, w)) return fail("a quote is not closed");
        if (w.empty()) continue;
        RouteStep s;
        s.line = n;
        std::string trimmed = line;
        // The line has at least one word here, so both searches find something. The \r goes too,
        // for text with Windows line ends.
        trimmed.erase(0, trimmed.find_first_not_of(" \t"));
        trimmed.erase(trimmed.find_last_not_of(" \t\r") + 1);
        s.source = trimmed;
        // "timeout S" may end any step.
        if (w.size() >= 3 && w[w.size() - 2] == "timeout") {
            // The two words are taken off before the verb is looked at, so the word counts below
            // need not allow for them. With goto Door within 2 timeout 30, timeout becomes 30 and
            // four words remain, which fit the within form. Without these words timeout stays 0.
            if (!parseNumber(w.back(), s.timeout) || s.timeout <= 0)
                return fail("timeout wants seconds above 0");
            w.resize(w.size() - 2);
        }
        // verb, like what further down, refers into w. A later resize only shrinks w, so both
        // references stay valid.
        const std::string& verb = w[0];
        auto want = [&](std::size_t count, const char* form) {
            return w.size() == count ? true : fail(std::string("expected ") + form);
        };
        // seed, never and start describe the run and add no step: they go on to the next line
        // before the push at the end of the loop. They may stand anywhere in the route, and a
        // later seed or start replaces an earlier one.
        if (verb == "seed") {
            long long v;
            if (w.size() != 2 || !parseWhole(w[1], v) || v < 0)
                return fail("expected seed N (a whole number)");
            out.seed = static_cast<std::uint64_t>(v);
            continue;
        }
        if (verb == "never") {
            if (w.size() != 2 || w[1] != "caught") return fail("expected never caught");
            out.neverCaught = true;
            continue;
        }
        if (verb == "start") {
            if (!want(2, "start SCENE")) return false;
            out.start = w[1];
            continue;
        }
        if (verb == "goto") {
            s.kind = RouteStep::Goto;
            // The distance in metres when the line gives no within.
            s.number = 0.6;
            if (w.size() == 4 && w[2] == "within") {
                if (!parseNumber(w[3], s.number) || s.number <= 0) return fail("within wants metres above 0");
            } else if (!want(2, "goto PATH [within M] [timeout S]")) {
                return false;
            }
            s.path = w[1];
        } else if (verb == "use" || verb == "fire" || verb == "shoot") {
            if (!want(1, (verb + " [timeout S]").c_str())) return false;
            s.kind = verb == "use" ? RouteStep::Use : verb == "fire" ? RouteStep::Fire : RouteStep::Shoot;
            s.key = verb == "use" ? Key::E : Key::LeftAlt;
        } else if (verb == "checkpoint") {
            if (!want(1, "checkpoint")) return false;
            s.kind = RouteStep::Checkpoint;
        } else if (verb == "hide" && w.size() == 6 && w[2] == "while" && w[3] == "enemy" &&
                   w[4] == "nearer") {
            // This form is matched before the plain hide PATH below, whose check for exactly two
            // words would refuse it.
            if (!parseNumber(w[5], s.number) || s.number <= 0) return fail("nearer wants metres above 0");
            s.kind = RouteStep::Hide;
            s.path = w[1];
            s.onlyWhileNear = true;
        } else if (verb == "look" || verb == "hide" || verb == "click" || verb == "open") {
            if (!want(2, (verb + " PATH [timeout S]").c_str())) return false;
            s.kind = verb == "look"   ? RouteStep::Look
                     : verb == "hide" ? RouteStep::Hide
                     : verb == "open" ? RouteStep::Open
                                      : RouteStep::Click;
            s.path = w[1];
        } else if (verb == "press") {
            if (w.size() < 2) return fail("expected press KEY");
            std::string name = w[1];
            // Key names may hold blanks, so the words are joined again: press Left Alt looks up
            // "Left Alt".
            for (std::size_t i = 2; i < w.size(); ++i) name += " " + w[i];
            auto k = keyFromName(name);
            if (!k) return fail("unknown key \"" + name + "\"");
            s.kind = RouteStep::Press;
            s.key = *k;
        } else if (verb == "wait") {
            if (!want(2, "wait SECONDS")) return false;
            if (!parseNumber(w[1], s.number) || s.number < 0) return fail("wait wants seconds (0 or more)");
            s.kind = RouteStep::Wait;
        } else if (verb == "until") {
            if (w.size() < 2) return fail("expected until scene|event|text|enemy ...");
            const std::string& what = w[1];
            if (what == "scene") {
                if (!want(3, "until scene NAME|INDEX")) return false;
                s.kind = RouteStep::UntilScene;
                s.path = w[2];
            } else if (what == "event") {
                if (w.size() < 3) return fail("expected until event NAME [FIELD=VALUE...]");
                s.kind = RouteStep::UntilEvent;
                s.path = w[2];
                for (std::size_t i = 3; i < w.size(); ++i) {
                    auto eq = w[i].find('=');
                    if (eq == std::string::npos || eq == 0)
                        return fail("expected FIELD=VALUE, not \"" + w[i] + "\"");
                    // The split is at the first =, so a value may be empty or hold more of them:
                    // a=b=c gives field a and value b=c.
                    s.fields.emplace_back(w[i].substr(0, eq), w[i].substr(eq + 1));
                }
            } else if (what == "text") {
                if (!want(3, "until text \"WORDS\"")) return false;
                s.kind = RouteStep::UntilText;
                s.path = w[2];
            } else if (what == "enemy") {
                // "at most S": wait no longer than that, then go on all the same, as a player
                // takes a chance once it has been long enough.
                if (w.size() >= 5 && w[w.size() - 3] == "at" && w[w.size() - 2] == "most") {
                    if (!parseNumber(w.back(), s.atMost) || s.atMost <= 0)
                        return fail("at most wants seconds above 0");
                    // With these three words gone, the size checks below see only the condition.
                    // For until enemy farther 8 from way to Door at most 20, eleven words become
                    // eight: atMost is 20, number 8, from Door and fromWay true.
                    w.resize(w.size() - 3);
                }
                if ((w.size() == 4 || (w.size() == 6 && w[4] == "from") ||
                     (w.size() == 8 && w[4] == "from" && w[5] == "way" && w[6] == "to")) &&
                    w[2] == "farther") {
                    if (!parseNumber(w[3], s.number) || s.number < 0) return fail("farther wants metres");
                    s.kind = RouteStep::UntilFarther;
                    // The place is the last word in both longer forms.
                    if (w.size() >= 6) s.from = w.back();
                    s.fromWay = w.size() == 8;
                } else if (w.size() == 3 && w[2] == "unseen") {
                    s.kind = RouteStep::UntilUnseen;
                } else {
                    return fail("expected until enemy farther M [from PATH | from way to PATH] [at most S] "
                                "or until enemy unseen");
                }
            } else {
                return fail("expected until scene, event, text or enemy");
            }
        } else {
            return fail("unknown step \"" + verb + "\"");
        }
        out.steps.push_back(std::move(s));
    }
    // A route that only sets a seed or a start is refused, as it gives nothing to play.
    if (out.steps.empty()) {
        error = fileName + ": the route has no steps";
        return false;
    }
    return true;
}

} // namespace gorvo
