#include "engine/anim/controller.h"

#include "engine/core/files.h"
#include "engine/core/json_limits.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace gorvo {

void CurveDef::sample(float t, float* out) const {
    const std::size_t n = times.size();
    const std::size_t w = static_cast<std::size_t>(width);
    if (n == 0) return;
    if (n == 1 || t <= times.front()) {
        for (std::size_t i = 0; i < w; ++i) out[i] = values[i];
        return;
    }
    if (t >= times.back()) {
        for (std::size_t i = 0; i < w; ++i) out[i] = values[(n - 1) * w + i];
        return;
    }
    // The last key at or before t.
    std::size_t k =
        static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    const float* a = &values[k * w];
    if (interpolation == Interpolation::Step) {
        for (std::size_t i = 0; i < w; ++i) out[i] = a[i];
        return;
    }
    const float* b = &values[(k + 1) * w];
    float span = times[k + 1] - times[k];
    float f = span > 0 ? (t - times[k]) / span : 1.0f;
    if (interpolation == Interpolation::Smooth && tangents.size() == values.size()) {
        // Cubic Hermite on [k, k + 1] with the slopes worked out by prepare().
        float f2 = f * f, f3 = f2 * f;
        float h00 = 2 * f3 - 3 * f2 + 1, h10 = f3 - 2 * f2 + f, h01 = -2 * f3 + 3 * f2, h11 = f3 - f2;
        const float* ma = &tangents[k * w];
        const float* mb = &tangents[(k + 1) * w];
        for (std::size_t i = 0; i < w; ++i)
            out[i] = h00 * a[i] + h10 * span * ma[i] + h01 * b[i] + h11 * span * mb[i];
        return;
    }
    for (std::size_t i = 0; i < w; ++i) out[i] = a[i] + (b[i] - a[i]) * f;
}

void CurveDef::prepare() {
    tangents.clear();
    if (interpolation != Interpolation::Smooth) return;
    const std::size_t n = times.size();
    const std::size_t w = static_cast<std::size_t>(width);
    tangents.assign(values.size(), 0.0f);
    if (n < 3) return; // two keys: ease out of the first, into the second
    auto slope = [&](std::size_t k, std::size_t i) {
        float span = times[k + 1] - times[k];
        return span > 0 ? (values[(k + 1) * w + i] - values[k * w + i]) / span : 0.0f;
    };
    for (std::size_t k = 1; k + 1 < n; ++k) {
        for (std::size_t i = 0; i < w; ++i) {
            float before = slope(k - 1, i), after = slope(k, i);
            // A turning point (or a held stretch on either side) is flat; elsewhere the slope
            // through the neighbours, limited so that the curve cannot overshoot (Fritsch and
            // Carlson's bound of three times the smaller neighbouring slope).
            if (before * after <= 0) continue;
            float span = times[k + 1] - times[k - 1];
            float m = span > 0 ? (values[(k + 1) * w + i] - values[(k - 1) * w + i]) / span : 0.0f;
            float limit = 3 * std::min(std::fabs(before), std::fabs(after));
            tangents[k * w + i] = std::clamp(m, -limit, limit);
        }
    }
}

int LayerDef::stateIndex(std::string_view n) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::parameterIndex(std::string_view n) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

float AnimatorController::stateLength(const StateDef& s) const {
    if (s.clip < 0) return 1.0f;
    float len = clips[static_cast<std::size_t>(s.clip)].length;
    return len > 0 ? len : 1.0f;
}

namespace {

using Json = nlohmann::json;

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

class Parser {
public:
    Parser(AnimatorController& c, std::string root) : c_(c), assetsRoot_(std::move(root)) {}

    std::vector<std::string> errors;

    void controller(const Json& j) {
        if (!j.is_object()) {
            errors.push_back("expected a JSON object with \"parameters\", \"clips\" and \"layers\"");
            return;
        }
        keys(j, "", {"parameters", "clips", "layers"});
        if (j.contains("parameters")) parameters(j["parameters"]);
        if (j.contains("clips")) {
            const Json& clips = j["clips"];
            if (!clips.is_object()) {
                err("clips", "expected an object of clips by name");
            } else {
                // Indices first, so states can name any of them.
                for (auto& [name, v] : clips.items()) {
                    clipIndex_[name] = static_cast<int>(c_.clips.size());
                    c_.clips.push_back(ClipDef{});
                    c_.clips.back().name = name;
                }
                for (auto& [name, v] : clips.items())
                    clip(v, "clips." + name, c_.clips[static_cast<std::size_t>(clipIndex_[name])]);
            }
        }
        if (!j.contains("layers") || !j["layers"].is_array() || j["layers"].empty()) {
            err("layers", "expected an array with at least one layer");
            return;
        }
        for (std::size_t i = 0; i < j["layers"].size(); ++i)
            layer(j["layers"][i], "layers[" + std::to_string(i) + "]");
        for (auto& clip : c_.clips) {
            clip.curveOfBinding.assign(c_.bindings.size(), -1);
            for (std::size_t k = 0; k < clip.curves.size(); ++k)
                clip.curveOfBinding[static_cast<std::size_t>(clip.curves[k].binding)] = static_cast<int>(k);
        }
    }

private:
    void err(const std::string& where, const std::string& message) {
        errors.push_back(where.empty() ? message : where + ": " + message);
    }

    void keys(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
        std::set<std::string> ok(allowed.begin(), allowed.end());
        for (auto& [k, v] : j.items()) {
            if (ok.count(k)) continue;
            std::string list;
            for (const char* a : allowed) list += (list.empty() ? "" : ", ") + inQuotes(a);
            err(where, "unknown key " + inQuotes(k) + " (expected " + list + ")");
        }
    }

    bool number(const Json& j, const char* key, const std::string& where, float& out) {
        if (!j.contains(key)) return false;
        if (!j[key].is_number()) {
            err(where + "." + key, "expected a number");
            return false;
        }
        double d = j[key].get<double>();
        if (!std::isfinite(d)) {
            err(where + "." + key, "expected a finite number");
            return false;
        }
        out = static_cast<float>(d);
        return true;
    }

    bool boolean(const Json& j, const char* key, const std::string& where, bool& out) {
        if (!j.contains(key)) return false;
        if (!j[key].is_boolean()) {
            err(where + "." + key, "expected true or false");
            return false;
        }
        out = j[key].get<bool>();
        return true;
    }

    bool text(const Json& j, const char* key, const std::string& where, std::string& out) {
        if (!j.contains(key)) return false;
        if (!j[key].is_string()) {
            err(where + "." + key, "expected a string");
            return false;
        }
        out = j[key].get<std::string>();
        return true;
    }

    void parameters(const Json& j) {
        if (!j.is_array()) {
            err("parameters", "expected an array of {\"name\", \"type\", \"default\"}");
            return;
        }
        for (std::size_t i = 0; i < j.size(); ++i) {
            std::string where = "parameters[" + std::to_string(i) + "]";
            const Json& p = j[i];
            if (!p.is_object()) {
                err(where, "expected {\"name\": ..., \"type\": \"float\" | \"bool\" | \"trigger\"}");
                continue;
            }
            keys(p, where, {"name", "type", "default"});
            ParamDef d;
            std::string type;
            if (!text(p, "name", where, d.name) || d.name.empty()) err(where, "a parameter needs a name");
            text(p, "type", where, type);
            if (type == "float") {
                d.type = ParamType::Float;
                number(p, "default", where, d.defaultFloat);
            } else if (type == "bool") {
                d.type = ParamType::Bool;
                boolean(p, "default", where, d.defaultBool);
            } else if (type == "trigger") {
                d.type = ParamType::Trigger;
                if (p.contains("default")) err(where, "a trigger has no default (it starts unset)");
            } else {
                err(where + ".type", "expected \"float\", \"bool\" or \"trigger\"");
            }
            if (!d.name.empty() && c_.parameterIndex(d.name) >= 0)
                err(where, "a second parameter " + inQuotes(d.name));
            c_.parameters.push_back(d);
        }
    }

    int binding(const std::string& path, const std::string& property, const std::string& where) {
        BindingDef b;
        b.path = path;
        if (property == "position")
            b.kind = BindingKind::Position;
        else if (property == "rotation")
            b.kind = BindingKind::Rotation;
        else if (property == "scale")
            b.kind = BindingKind::Scale;
        else if (property == "active")
            b.kind = BindingKind::Active;
        else {
            auto dot = property.find('.');
            if (dot == std::string::npos || dot == 0 || dot + 1 == property.size()) {
                err(where,
                    "unknown property " + inQuotes(property) +
                        " (expected \"position\", \"rotation\", \"scale\", \"active\" or \"Class.field\")");
                return -1;
            }
            b.className = property.substr(0, dot);
            std::string field = property.substr(dot + 1);
            const ClassInfo* cls = Registry::get().find(b.className);
            if (!cls) {
                err(where, "unknown class " + inQuotes(b.className));
                return -1;
            }
            if (field == "enabled") {
                b.kind = BindingKind::Enabled;
            } else {
                const FieldInfo* f = cls->field(field);
                if (!f) {
                    err(where, b.className + " has no field " + inQuotes(field));
                    return -1;
                }
                if (f->type.kind == FieldKind::Bool)
                    b.kind = BindingKind::Bool;
                else if (f->setNumber)
                    b.kind = BindingKind::Number;
                else {
                    err(where, b.className + "." + field + " is " + f->type.describe() +
                                   "; curves drive number and bool fields");
                    return -1;
                }
                b.field = field;
            }
        }
        for (std::size_t i = 0; i < c_.bindings.size(); ++i) {
            const BindingDef& o = c_.bindings[i];
            if (o.path == b.path && o.kind == b.kind && o.className == b.className && o.field == b.field)
                return static_cast<int>(i);
        }
        c_.bindings.push_back(b);
        return static_cast<int>(c_.bindings.size()) - 1;
    }

    bool keyValue(const Json& v, const BindingDef& b, float* out) {
        if (b.width() == 3) {
            if (!v.is_array() || v.size() != 3) return false;
            for (std::size_t i = 0; i < 3; ++i) {
                if (!v[i].is_number()) return false;
                out[i] = v[i].get<float>();
            }
            return true;
        }
        if (b.discrete()) {
            if (!v.is_boolean()) return false;
            out[0] = v.get<bool>() ? 1.0f : 0.0f;
            return true;
        }
        if (!v.is_number()) return false;
        out[0] = v.get<float>();
        return true;
    }

    void curve(const Json& j, const std::string& where, ClipDef& clip) {
        if (!j.is_object()) {
            err(where, "expected {\"path\", \"property\", \"keys\"}");
            return;
        }
        keys(j, where, {"path", "property", "interpolation", "keys"});
        std::string path, property, interp = "linear";
        text(j, "path", where, path);
        if (!text(j, "property", where, property)) {
            err(where, "a curve needs a \"property\"");
            return;
        }
        text(j, "interpolation", where, interp);
        int b = binding(path, property, where);
        if (b < 0) return;
        const BindingDef& bd = c_.bindings[static_cast<std::size_t>(b)];
        CurveDef cv;
        cv.binding = b;
        cv.width = bd.width();
        if (interp == "step" || bd.discrete())
            cv.interpolation = Interpolation::Step;
        else if (interp == "smooth")
            cv.interpolation = Interpolation::Smooth;
        else if (interp != "linear")
            err(where + ".interpolation", "expected \"linear\", \"smooth\" or \"step\"");
        for (const CurveDef& o : clip.curves)
            if (o.binding == b) err(where, "a second curve for " + inQuotes(path) + " " + property);
        if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty()) {
            err(where + ".keys", "expected an array of [time, value] pairs, at least one");
            return;
        }
        const Json& ks = j["keys"];
        std::string expected = bd.width() == 3 ? "a 3-vector" : bd.discrete() ? "true or false" : "a number";
        for (std::size_t i = 0; i < ks.size(); ++i) {
            std::string kw = where + ".keys[" + std::to_string(i) + "]";
            const Json& k = ks[i];
            float v[3] = {0, 0, 0};
            if (!k.is_array() || k.size() != 2 || !k[0].is_number()) {
                err(kw, "expected [time, value]");
                return;
            }
            if (!keyValue(k[1], bd, v)) {
                err(kw, "the value of " + property + " must be " + expected);
                return;
            }
            float t = k[0].get<float>();
            if (!std::isfinite(t) || t < 0) {
                err(kw, "a key's time must be 0 or more seconds");
                return;
            }
            if (!cv.times.empty() && t < cv.times.back()) {
                err(kw, "keys must be in order of time");
                return;
            }
            cv.times.push_back(t);
            for (int c = 0; c < cv.width; ++c) cv.values.push_back(v[c]);
        }
        cv.prepare();
        clip.curves.push_back(std::move(cv));
    }

    void event(const Json& j, const std::string& where, ClipDef& clip) {
        if (!j.is_object()) {
            err(where, "expected {\"time\", \"op\", \"class\", \"path\" or \"tag\"}");
            return;
        }
        keys(j, where, {"time", "op", "class", "path", "tag"});
        ClipEvent e;
        if (!number(j, "time", where, e.time) || e.time < 0)
            err(where, "an event needs a \"time\" of 0 or more seconds");
        text(j, "path", where, e.path);
        text(j, "tag", where, e.tag);
        if (!e.path.empty() && !e.tag.empty()) err(where, "an event names a \"path\" or a \"tag\", not both");
        text(j, "class", where, e.className);
        if (!text(j, "op", where, e.operation) || e.operation.empty()) {
            err(where, "an event needs the \"op\" it calls");
            return;
        }
        if (!e.className.empty()) {
            const ClassInfo* cls = Registry::get().find(e.className);
            if (!cls)
                err(where, "unknown class " + inQuotes(e.className));
            else if (!cls->operation(e.operation))
                err(where, e.className + " has no operation " + inQuotes(e.operation));
        } else {
            bool any = false;
            for (const ClassInfo* cls : Registry::get().all())
                if (cls->operation(e.operation)) any = true;
            if (!any) err(where, "no class has an operation " + inQuotes(e.operation));
        }
        clip.events.push_back(std::move(e));
    }

    void clip(const Json& j, const std::string& where, ClipDef& clip) {
        if (!j.is_object()) {
            err(where, "expected a clip {\"length\", \"curves\", \"events\"}");
            return;
        }
        keys(j, where, {"length", "curves", "events"});
        float last = 0;
        if (j.contains("curves")) {
            if (!j["curves"].is_array())
                err(where + ".curves", "expected an array");
            else
                for (std::size_t i = 0; i < j["curves"].size(); ++i)
                    curve(j["curves"][i], where + ".curves[" + std::to_string(i) + "]", clip);
        }
        if (j.contains("events")) {
            if (!j["events"].is_array())
                err(where + ".events", "expected an array");
            else
                for (std::size_t i = 0; i < j["events"].size(); ++i)
                    event(j["events"][i], where + ".events[" + std::to_string(i) + "]", clip);
        }
        for (auto& cv : clip.curves) last = std::max(last, cv.times.back());
        for (auto& e : clip.events) last = std::max(last, e.time);
        clip.length = last;
        float len = 0;
        if (number(j, "length", where, len)) {
            // An hour is far past any clip; a length like 1e38 would never loop or end.
            if (!(len >= 0 && len <= 3600))
                err(where + ".length", "expected 0 to 3600 seconds");
            else
                clip.length = len;
        }
        std::stable_sort(clip.events.begin(), clip.events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }

    int clipByName(const std::string& name, const std::string& where) {
        if (auto it = clipIndex_.find(name); it != clipIndex_.end()) return it->second;
        bool isFile = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
        if (!isFile) {
            err(where,
                "no clip named " + inQuotes(name) +
                    " in this controller (a clip of its own file is named by its path, ending in .json)");
            return -1;
        }
        if (name.find("..") != std::string::npos || name[0] == '/') {
            err(where, "the clip file " + inQuotes(name) + " must be a relative path inside assets/");
            return -1;
        }
        std::string text;
        std::string file = assetsRoot_ + "/" + name;
        if (!readWholeFile(file, text)) {
            err(where, "cannot read the clip file " + file);
            return -1;
        }
        if (std::string deep = jsonDepthProblem(text); !deep.empty()) {
            err(where, "the clip file " + name + " is " + deep);
            return -1;
        }
        Json j = Json::parse(text, nullptr, false);
        if (j.is_discarded()) {
            err(where, "the clip file " + name + " is not valid JSON");
            return -1;
        }
        int index = static_cast<int>(c_.clips.size());
        clipIndex_[name] = index;
        c_.clips.push_back(ClipDef{});
        c_.clips.back().name = name;
        ClipDef parsed;
        parsed.name = name;
        clip(j, name, parsed);
        c_.clips[static_cast<std::size_t>(index)] = std::move(parsed);
        return index;
    }

    int floatParam(const Json& j, const std::string& where, float& scale) {
        if (!j.is_object()) {
            err(where, "expected {\"param\": NAME, \"scale\": NUMBER}");
            return -1;
        }
        keys(j, where, {"param", "scale"});
        std::string name;
        text(j, "param", where, name);
        number(j, "scale", where, scale);
        int p = c_.parameterIndex(name);
        if (p < 0)
            err(where, "unknown parameter " + inQuotes(name));
        else if (c_.parameters[static_cast<std::size_t>(p)].type != ParamType::Float)
            err(where, inQuotes(name) + " is not a float parameter");
        return p;
    }

    void rootMotion(const Json& j, const std::string& where, StateDef& s) {
        if (!j.is_object()) {
            err(where, "expected {\"velocity\", \"forward\", \"turn\", \"turnRate\"}");
            return;
        }
        keys(j, where, {"velocity", "forward", "turn", "turnRate"});
        s.hasRootMotion = true;
        c_.hasRootMotion = true;
        if (j.contains("velocity")) {
            const Json& v = j["velocity"];
            if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
                err(where + ".velocity", "expected a 3-vector of local metres per second");
            else
                s.rootMotion.velocity = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
        }
        if (j.contains("forward"))
            s.rootMotion.forwardParam =
                floatParam(j["forward"], where + ".forward", s.rootMotion.forwardScale);
        if (j.contains("turn"))
            s.rootMotion.turnParam = floatParam(j["turn"], where + ".turn", s.rootMotion.turnScale);
        number(j, "turnRate", where, s.rootMotion.turnRate);
    }

    void state(const Json& j, const std::string& where, LayerDef& layer) {
        if (!j.is_object()) {
            err(where, "expected a state {\"name\", \"clip\", \"speed\", \"loop\", \"rootMotion\"}");
            return;
        }
        keys(j, where, {"name", "clip", "speed", "loop", "rootMotion"});
        StateDef s;
        if (!text(j, "name", where, s.name) || s.name.empty()) err(where, "a state needs a name");
        if (s.name == "*") err(where, "\"*\" stands for any state and cannot name one");
        if (!s.name.empty() && layer.stateIndex(s.name) >= 0)
            err(where, "a second state " + inQuotes(s.name));
        if (j.contains("clip") && !j["clip"].is_null()) {
            std::string clip;
            if (text(j, "clip", where, clip)) s.clip = clipByName(clip, where + ".clip");
        }
        number(j, "speed", where, s.speed);
        boolean(j, "loop", where, s.loop);
        if (j.contains("rootMotion")) rootMotion(j["rootMotion"], where + ".rootMotion", s);
        layer.states.push_back(std::move(s));
    }

    void condition(const Json& j, const std::string& where, TransitionDef& t) {
        if (!j.is_object()) {
            err(where, "expected {\"param\", \"mode\", \"value\"}");
            return;
        }
        keys(j, where, {"param", "mode", "value"});
        ConditionDef c;
        std::string name, mode;
        text(j, "param", where, name);
        c.param = c_.parameterIndex(name);
        if (c.param < 0) {
            err(where, "unknown parameter " + inQuotes(name));
            return;
        }
        ParamType type = c_.parameters[static_cast<std::size_t>(c.param)].type;
        bool hasValue = number(j, "value", where, c.threshold);
        if (!text(j, "mode", where, mode)) mode = type == ParamType::Float ? "" : "if";
        static const std::map<std::string, ConditionMode> modes = {
            {"if", ConditionMode::If},           {"ifNot", ConditionMode::IfNot},
            {"greater", ConditionMode::Greater}, {"less", ConditionMode::Less},
            {"equals", ConditionMode::Equals},   {"notEquals", ConditionMode::NotEquals}};
        auto it = modes.find(mode);
        if (it == modes.end()) {
            err(where + ".mode",
                type == ParamType::Float
                    ? "a float condition needs a mode: \"greater\", \"less\", \"equals\" or \"notEquals\""
                    : "expected \"if\" or \"ifNot\"");
            return;
        }
        c.mode = it->second;
        bool numeric = c.mode != ConditionMode::If && c.mode != ConditionMode::IfNot;
        if (type == ParamType::Float && !numeric)
            err(where, inQuotes(name) + " is a float: compare it with a value");
        if (type != ParamType::Float && numeric)
            err(where, inQuotes(name) + " is not a float: use \"if\" or \"ifNot\"");
        if (type == ParamType::Trigger && c.mode == ConditionMode::IfNot)
            err(where, "a trigger condition is \"if\" only");
        if (numeric && !hasValue) err(where, "a float condition needs a \"value\"");
        t.conditions.push_back(c);
    }

    void transition(const Json& j, const std::string& where, LayerDef& layer) {
        if (!j.is_object()) {
            err(where,
                "expected a transition {\"from\", \"to\", \"conditions\", \"exitTime\", \"duration\"}");
            return;
        }
        keys(j, where, {"from", "to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
        TransitionDef t;
        std::string from, to;
        if (!text(j, "from", where, from))
            err(where, "a transition needs \"from\" (a state, or \"*\" for any state)");
        if (!text(j, "to", where, to)) err(where, "a transition needs \"to\"");
        if (from != "*") {
            t.from = layer.stateIndex(from);
            if (t.from < 0 && !from.empty())
                err(where + ".from", "no state " + inQuotes(from) + " in this layer");
        }
        t.to = layer.stateIndex(to);
        if (t.to < 0 && !to.empty()) err(where + ".to", "no state " + inQuotes(to) + " in this layer");
        if (j.contains("conditions")) {
            if (!j["conditions"].is_array())
                err(where + ".conditions", "expected an array");
            else
                for (std::size_t i = 0; i < j["conditions"].size(); ++i)
                    condition(j["conditions"][i], where + ".conditions[" + std::to_string(i) + "]", t);
        }
        if (j.contains("exitTime") && !j["exitTime"].is_null()) {
            t.hasExitTime = number(j, "exitTime", where, t.exitTime);
            if (t.exitTime < 0) err(where + ".exitTime", "expected a normalised time of 0 or more");
        }
        if (number(j, "duration", where, t.duration) && t.duration < 0)
            err(where + ".duration", "expected 0 or more seconds");
        number(j, "offset", where, t.offset);
        boolean(j, "canTransitionToSelf", where, t.canTransitionToSelf);
        if (t.conditions.empty() && !t.hasExitTime)
            err(where,
                "a transition without conditions needs an \"exitTime\" (else it would fire every frame)");
        if (t.from < 0 && from != "*") return;
        if (t.to < 0) return;
        int index = static_cast<int>(layer.transitions.size());
        layer.transitions.push_back(std::move(t));
        const TransitionDef& added = layer.transitions.back();
        if (added.from < 0)
            layer.anyStateTransitions.push_back(index);
        else
            layer.states[static_cast<std::size_t>(added.from)].transitions.push_back(index);
    }

    void layer(const Json& j, const std::string& where) {
        if (!j.is_object()) {
            err(where, "expected a layer {\"name\", \"default\", \"states\", \"transitions\"}");
            return;
        }
        keys(j, where, {"name", "default", "states", "transitions"});
        LayerDef l;
        text(j, "name", where, l.name);
        if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
            err(where + ".states", "expected an array with at least one state");
            return;
        }
        for (std::size_t i = 0; i < j["states"].size(); ++i)
            state(j["states"][i], where + ".states[" + std::to_string(i) + "]", l);
        std::string def;
        if (text(j, "default", where, def)) {
            l.defaultState = l.stateIndex(def);
            if (l.defaultState < 0) {
                err(where + ".default", "no state " + inQuotes(def) + " in this layer");
                l.defaultState = 0;
            }
        }
        if (j.contains("transitions")) {
            if (!j["transitions"].is_array())
                err(where + ".transitions", "expected an array");
            else
                for (std::size_t i = 0; i < j["transitions"].size(); ++i)
                    transition(j["transitions"][i], where + ".transitions[" + std::to_string(i) + "]", l);
        }
        c_.layers.push_back(std::move(l));
    }

    AnimatorController& c_;
    std::string assetsRoot_;
    std::map<std::string, int> clipIndex_;
};

} // namespace

std::shared_ptr<AnimatorController> AnimatorController::parse(std::string_view text, const std::string& name,
                                                              const std::string& assetsRoot,
                                                              std::string& error) {
    Json j;
    if (std::string deep = jsonDepthProblem(text); !deep.empty()) {
        error = name + ": " + deep;
        return nullptr;
    }
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {
        error = name + ": not valid JSON: " + e.what();
        return nullptr;
    }
    auto c = std::make_shared<AnimatorController>();
    c->name = name;
    Parser p(*c, assetsRoot);
    p.controller(j);
    if (!p.errors.empty()) {
        error.clear();
        for (auto& e : p.errors) error += (error.empty() ? "" : "\n") + name + ": " + e;
        return nullptr;
    }
    return c;
}

std::shared_ptr<AnimatorController> loadAnimatorController(const std::string& name, std::string& error) {
    std::string root = dataPaths().assets.string();
    std::string text;
    std::string file = root + "/" + name;
    if (!readWholeFile(file, text)) {
        error = "cannot read " + file;
        return nullptr;
    }
    return AnimatorController::parse(text, name, root, error);
}

} // namespace gorvo
