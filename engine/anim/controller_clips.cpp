/*
 * Reads clips, from the controller's own text or from files of their own, into lists of curves and
 * events. clip() hands each entry to curve() or event(), then works out the length and sorts the
 * events. Curves refer to what they drive through binding(), which keeps one list for the whole
 * controller, so clips that move the same thing share an index. Class, field and operation names
 * are checked against the Registry, so classes must be registered before a controller is parsed.
 */
#include "engine/anim/controller_parser.h"
#include "engine/core/files.h"
#include "engine/core/json_limits.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <cmath>

namespace gorvo::anim_json {

int Parser::binding(const std::string& path, const std::string& property, const std::string& where) {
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
        // The split is at the first dot, with text needed on both sides: "Light.intensity" gives
        // class Light and field intensity, while ".x" and "Light." are refused.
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
        // Tested before the class's own fields, so a registered field called "enabled" cannot be
        // driven as a field. BindingDef::field stays empty for this kind.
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
    // Equal targets get one index, which is what lets curve() spot a second curve for the same
    // target by comparing numbers.
    for (std::size_t i = 0; i < c_.bindings.size(); ++i) {
        const BindingDef& o = c_.bindings[i];
        if (o.path == b.path && o.kind == b.kind && o.className == b.className && o.field == b.field)
            return static_cast<int>(i);
    }
    c_.bindings.push_back(b);
    return static_cast<int>(c_.bindings.size()) - 1;
}

// Reports nothing itself, since the caller knows the key's place for the message. On false, `out`
// may be partly written: [1, "x", 3] has already set out[0].
bool Parser::keyValue(const Json& v, const BindingDef& b, float* out) {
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

void Parser::curve(const Json& j, const std::string& where, ClipDef& clip) {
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
    // This reference points into a vector that binding() can grow, so binding() must not be called
    // again while it is in use.
    const BindingDef& bd = c_.bindings[static_cast<std::size_t>(b)];
    CurveDef cv;
    cv.binding = b;
    cv.width = bd.width();
    // A flag has nothing between true and false, so Step applies whatever the file asks for.
    if (interp == "step" || bd.discrete())
        cv.interpolation = Interpolation::Step;
    else if (interp == "smooth")
        cv.interpolation = Interpolation::Smooth;
    else if (interp != "linear")
        err(where + ".interpolation", "expected \"linear\", \"smooth\" or \"step\"");
    // ClipDef::curveOfBinding has one slot for each binding, so a clip can hold only one curve for
    // it.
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
        // Equal times pass: two keys at one time make a jump. sample() relies on the order for its
        // binary search.
        if (!cv.times.empty() && t < cv.times.back()) {
            err(kw, "keys must be in order of time");
            return;
        }
        cv.times.push_back(t);
        for (int c = 0; c < cv.width; ++c) cv.values.push_back(v[c]);
    }
    // Slopes depend on the keys on both sides, so this must follow the last push. A curve reaches
    // the clip only with at least one key, which the times.back() in clip() relies on.
    cv.prepare();
    clip.curves.push_back(std::move(cv));
}

void Parser::event(const Json& j, const std::string& where, ClipDef& clip) {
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
        // Without a class the operation is accepted if at least one registered class has it;
        // whether the target object has such a behaviour is not checked here.
        bool any = false;
        for (const ClassInfo* cls : Registry::get().all())
            if (cls->operation(e.operation)) any = true;
        if (!any) err(where, "no class has an operation " + inQuotes(e.operation));
    }
    clip.events.push_back(std::move(e));
}

void Parser::clip(const Json& j, const std::string& where, ClipDef& clip) {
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
    // Without a "length" the clip ends at its latest key or event: keys up to 1.5 s and an event
    // at 2 s give 2. A stated length replaces that even when it is shorter than the keys.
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
    // Stable, so events with the same time keep their order in the file.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
}

int Parser::clipByName(const std::string& name, const std::string& where) {
    // Inline clips and loaded files share this map, so a file named by several states is read
    // once, and an inline clip wins over a file of the same name.
    if (auto it = clipIndex_.find(name); it != clipIndex_.end()) return it->second;
    // More than five characters means that a bare ".json" is no file name, and that name[0] below
    // exists.
    bool isFile = name.size() > 5 && name.compare(name.size() - 5, 5, ".json") == 0;
    if (!isFile) {
        err(where, "no clip named " + inQuotes(name) +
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
    // The index stays right because clip() adds no clips. The name is entered even if the clip
    // proves faulty, so a second state that uses it does not repeat the errors; a file that could
    // not be read is not entered and is reported again.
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

} // namespace gorvo::anim_json
