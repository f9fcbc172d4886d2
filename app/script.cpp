#include "app/script.h"

#include "app/input_feed.h"
#include "app/numbers.h"
#include "engine/core/runtime.h"
#include "engine/scene/registry.h"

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
            if (!parseWhole(w[3], a.pointer) || a.pointer < 0)
                return fail("the pointer id must be a whole number");
            if (w[2] == "up") {
                if (w.size() != 4) return fail("expected pointer up ID");
                a.kind = ScriptAction::PointerUp;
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
            a.path = joinFrom(std::vector<std::string>(w.begin(), w.end() - 1), 2);
            a.className = target.substr(0, dot);
            a.operation = target.substr(dot + 1);
            const ClassInfo* info = Registry::get().find(a.className);
            if (!info) return fail("unknown class \"" + a.className + "\"");
            if (!info->operation(a.operation))
                return fail(a.className + " has no operation \"" + a.operation + "\"");
        } else if (act == "quit") {
            if (w.size() != 2) return fail("quit takes nothing more");
            a.kind = ScriptAction::Quit;
        } else {
            return fail("unknown action \"" + act + "\"");
        }
        out.push_back(std::move(a));
    }
    return true;
}

bool ScriptPlayer::feed(InputFeed& feed, Runtime& rt, double now, std::string& error) {
    while (next_ < actions_.size() && actions_[next_].time <= now + 1e-9) {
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
            feed.pointer({PointerEvent::Up, a.pointer, Vec2(0)});
            break;
        case ScriptAction::Quit:
            feed.quit();
            break;
        case ScriptAction::Click: {
            GameObject* o = rt.scene() ? rt.scene()->findPath(a.path) : nullptr;
            if (!o)
                return fail("click: there is no object \"" + a.path + "\" in the scene " +
                            rt.scenes().currentName());
            std::optional<Vec2> c = centreOf_ ? centreOf_(*o) : std::nullopt;
            if (!c) return fail("click: \"" + a.path + "\" is not a user-interface element");
            feed.pointer({PointerEvent::Down, kScriptClickPointer, *c});
            feed.pointer({PointerEvent::Up, kScriptClickPointer, *c});
            break;
        }
        case ScriptAction::Call: {
            Scene* s = rt.scene();
            if (!s) return fail("call: no scene is loaded");
            Component* target = nullptr;
            if (a.path == "*") {
                s->forEach([&](GameObject& o) {
                    if (!o.activeInHierarchy()) return true;
                    target = findComponent(o, a.className);
                    return target == nullptr;
                });
                if (!target) return fail("call: no active " + a.className + " in the scene " + s->name());
            } else {
                GameObject* o = s->findPath(a.path);
                if (!o) return fail("call: there is no object \"" + a.path + "\" in the scene " + s->name());
                target = findComponent(*o, a.className);
                if (!target) return fail("call: " + a.path + " has no " + a.className);
            }
            const OperationInfo* op = target->classInfo()->operation(a.operation);
            if (!op) return fail("call: " + a.className + " has no operation " + a.operation);
            feed.called(a.path, a.className, a.operation);
            s->invoke(target, a.operation.c_str(), [&] { op->call(*target); });
            break;
        }
        }
    }
    return true;
}

} // namespace gorvo
