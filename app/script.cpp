/*
 * Reads input scripts and plays them into a run. parseScript turns timed lines into actions in
 * time order, checking their form and the names of keys, classes and operations, while objects are
 * looked up only when their action is played. ScriptPlayer then goes through that one list with
 * two separate positions: frameSettings picks out the frame time, screen size and end, which are
 * needed before a frame begins, and feed hands the input to the InputFeed. Both count an action as
 * due by the same test, so lines with the same time belong to the same frame.
 */
#include "app/script.h"

#include "app/input_feed.h"
#include "app/numbers.h"
#include "engine/core/runtime.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace gorvo {

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Puts back together a name or path that words() split at its blanks. A run of blanks comes out as
// one.
std::string joinFrom(const std::vector<std::string>& w, std::size_t from) {
    std::string s;
    for (std::size_t i = from; i < w.size(); ++i) s += (i > from ? " " : "") + w[i];
    return s;
}

} // namespace

bool parseScript(const std::string& text, const std::string& fileName, std::vector<ScriptAction>& out,
                 std::string& error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    double last = 0;
    while (std::getline(in, line)) {
        ++n;
        // Scripts have no quoted words, so the first # ends the line wherever it stands. The
        // messages below show the line without its comment.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        auto w = words(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(n) + ": " + what + ": " + line;
            return false;
        };
        ScriptAction a;
        a.line = n;
        if (!parseNumber(w[0], a.time) || a.time < 0)
            return fail("the line must start with a time in seconds");
        // Equal times are allowed and keep the order of their lines. The order matters because
        // feed, frameSettings and readRecordedStart stop at the first action that is too late for
        // them and look no further.
        if (a.time < last) return fail("the times must not go backwards");
        last = a.time;
        if (w.size() < 2) return fail("an action is missing");
        const std::string& act = w[1];
        if (act == "key") {
            if (w.size() < 4 || (w[2] != "down" && w[2] != "up"))
                return fail("expected key down NAME or key up NAME");
            auto k = keyFromName(joinFrom(w, 3));
            if (!k) return fail("unknown key \"" + joinFrom(w, 3) + "\"");
            a.kind = w[2] == "down" ? ScriptAction::KeyDown : ScriptAction::KeyUp;
            a.key = *k;
        } else if (act == "pointer") {
            if (w.size() < 4) return fail("expected pointer down|move ID X Y or pointer up ID");
            // The id is read first because down, move and up have it in the same place.
            if (!parseWhole(w[3], a.pointer) || a.pointer < 0)
                return fail("the pointer id must be a whole number");
            if (w[2] == "up") {
                double x = 0, y = 0;
                // A release may leave out its position, which is then 0, 0. Giving only X is an
                // error.
                if (w.size() != 4 && (w.size() != 6 || !parseNumber(w[4], x) || !parseNumber(w[5], y)))
                    return fail("expected pointer up ID [X Y]");
                a.kind = ScriptAction::PointerUp;
                a.position = {static_cast<float>(x), static_cast<float>(y)};
            } else if (w[2] == "down" || w[2] == "move") {
                double x, y;
                if (w.size() != 6 || !parseNumber(w[4], x) || !parseNumber(w[5], y))
                    return fail("expected pointer " + w[2] + " ID X Y (pixels)");
                a.kind = w[2] == "down" ? ScriptAction::PointerDown : ScriptAction::PointerMove;
                a.position = {static_cast<float>(x), static_cast<float>(y)};
            } else {
                return fail("expected pointer down, move or up");
            }
        } else if (act == "click") {
            if (w.size() < 3) return fail("expected click PATH");
            a.kind = ScriptAction::Click;
            a.path = joinFrom(w, 2);
        } else if (act == "call") {
            // The path may hold spaces; the last word is CLASS.OPERATION.
            if (w.size() < 4) return fail("expected call PATH CLASS.OPERATION");
            const std::string& target = w.back();
            auto dot = target.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == target.size())
                return fail("expected CLASS.OPERATION as the last word");
            a.kind = ScriptAction::Call;
            // For 0.5 call Room/Big Door Door.open the last word gives class Door and operation
            // open, and the words between call and it give the path "Room/Big Door".
            a.path = joinFrom(std::vector<std::string>(w.begin(), w.end() - 1), 2);
            a.className = target.substr(0, dot);
            a.operation = target.substr(dot + 1);
            // Class and operation are checked while parsing, so a misspelt one stops the script
            // before it plays. This needs the classes to be in the registry by then.
            const ClassInfo* info = Registry::get().find(a.className);
            if (!info) return fail("unknown class \"" + a.className + "\"");
            if (!info->operation(a.operation))
                return fail(a.className + " has no operation \"" + a.operation + "\"");
        } else if (act == "quit" || act == "end") {
            if (w.size() != 2) return fail(act + " takes nothing more");
            a.kind = act == "quit" ? ScriptAction::Quit : ScriptAction::End;
        } else if (act == "run") {
            // The number of values that must follow each word. readRecordedStart reads that many
            // without checking again, so a change here must be matched there. For example, run ads
            // on 30 60 5 has seven words with its time, which is 3 + 4.
            static const std::vector<std::pair<std::string, std::size_t>> forms = {
                {"seed", 1},    {"start", 1}, {"lang", 1}, {"ads", 4},
                {"setting", 2}, {"store", 0}, {"pref", 3}};
            // readRecordedStart ends at the first action after time 0 and would never see a later
            // run line.
            if (a.time != 0) return fail("run lines say how the run began: they belong at time 0");
            if (w.size() < 3) return fail("expected run seed|start|lang|ads|setting|store|pref ...");
            auto form =
                std::find_if(forms.begin(), forms.end(), [&](const auto& f) { return f.first == w[2]; });
            if (form == forms.end()) return fail("unknown run line \"" + w[2] + "\"");
            if (w.size() != 3 + form->second)
                return fail("run " + w[2] + " takes " + std::to_string(form->second) + " values");
            a.kind = ScriptAction::Run;
            a.path = w[2];
            a.words.assign(w.begin() + 3, w.end());
        } else if (act == "dt") {
            if (w.size() != 3 || !parseNumber(w[2], a.number) || a.number <= 0 || a.number > 1)
                return fail("expected dt SECONDS (above 0, at most 1)");
            a.kind = ScriptAction::FrameTime;
        } else if (act == "screen") {
            Screen sc;
            std::string why;
            // The explanation in why is not passed on; the message gives the expected form
            // instead.
            if (w.size() != 3 || !parseScreenSize(w[2], sc, why)) return fail("expected screen WIDTHxHEIGHT");
            a.kind = ScriptAction::ScreenSize;
            a.width = sc.width;
            a.height = sc.height;
        } else if (act == "mouse") {
            double x, y;
            if (w.size() != 4 || !parseNumber(w[2], x) || !parseNumber(w[3], y))
                return fail("expected mouse DX DY (pixels)");
            a.kind = ScriptAction::Mouse;
            a.position = {static_cast<float>(x), static_cast<float>(y)};
        } else if (act == "capture") {
            if (w.size() != 3 || (w[2] != "on" && w[2] != "off")) return fail("expected capture on|off");
            a.kind = ScriptAction::Capture;
            a.on = w[2] == "on";
        } else if (act == "focus") {
            if (w.size() != 3 || (w[2] != "lost" && w[2] != "gained"))
                return fail("expected focus lost|gained");
            a.kind = ScriptAction::Focus;
            a.on = w[2] == "gained";
        } else if (act == "pad") {
            // The button form has four words and the stick forms five, so it is tried first and
            // the rest is read as a stick.
            if (w.size() == 4 && w[2] == "south" && (w[3] == "down" || w[3] == "up")) {
                a.kind = ScriptAction::PadSouth;
                a.on = w[3] == "down";
            } else {
                double x, y;
                if (w.size() != 5 || (w[2] != "left" && w[2] != "right") || !parseNumber(w[3], x) ||
                    !parseNumber(w[4], y))
                    return fail("expected pad left X Y, pad right X Y or pad south down|up");
                a.kind = w[2] == "left" ? ScriptAction::PadLeft : ScriptAction::PadRight;
                a.position = {static_cast<float>(x), static_cast<float>(y)};
            }
        } else {
            return fail("unknown action \"" + act + "\"");
        }
        // Actions are added to whatever out already holds. When a later line fails, those of the
        // earlier lines stay in it.
        out.push_back(std::move(a));
    }
    return true;
}

bool ScriptPlayer::feed(InputFeed& feed, Runtime& rt, double now, std::string& error) {
    // The small margin absorbs rounding in the clock: ten frames of 0.1 add up to
    // 0.9999999999999999, and an action at 1 must still play in that frame, not the next.
    // frameSettings uses the same margin; if they differed, a dt line and a key at the same time
    // could fall in different frames.
    while (next_ < actions_.size() && actions_[next_].time <= now + 1e-9) {
        // The position moves on before the action is carried out, so an action that fails is not
        // tried again.
        const ScriptAction& a = actions_[next_++];
        auto fail = [&](const std::string& what) {
            error = file_ + ":" + std::to_string(a.line) + ": " + what;
            return false;
        };
        switch (a.kind) {
        case ScriptAction::KeyDown:
            feed.key(a.key, true);
            break;
        case ScriptAction::KeyUp:
            feed.key(a.key, false);
            break;
        case ScriptAction::PointerDown:
            feed.pointer({PointerEvent::Down, a.pointer, a.position});
            break;
        case ScriptAction::PointerMove:
            feed.pointer({PointerEvent::Move, a.pointer, a.position});
            break;
        case ScriptAction::PointerUp:
            feed.pointer({PointerEvent::Up, a.pointer, a.position});
            break;
        case ScriptAction::Mouse:
            feed.mouseMotion(a.position);
            break;
        case ScriptAction::Capture:
            feed.setCaptured(a.on);
            break;
        case ScriptAction::PadLeft:
            // pad takes the whole state of the gamepad at once, so the parts this line does not
            // change are read back from the feed and passed in again.
            feed.pad(a.position, feed.padRight(), feed.padSouth());
            break;
        case ScriptAction::PadRight:
            feed.pad(feed.padLeft(), a.position, feed.padSouth());
            break;
        case ScriptAction::PadSouth:
            feed.pad(feed.padLeft(), feed.padRight(), a.on);
            break;
        case ScriptAction::Focus:
            feed.focus(a.on);
            break;
        case ScriptAction::FrameTime:
        case ScriptAction::ScreenSize:
        case ScriptAction::End:
            break; // read before the frame began (frameSettings)
        case ScriptAction::Run:
            break; // read before the run began
        case ScriptAction::Quit:
            feed.quit();
            break;
        case ScriptAction::Click: {
            // The path is looked up in the scene loaded at this moment, so a click timed before
            // its scene has loaded fails.
            GameObject* o = rt.scene() ? rt.scene()->findPath(a.path) : nullptr;
            if (!o)
                return fail("click: there is no object \"" + a.path + "\" in the scene " +
                            rt.scenes().currentName());
            // centreOf_ may be unset; a click then fails just as for an object with no centre to
            // give.
            std::optional<Vec2> c = centreOf_ ? centreOf_(*o) : std::nullopt;
            if (!c) return fail("click: \"" + a.path + "\" is not a user-interface element");
            // Press and release are fed one after the other at the same point, so the whole click
            // falls in one frame.
            feed.pointer({PointerEvent::Down, kScriptClickPointer, *c});
            feed.pointer({PointerEvent::Up, kScriptClickPointer, *c});
            break;
        }
        case ScriptAction::Call: {
            Scene* s = rt.scene();
            if (!s) return fail("call: no scene is loaded");
            Component* target = nullptr;
            if (a.path == "*") {
                // With * as the path, the first active object that has the component is taken. The
                // callback returns true to go on, so inactive objects are passed over and the walk
                // ends once target is set.
                s->forEach([&](GameObject& o) {
                    if (!o.activeInHierarchy()) return true;
                    target = findComponent(o, a.className);
                    return target == nullptr;
                });
                if (!target) return fail("call: no active " + a.className + " in the scene " + s->name());
            } else {
                // Unlike the * form, this one does not ask that the named object be active.
                GameObject* o = s->findPath(a.path);
                if (!o) return fail("call: there is no object \"" + a.path + "\" in the scene " + s->name());
                target = findComponent(*o, a.className);
                if (!target) return fail("call: " + a.path + " has no " + a.className);
            }
            // The operation is looked up on the class of the component that was found, which need
            // not be the name the script gave.
            const OperationInfo* op = target->classInfo()->operation(a.operation);
            if (!op) return fail("call: " + a.className + " has no operation " + a.operation);
            // The call is announced before it runs, so a listener hears of it ahead of anything
            // the operation sets off.
            feed.called(a.path, a.className, a.operation);
            s->invoke(target, a.operation.c_str(), [&] { op->call(*target); });
            break;
        }
        }
    }
    return true;
}

ScriptPlayer::FrameSettings ScriptPlayer::frameSettings(double now) {
    FrameSettings f;
    // The position is kept between frames, so a setting is reported once, in the first frame it is
    // due, and the caller has to hold on to it. With dt lines at 0 and 0.5 and frames at 0, 0.25
    // and 0.5, the middle frame reports none. If several lines of one kind are due together, the
    // last one counts.
    for (; nextSetting_ < actions_.size() && actions_[nextSetting_].time <= now + 1e-9; ++nextSetting_) {
        const ScriptAction& a = actions_[nextSetting_];
        if (a.kind == ScriptAction::FrameTime) f.dt = a.number;
        if (a.kind == ScriptAction::ScreenSize) f.screen = Screen{a.width, a.height};
        if (a.kind == ScriptAction::End) f.end = true;
    }
    return f;
}

} // namespace gorvo
