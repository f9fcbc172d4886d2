/*
 * Reads the layers of a controller: their states, the motion a state adds, and the transitions
 * with their conditions. References by name become indices at once, so the controller's parameters
 * and inline clips must already be in c_, and layer() reads a layer's states before its default
 * and its transitions. Each layer is built in a local LayerDef and added to the controller at the
 * end. Problems are recorded with err() and reading goes on where it can, so one pass can report
 * several.
 */
#include "engine/anim/controller_parser.h"

#include <map>

namespace gorvo::anim_json {

int Parser::floatParam(const Json& j, const std::string& where, float& scale) {
    if (!j.is_object()) {
        err(where, "expected {\"param\": NAME, \"scale\": NUMBER}");
        return -1;
    }
    keys(j, where, {"param", "scale"});
    std::string name;
    text(j, "param", where, name);
    // A missing "scale" is no error and leaves the caller's value, which is 0 from rootMotion().
    number(j, "scale", where, scale);
    int p = c_.parameterIndex(name);
    if (p < 0)
        err(where, "unknown parameter " + inQuotes(name));
    else if (c_.parameters[static_cast<std::size_t>(p)].type != ParamType::Float)
        err(where, inQuotes(name) + " is not a float parameter");
    // A parameter of the wrong type still returns its index; the recorded error keeps the
    // controller from being handed out.
    return p;
}

void Parser::rootMotion(const Json& j, const std::string& where, StateDef& s) {
    if (!j.is_object()) {
        err(where, "expected {\"velocity\", \"forward\", \"turn\", \"turnRate\"}");
        return;
    }
    keys(j, where, {"velocity", "forward", "turn", "turnRate"});
    // An empty object counts too. The controller's flag is set as soon as one state has root
    // motion and is not cleared by states without it.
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
        s.rootMotion.forwardParam = floatParam(j["forward"], where + ".forward", s.rootMotion.forwardScale);
    if (j.contains("turn"))
        s.rootMotion.turnParam = floatParam(j["turn"], where + ".turn", s.rootMotion.turnScale);
    number(j, "turnRate", where, s.rootMotion.turnRate);
}

void Parser::state(const Json& j, const std::string& where, LayerDef& layer) {
    if (!j.is_object()) {
        err(where, "expected a state {\"name\", \"clip\", \"speed\", \"loop\", \"rootMotion\"}");
        return;
    }
    keys(j, where, {"name", "clip", "speed", "loop", "rootMotion"});
    StateDef s;
    if (!text(j, "name", where, s.name) || s.name.empty()) err(where, "a state needs a name");
    if (s.name == "*") err(where, "\"*\" stands for any state and cannot name one");
    if (!s.name.empty() && layer.stateIndex(s.name) >= 0) err(where, "a second state " + inQuotes(s.name));
    // null means the same as no clip: the index stays -1, and stateLength() takes such a state as
    // 1 s long.
    if (j.contains("clip") && !j["clip"].is_null()) {
        std::string clip;
        if (text(j, "clip", where, clip)) s.clip = clipByName(clip, where + ".clip");
    }
    number(j, "speed", where, s.speed);
    boolean(j, "loop", where, s.loop);
    if (j.contains("rootMotion")) rootMotion(j["rootMotion"], where + ".rootMotion", s);
    // A state with errors is added all the same, so that transitions naming it do not report it as
    // missing too.
    layer.states.push_back(std::move(s));
}

void Parser::condition(const Json& j, const std::string& where, TransitionDef& t) {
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
    // Only bools and triggers have a default mode. A float without one gets an empty string, which
    // is not in the table, so the message below asks for a mode.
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
    // Added even after errors from the checks on mode and value, so that transition() does not
    // also complain about a missing condition.
    t.conditions.push_back(c);
}

void Parser::transition(const Json& j, const std::string& where, LayerDef& layer) {
    if (!j.is_object()) {
        err(where, "expected a transition {\"from\", \"to\", \"conditions\", \"exitTime\", \"duration\"}");
        return;
    }
    keys(j, where, {"from", "to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"});
    TransitionDef t;
    std::string from, to;
    if (!text(j, "from", where, from))
        err(where, "a transition needs \"from\" (a state, or \"*\" for any state)");
    if (!text(j, "to", where, to)) err(where, "a transition needs \"to\"");
    // From here on, -1 in t.from has two causes: "*" and a name that was not found. The text in
    // `from` tells them apart further down.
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
    // null counts as absent, so a transition with no conditions and only a null "exitTime" is
    // refused below.
    if (j.contains("exitTime") && !j["exitTime"].is_null()) {
        t.hasExitTime = number(j, "exitTime", where, t.exitTime);
        if (t.exitTime < 0) err(where + ".exitTime", "expected a normalised time of 0 or more");
    }
    if (number(j, "duration", where, t.duration) && t.duration < 0)
        err(where + ".duration", "expected 0 or more seconds");
    number(j, "offset", where, t.offset);
    boolean(j, "canTransitionToSelf", where, t.canTransitionToSelf);
    if (t.conditions.empty() && !t.hasExitTime)
        err(where, "a transition without conditions needs an \"exitTime\" (else it would fire every frame)");
    // A transition is stored only with a known target and either a known source or "*"; an unknown
    // source would otherwise pass as any state.
    if (t.from < 0 && from != "*") return;
    if (t.to < 0) return;
    // The size before the push is the new index. The layer's list owns the transition and the
    // source keeps just the number, in file order: the third one stored, if it leaves state 1,
    // puts 2 into states[1].transitions.
    int index = static_cast<int>(layer.transitions.size());
    layer.transitions.push_back(std::move(t));
    // `t` has been moved from, so the code below reads the stored one.
    const TransitionDef& added = layer.transitions.back();
    if (added.from < 0)
        layer.anyStateTransitions.push_back(index);
    else
        layer.states[static_cast<std::size_t>(added.from)].transitions.push_back(index);
}

void Parser::layer(const Json& j, const std::string& where) {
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
        // Without a "default" the first state, index 0, stays the default. An unknown name is put
        // back to 0, so -1 is not left as an index.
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
    // The move keeps the layer's cross-references intact, as they are indices and not pointers.
    c_.layers.push_back(std::move(l));
}

} // namespace gorvo::anim_json
