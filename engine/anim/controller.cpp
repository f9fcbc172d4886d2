/*
 * Evaluates keyframe curves and turns a controller's JSON text into an AnimatorController. Loading
 * runs from loadAnimatorController() through AnimatorController::parse() to a Parser, which fills
 * the controller in place and collects problems in `errors` rather than stopping at the first. The
 * controller is handed out only if that list stays empty, so the parsing methods may leave it half
 * filled once they have reported something. Names become vector indices on the way, which fixes
 * the reading order: parameters, clips, layers.
 */
#include "engine/anim/controller.h"

#include "engine/anim/controller_parser.h"
#include "engine/core/files.h"
#include "engine/core/json_limits.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace gorvo {

// Writes `width` floats to `out`, which the caller must size; a curve without keys writes nothing
// and leaves `out` as it was.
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
    // The search finds the first key later than t and steps back one. With times {0, 1, 1, 2} and
    // t = 1 it finds index 3, so k = 2: of two keys at one time the later wins and the curve jumps
    // there. The exits above leave t short of the last key, so k + 1 exists.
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
        // The tangents are per second while f runs from 0 to 1, hence the factor `span` on them
        // below. With both slopes 0, a = 0, b = 10 and f = 0.25, h01 is 0.15625 and the result
        // 1.5625, where linear would give 2.5.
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
    // Zero is the resting slope, and the loop below visits only inner keys, so the first and last
    // key keep it.
    tangents.assign(values.size(), 0.0f);
    if (n < 3) return; // two keys: ease out of the first, into the second
    // Slope per second of component i between keys k and k + 1. Two keys at one time count as
    // slope 0, which avoids a division by zero and leaves the curve flat on either side of the
    // jump.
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
            // For values 0, 1, 9 at 0, 1, 2 s the neighbouring slopes are 1 and 8 and the slope
            // across both is 4.5; the limit of 3 * 1 cuts it to 3.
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

namespace anim_json {

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

void Parser::controller(const Json& j) {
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
    // This waits until the layers are read, because a state can load a clip file that adds both a
    // clip and bindings. With four bindings and two curves that drive bindings 2 and 0, the table
    // becomes {1, -1, 0, -1}.
    for (auto& clip : c_.clips) {
        clip.curveOfBinding.assign(c_.bindings.size(), -1);
        for (std::size_t k = 0; k < clip.curves.size(); ++k)
            clip.curveOfBinding[static_cast<std::size_t>(clip.curves[k].binding)] = static_cast<int>(k);
    }
}

void Parser::err(const std::string& where, const std::string& message) {
    errors.push_back(where.empty() ? message : where + ": " + message);
}

void Parser::keys(const Json& j, const std::string& where, std::initializer_list<const char*> allowed) {
    std::set<std::string> ok(allowed.begin(), allowed.end());
    for (auto& [k, v] : j.items()) {
        if (ok.count(k)) continue;
        std::string list;
        for (const char* a : allowed) list += (list.empty() ? "" : ", ") + inQuotes(a);
        err(where, "unknown key " + inQuotes(k) + " (expected " + list + ")");
    }
}

// False means that `out` keeps its value, whether the key is missing or wrong; only a wrong one
// adds an error. Callers can thus preset a default and ignore the result. boolean() and text()
// follow the same rule.
bool Parser::number(const Json& j, const char* key, const std::string& where, float& out) {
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

bool Parser::boolean(const Json& j, const char* key, const std::string& where, bool& out) {
    if (!j.contains(key)) return false;
    if (!j[key].is_boolean()) {
        err(where + "." + key, "expected true or false");
        return false;
    }
    out = j[key].get<bool>();
    return true;
}

bool Parser::text(const Json& j, const char* key, const std::string& where, std::string& out) {
    if (!j.contains(key)) return false;
    if (!j[key].is_string()) {
        err(where + "." + key, "expected a string");
        return false;
    }
    out = j[key].get<std::string>();
    return true;
}

void Parser::parameters(const Json& j) {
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
        // Looked up before the push below, or the parameter would find itself.
        if (!d.name.empty() && c_.parameterIndex(d.name) >= 0)
            err(where, "a second parameter " + inQuotes(d.name));
        // A faulty parameter is added too, so conditions that name it do not report it as unknown
        // on top.
        c_.parameters.push_back(d);
    }
}

} // namespace anim_json

using anim_json::Parser;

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
        // The messages are joined, each led by the controller's name, and the half-filled
        // controller is released on return. On success `error` is left untouched, so callers must
        // test the pointer.
        error.clear();
        for (auto& e : p.errors) error += (error.empty() ? "" : "\n") + name + ": " + e;
        return nullptr;
    }
    return c;
}

std::shared_ptr<AnimatorController> loadAnimatorController(const std::string& name, std::string& error) {
    // The same root serves for clip files that states name, so their paths start at assets/ and
    // not at the controller's own folder.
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
