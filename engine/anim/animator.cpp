/*
 * Plays animator controllers: once a frame a scene module walks its list of enabled animators and
 * calls update on each. An update advances the clocks of every layer, collects the clip events
 * passed, writes the pose through bindings to transforms, objects and component fields, and then
 * looks for a transition to start. Root motion and events are handed out only after all layers are
 * done, because those callbacks may change the animator or the scene. Parameters are shared by all
 * layers as plain floats. Everything built from the controller depends on ready(), which must run
 * before def_, layers_ or floats_ are used.
 */
#include "engine/anim/animator.h"

#include "engine/core/behaviour.h"
#include "engine/core/log.h"
#include "engine/core/module.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

// Every enabled Animator of a scene, played once a frame in the animation phase.
class AnimationModule : public SceneModule {
public:
    explicit AnimationModule(Scene&) {}

    void animate(double dt) override {
        // Slots of animators switched off since the last frame are closed here, never during
        // the walk; animators switched on by a callback during the walk join it at its end.
        if (holes_) compact();
        // Access is by index and the size is read anew at each step, because an add during the
        // walk can reallocate the list. A slot emptied during the walk is null and is skipped.
        for (std::size_t i = 0; i < list_.size(); ++i)
            if (Animator* a = list_[i]) a->update(dt);
    }

    // The animator remembers its own slot, which makes a second add a no-op and lets remove work
    // without a search.
    void add(Animator* a) {
        if (a->moduleSlot_ != kNoSlot) return;
        a->moduleSlot_ = list_.size();
        list_.push_back(a);
    }

    void remove(Animator* a) {
        // An animator that is not listed has kNoSlot, the largest size_t, and so fails the range
        // test. The second test makes sure the slot still belongs to this animator before it is
        // cleared.
        if (a->moduleSlot_ >= list_.size() || list_[a->moduleSlot_] != a) return;
        // The slot is nulled rather than erased: erasing would shift later animators, making their
        // stored slots wrong and a walk in progress skip one.
        list_[a->moduleSlot_] = nullptr;
        a->moduleSlot_ = kNoSlot;
        holes_ = true;
    }

private:
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    // Closes the gaps in place and keeps the order. The write index never passes the read
    // position, so no entry is lost: [A, null, B] becomes [A, B], and the slot of B goes from 2 to
    // 1.
    void compact() {
        std::size_t n = 0;
        for (Animator* a : list_)
            if (a) {
                a->moduleSlot_ = n;
                list_[n++] = a;
            }
        list_.resize(n);
        holes_ = false;
    }

    // Pointers are not owned. For each entry that is not null, list_[a->moduleSlot_] == a holds;
    // add, remove and compact must keep it so.
    std::vector<Animator*> list_;
    bool holes_ = false;
};

namespace {

// The variable exists so that the registration runs during static initialisation.
[[maybe_unused]] const bool moduleRegistered =
    registerSceneModule({"animation", 400, [](Scene& s) -> std::unique_ptr<SceneModule> {
                             return std::make_unique<AnimationModule>(s);
                         }});

// Bool fields are written through the registry's reader, which wants a context for its errors.
class QuietLoadContext : public LoadContext {
public:
    void error(const std::string&) override {}
    void resolveObject(const Json&, std::function<std::string(GameObject*)>) override {}
    void resolveTemplate(const Json&, std::function<void(GameObject*)>) override {}
    std::shared_ptr<void> loadAsset(const std::string&, const std::string&) override { return nullptr; }
};

// Lets readLive get a bool out of a field's JSON writer. Object references come out as null, since
// only a boolean result is used.
class QuietSaveContext : public SaveContext {
public:
    Json refTo(const GameObject*) const override { return nullptr; }
};

// The name getters return references, so their empty answer needs a string that outlives the call.
const std::string kNoName;

// Components made by code rather than by the registry carry no class info; their type tells.
const ClassInfo* classOf(const Component& c) {
    return c.classInfo() ? c.classInfo() : Registry::get().find(std::type_index(typeid(c)));
}

// Gives the first live component, in component order, whose class passes isA. A component without
// class info is passed over, so classOf is not null for a component returned from here.
Component* componentOfClass(const GameObject& o, const std::string& className) {
    for (auto& c : o.components())
        if (c->alive())
            if (const ClassInfo* info = classOf(*c); info && info->isA(className)) return c.get();
    return nullptr;
}
// The natural logarithm of 10; in damping it makes the remaining distance shrink to a tenth over
// one dampTime.
constexpr float kLn10 = 2.302585093f;
// Slack for comparing accumulated times, so that rounding in the sum of many frame steps does not
// delay a transition by a frame.
constexpr double kTimeEpsilon = 1e-7;

} // namespace

// Only the settings are copied. Parameter values, layer states and bindings belong to one
// instance, and the copy builds its own through ready().
Animator::Animator(const Animator& other)
    : Component(other), controller(other.controller), applyRootMotion(other.applyRootMotion),
      speed_(other.speed_) {}

Animator::~Animator() = default;

void Animator::setController(std::shared_ptr<AnimatorController> c, std::string name) {
    // The fallback name has to be read before the pointer is moved away on the next line. The
    // running state is not touched here; the next ready() sees the different pointer and rebuilds.
    if (name.empty() && c) name = c->name;
    controller.ptr = std::move(c);
    controller.name = std::move(name);
}

void Animator::onEnable() {
    if (auto* m = scene().module<AnimationModule>()) m->add(this);
}

void Animator::onDisable() {
    if (auto* m = scene().module<AnimationModule>()) m->remove(this);
}

// Builds the runtime state lazily and rebuilds it whenever the controller pointer differs from the
// one last used. A change therefore resets parameters to their defaults and layers to their
// default states. Returns false when there is no controller.
bool Animator::ready() {
    AnimatorController* c = controller.get();
    if (c == def_) return def_ != nullptr;
    def_ = c;
    // Shared ownership keeps def_ valid after the controller field is replaced. It also keeps the
    // old address from being reused by a new controller, which would make the pointer comparison
    // above miss the change.
    keep_ = controller.ptr;
    floats_.clear();
    layers_.clear();
    bound_.clear();
    snapshot_.clear();
    bindingsDirty_ = true;
    if (!c) return false;
    // floats_[i] belongs to parameters[i]. Bools are held as 0 or 1, and triggers start at 0.
    for (const ParamDef& p : c->parameters)
        floats_.push_back(p.type == ParamType::Float
                              ? p.defaultFloat
                              : (p.type == ParamType::Bool && p.defaultBool ? 1.0f : 0.0f));
    for (const LayerDef& l : c->layers) {
        Layer rt;
        rt.state = l.defaultState;
        layers_.push_back(rt);
    }
    bound_.resize(c->bindings.size());
    // Four floats for each binding, enough for a quaternion; binding i owns elements i * 4 to i *
    // 4 + 3.
    snapshot_.assign(c->bindings.size() * 4, 0.0f);
    return true;
}

void Animator::warnOnce(const std::string& what) const {
    std::string name = controller.name.empty() ? std::string("(no controller)") : controller.name;
    // The key has the controller name and the message but not the object, so many objects with the
    // same controller and the same problem share one key.
    logOnce("animator|" + name + "|" + what, LogLevel::Warning,
            object().path() + ": Animator " + name + ": " + what);
}

// Turns a name into an index for floats_, or warns and returns -1 when the controller, the name or
// the type does not fit. The const_cast lets the const getters trigger the lazy build too.
int Animator::param(std::string_view name, ParamType type, const char* what) const {
    if (!const_cast<Animator*>(this)->ready()) {
        warnOnce("has no controller, so no parameter \"" + std::string(name) + "\"");
        return -1;
    }
    int p = def_->parameterIndex(name);
    if (p < 0) {
        warnOnce("has no parameter \"" + std::string(name) + "\"");
        return -1;
    }
    if (def_->parameters[static_cast<std::size_t>(p)].type != type) {
        warnOnce("\"" + std::string(name) + "\" is not a " + what + " parameter");
        return -1;
    }
    return p;
}

void Animator::setTrigger(std::string_view name) {
    Trace& trace = runtime().trace();
    // The enabled test avoids building the object's path when tracing is off. The event is emitted
    // before the lookup, so a trigger with an unknown name is traced as well.
    if (trace.enabled()) trace.emit("animator_trigger", {{"object", object().path()}, {"trigger", name}});
    int p = param(name, ParamType::Trigger, "trigger");
    // The value stays 1 until a transition that has this trigger as a condition starts, or
    // resetTrigger clears it.
    if (p >= 0) floats_[static_cast<std::size_t>(p)] = 1;
}

void Animator::resetTrigger(std::string_view name) {
    int p = param(name, ParamType::Trigger, "trigger");
    if (p >= 0) floats_[static_cast<std::size_t>(p)] = 0;
}

bool Animator::getTrigger(std::string_view name) const {
    int p = param(name, ParamType::Trigger, "trigger");
    return p >= 0 && floats_[static_cast<std::size_t>(p)] != 0;
}

void Animator::setBool(std::string_view name, bool value) {
    int p = param(name, ParamType::Bool, "bool");
    if (p >= 0) floats_[static_cast<std::size_t>(p)] = value ? 1.0f : 0.0f;
}

bool Animator::getBool(std::string_view name) const {
    int p = param(name, ParamType::Bool, "bool");
    return p >= 0 && floats_[static_cast<std::size_t>(p)] != 0;
}

void Animator::setFloat(std::string_view name, float value) {
    int p = param(name, ParamType::Float, "float");
    if (p >= 0) floats_[static_cast<std::size_t>(p)] = value;
}

void Animator::setFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    int p = param(name, ParamType::Float, "float");
    if (p < 0) return;
    float& v = floats_[static_cast<std::size_t>(p)];
    // Without a damping time the value jumps to its target, which also keeps the division below
    // from dividing by zero.
    if (dampTime <= 0) {
        v = value;
        return;
    }
    if (deltaTime <= 0) return;
    // Exponential approach that does not depend on the frame rate. From 0 towards 10 with dampTime
    // 0.5, one step of 0.5 s covers 90 percent and gives 9; two steps of 0.25 s cover about 68.4
    // percent of the rest each and also end at 9.
    v += (value - v) * (1.0f - std::exp(-kLn10 * deltaTime / dampTime));
}

float Animator::getFloat(std::string_view name) const {
    int p = param(name, ParamType::Float, "float");
    return p >= 0 ? floats_[static_cast<std::size_t>(p)] : 0.0f;
}

bool Animator::hasParameter(std::string_view name) const {
    // Unlike param, this asks without a warning and accepts a parameter of whatever type.
    return const_cast<Animator*>(this)->ready() && def_->parameterIndex(name) >= 0;
}

int Animator::layerCount() const {
    // The ready() call here is what allows the layer getters and play to index def_ and layers_
    // once their range check has passed.
    return const_cast<Animator*>(this)->ready() ? static_cast<int>(layers_.size()) : 0;
}

const std::string& Animator::currentStateName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return kNoName;
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    return def_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(l.state)].name;
}

const std::string& Animator::nextStateName(int layer) const {
    if (layer < 0 || layer >= layerCount()) return kNoName;
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    if (l.next < 0) return kNoName;
    return def_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(l.next)].name;
}

float Animator::normalizedTime(int layer) const {
    if (layer < 0 || layer >= layerCount()) return 0.0f;
    const Layer& l = layers_[static_cast<std::size_t>(layer)];
    const StateDef& s =
        def_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(l.state)];
    // Not wrapped for loops: 3 s into a looping state of 2 s gives 1.5, meaning halfway through
    // the second pass.
    return static_cast<float>(l.time / def_->stateLength(s));
}

bool Animator::inTransition(int layer) const {
    if (layer < 0 || layer >= layerCount()) return false;
    return layers_[static_cast<std::size_t>(layer)].next >= 0;
}

// Switches at once and drops a running transition. Only the layer's state changes here; the pose
// is written by the next update.
bool Animator::play(std::string_view state, int layer, float nt) {
    if (layer < 0 || layer >= layerCount()) return false;
    const LayerDef& ld = def_->layers[static_cast<std::size_t>(layer)];
    int s = ld.stateIndex(state);
    if (s < 0) {
        warnOnce("has no state \"" + std::string(state) + "\" to play");
        return false;
    }
    Layer& l = layers_[static_cast<std::size_t>(layer)];
    l.state = s;
    // The start is a fraction of the state's length, so 0.25 of a 2 s state starts at 0.5 s;
    // negative values count as 0.
    l.time = std::max(0.0f, nt) * def_->stateLength(ld.states[static_cast<std::size_t>(s)]);
    // Marks the start time as not yet played, so an event exactly there still fires.
    l.fresh = true;
    l.next = -1;
    return true;
}

void Animator::rebind() {
    // The lookup waits for the next update, so several calls in one frame cost a single bind.
    bindingsDirty_ = true;
}

// ---------------------------------------------------------------- bindings

void Animator::bind() {
    // Looks up the object, component and field behind each binding once, so that playing needs no
    // search by name. bound_ must already have been sized by ready().
    bindingsDirty_ = false;
    for (std::size_t i = 0; i < def_->bindings.size(); ++i) {
        const BindingDef& d = def_->bindings[i];
        Bound& b = bound_[i];
        // Clearing first means that a binding which fails below stays unresolved instead of
        // keeping its earlier target; readLive and write skip the parts that are unset.
        b = Bound{};
        GameObject* o = d.path.empty() ? &object() : transform().find(d.path);
        if (!o) {
            warnOnce("finds no child \"" + d.path + "\" to animate");
            continue;
        }
        b.object = o->ref();
        if (d.className.empty()) continue;
        Component* c = componentOfClass(*o, d.className);
        if (!c) {
            warnOnce("animates " + d.className + " on \"" + d.path + "\", which has none");
            continue;
        }
        b.component = Ref<Component>(c, c->life());
        if (!d.field.empty()) b.field = classOf(*c)->field(d.field);
    }
}

// Reads the present value in the layout that write takes: rotations as w, x, y, z, single values
// in the first element, the rest 0. An object that is gone reads as all zeros.
void Animator::readLive(int binding, float* out) {
    const BindingDef& d = def_->bindings[static_cast<std::size_t>(binding)];
    Bound& b = bound_[static_cast<std::size_t>(binding)];
    out[0] = out[1] = out[2] = out[3] = 0;
    GameObject* o = b.object.get();
    if (!o) return;
    Transform& t = o->transform();
    switch (d.kind) {
    case BindingKind::Position: {
        Vec3 p = t.localPosition();
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
        break;
    }
    case BindingKind::Rotation: {
        Quat q = t.localRotation();
        out[0] = q.w, out[1] = q.x, out[2] = q.y, out[3] = q.z;
        break;
    }
    case BindingKind::Scale: {
        Vec3 s = t.localScale();
        out[0] = s.x, out[1] = s.y, out[2] = s.z;
        break;
    }
    case BindingKind::Active:
        out[0] = o->activeSelf() ? 1.0f : 0.0f;
        break;
    case BindingKind::Number:
        if (Component* c = b.component.get(); c && b.field && b.field->getNumber)
            out[0] = static_cast<float>(b.field->getNumber(*c));
        break;
    case BindingKind::Bool:
        if (Component* c = b.component.get(); c && b.field) {
            // The field is read through its JSON writer, and a result that is not a boolean counts
            // as false.
            Json v = b.field->write(*c, QuietSaveContext{});
            out[0] = v.is_boolean() && v.get<bool>() ? 1.0f : 0.0f;
        }
        break;
    case BindingKind::Enabled:
        if (Component* c = b.component.get()) out[0] = c->enabled() ? 1.0f : 0.0f;
        break;
    }
}

void Animator::write(int binding, const float* v) {
    const BindingDef& d = def_->bindings[static_cast<std::size_t>(binding)];
    Bound& b = bound_[static_cast<std::size_t>(binding)];
    GameObject* o = b.object.get();
    if (!o) return;
    switch (d.kind) {
    case BindingKind::Position:
        o->transform().setLocalPosition({v[0], v[1], v[2]});
        break;
    case BindingKind::Rotation:
        o->transform().setLocalRotation(Quat(v[0], v[1], v[2], v[3]));
        break;
    case BindingKind::Scale:
        o->transform().setLocalScale({v[0], v[1], v[2]});
        break;
    case BindingKind::Active:
        // Curves deliver floats, so 0.5 and above means on. The setter is called only when the
        // state differs, since a pose is written every frame.
        if (o->activeSelf() != (v[0] >= 0.5f)) o->setActive(v[0] >= 0.5f);
        break;
    case BindingKind::Number:
        if (Component* c = b.component.get(); c && b.field && b.field->setNumber)
            b.field->setNumber(*c, v[0]);
        break;
    case BindingKind::Bool:
        if (Component* c = b.component.get(); c && b.field) {
            QuietLoadContext ctx;
            // Goes through the registry's reader with a JSON boolean, the counterpart of the read
            // in readLive.
            b.field->read(*c, Json(v[0] >= 0.5f), ctx);
        }
        break;
    case BindingKind::Enabled:
        if (Component* c = b.component.get(); c && c->enabled() != (v[0] >= 0.5f))
            c->setEnabled(v[0] >= 0.5f);
        break;
    }
}

// ---------------------------------------------------------------- playing

float Animator::stateTimeInClip(const StateDef& s, double time) const {
    float len = def_->clips[static_cast<std::size_t>(s.clip)].length;
    // An empty clip has only time 0, and fmod by zero would give NaN. Otherwise 2.5 s in a 1 s
    // clip becomes 0.5 when looping and is held at 1 when not.
    if (len <= 0) return 0.0f;
    if (s.loop) return static_cast<float>(std::fmod(time, static_cast<double>(len)));
    return static_cast<float>(std::min(time, static_cast<double>(len)));
}

namespace {

// A curve's value in pose form: rotations as a quaternion (w, x, y, z), so blends can slerp.
void samplePose(const CurveDef& c, BindingKind kind, float t, float* out) {
    c.sample(t, out);
    if (kind == BindingKind::Rotation) {
        // Curves hold rotations as Euler angles, which need converting before slerp or write can
        // use them.
        Quat q = eulerToQuat({out[0], out[1], out[2]});
        out[0] = q.w, out[1] = q.x, out[2] = q.y, out[3] = q.z;
    }
}

} // namespace

void Animator::applyPose(const Layer& l, const LayerDef& ld) {
    const StateDef& s = ld.states[static_cast<std::size_t>(l.state)];
    const ClipDef* a = s.clip >= 0 ? &def_->clips[static_cast<std::size_t>(s.clip)] : nullptr;
    float v[4];
    // Outside a transition only the curves of the current clip are written; what it does not
    // animate keeps its value.
    if (l.next < 0) {
        if (!a) return;
        float t = stateTimeInClip(s, l.time);
        for (const CurveDef& c : a->curves) {
            samplePose(c, def_->bindings[static_cast<std::size_t>(c.binding)].kind, t, v);
            write(c.binding, v);
        }
        return;
    }
    const StateDef& n = ld.states[static_cast<std::size_t>(l.next)];
    const ClipDef* b = n.clip >= 0 ? &def_->clips[static_cast<std::size_t>(n.clip)] : nullptr;
    float ta = a ? stateTimeInClip(s, l.time) : 0.0f;
    float tb = b ? stateTimeInClip(n, l.nextTime) : 0.0f;
    // Weight of the next state, from 0 at the start of the blend to 1 at its end.
    float w = l.duration > 0 ? static_cast<float>(std::clamp(l.elapsed / l.duration, 0.0, 1.0)) : 1.0f;
    for (std::size_t i = 0; i < def_->bindings.size(); ++i) {
        int ca = a ? a->curveOfBinding[i] : -1;
        int cb = b ? b->curveOfBinding[i] : -1;
        if (ca < 0 && cb < 0) continue;
        BindingKind kind = def_->bindings[i].kind;
        float va[4], vb[4];
        // When only one of the clips animates a binding, the value saved at the start of the
        // transition stands in for the other. The property so fades from or to that value instead
        // of jumping.
        const float* snap = &snapshot_[i * 4];
        if (ca >= 0)
            samplePose(a->curves[static_cast<std::size_t>(ca)], kind, ta, va);
        else
            std::copy(snap, snap + 4, va);
        if (cb >= 0)
            samplePose(b->curves[static_cast<std::size_t>(cb)], kind, tb, vb);
        else
            std::copy(snap, snap + 4, vb);
        if (kind == BindingKind::Rotation) {
            // Slerp keeps the quaternion at unit length, which a blend of its four components
            // would not.
            Quat q = slerp(Quat(va[0], va[1], va[2], va[3]), Quat(vb[0], vb[1], vb[2], vb[3]), w);
            v[0] = q.w, v[1] = q.x, v[2] = q.y, v[3] = q.z;
        } else if (def_->bindings[i].discrete()) {
            // On and off values have no middle, so they switch from the old to the new side at
            // half the blend.
            std::copy(w >= 0.5f ? vb : va, (w >= 0.5f ? vb : va) + 4, v);
        } else {
            // From 2 to 6 at weight 0.25 this gives 3.
            for (int k = 0; k < 4; ++k) v[k] = va[k] + (vb[k] - va[k]) * w;
        }
        write(static_cast<int>(i), v);
    }
}

// All conditions must hold, and an empty list holds. Nothing is changed here, so a trigger tested
// by a transition that is not taken stays set.
bool Animator::conditionsHold(const TransitionDef& t) const {
    for (const ConditionDef& c : t.conditions) {
        float v = floats_[static_cast<std::size_t>(c.param)];
        bool ok = false;
        switch (c.mode) {
        case ConditionMode::If:
            ok = v != 0;
            break;
        case ConditionMode::IfNot:
            ok = v == 0;
            break;
        case ConditionMode::Greater:
            ok = v > c.threshold;
            break;
        case ConditionMode::Less:
            ok = v < c.threshold;
            break;
        case ConditionMode::Equals:
            ok = v == c.threshold;
            break;
        case ConditionMode::NotEquals:
            ok = v != c.threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// Returns true if the layer is already in the new state, so the caller has a new pose to show, and
// false if a blend has begun. The blend starts at weight 0 and needs no extra pose.
bool Animator::startTransition(Layer& l, const LayerDef& ld, const TransitionDef& t) {
    // Starting the transition uses up its triggers. Parameters are shared, so layers handled later
    // in the same update already see them as 0.
    for (const ConditionDef& c : t.conditions)
        if (def_->parameters[static_cast<std::size_t>(c.param)].type == ParamType::Trigger)
            floats_[static_cast<std::size_t>(c.param)] = 0;
    const StateDef& to = ld.states[static_cast<std::size_t>(t.to)];
    // The offset is a fraction of the target state: 0.25 of a 2 s state starts at 0.5 s.
    double start = static_cast<double>(t.offset) * def_->stateLength(to);
    if (t.duration <= 0) {
        l.state = t.to;
        l.time = start;
        l.fresh = true;
        l.next = -1;
        return true;
    }
    // The blend starts from the pose as it is now, for whatever either clip animates.
    const StateDef& from = ld.states[static_cast<std::size_t>(l.state)];
    const ClipDef* a = from.clip >= 0 ? &def_->clips[static_cast<std::size_t>(from.clip)] : nullptr;
    const ClipDef* b = to.clip >= 0 ? &def_->clips[static_cast<std::size_t>(to.clip)] : nullptr;
    // Must happen before the layer advances again, because applyPose takes these values for the
    // side that has no curve.
    for (std::size_t i = 0; i < def_->bindings.size(); ++i)
        if ((a && a->curveOfBinding[i] >= 0) || (b && b->curveOfBinding[i] >= 0))
            readLive(static_cast<int>(i), &snapshot_[i * 4]);
    l.next = t.to;
    l.nextTime = start;
    l.nextFresh = true;
    l.elapsed = 0;
    l.duration = t.duration;
    return false;
}

// Appends the events passed between t0 and t1 to due_ without firing them. The pointers lead into
// the controller's clips, so the controller must outlive the list. Time running backwards yields
// nothing.
void Animator::collectEvents(const StateDef& s, double t0, double t1, bool fresh) {
    if (s.clip < 0) return;
    const ClipDef& c = def_->clips[static_cast<std::size_t>(s.clip)];
    if (c.events.empty() || t1 < t0) return;
    // Half-open intervals, shifted a hair so that sums of frame times land on their keys.
    auto due = [&](double te) {
        // The start counts only for a fresh state. With frames from 0 to 0.1 and 0.1 to 0.2, an
        // event at 0 fires in the first because the state is fresh, and one at 0.1 fires in the
        // first but not again in the second.
        return (fresh ? te + kTimeEpsilon >= t0 : te > t0 + kTimeEpsilon) && te <= t1 + kTimeEpsilon;
    };
    double len = c.length;
    if (!s.loop || len <= 0) {
        for (const ClipEvent& e : c.events)
            if (due(e.time)) due_.push_back(&e);
        return;
    }
    // Every pass that the frame touches; a frame longer than many passes fires the last few only.
    auto k0 = static_cast<long long>(std::floor(t0 / len));
    auto k1 = static_cast<long long>(std::floor(t1 / len));
    // Bounds the work to nine passes, k1 - 8 to k1, however long the frame was.
    k0 = std::max(k0, k1 - 8);
    // In pass k an event lies at k * len + e.time. With a length of 2 and a frame from 1.9 to 2.1,
    // passes 0 and 1 are tried, and an event at 0 is due in pass 1 at 2.0.
    for (long long k = k0; k <= k1; ++k)
        for (const ClipEvent& e : c.events)
            if (due(static_cast<double>(k) * len + e.time)) due_.push_back(&e);
}

// Adds one state's share of movement and turn to the sums. The caller has already scaled
// stateSeconds by speed and blend weight, so two blending states simply add up.
void Animator::addMotion(const StateDef& s, float stateSeconds, Vec3& motion, float& turn) const {
    if (!s.hasRootMotion) return;
    const RootMotionDef& r = s.rootMotion;
    Vec3 v = r.velocity;
    // A parameter can drive the speed: a value of 2 with a scale of 1.5 adds 3 units per second
    // forward.
    if (r.forwardParam >= 0)
        v += kForward * (floats_[static_cast<std::size_t>(r.forwardParam)] * r.forwardScale);
    float rate = r.turnRate;
    if (r.turnParam >= 0) rate += floats_[static_cast<std::size_t>(r.turnParam)] * r.turnScale;
    motion += v * stateSeconds;
    turn += rate * stateSeconds;
}

void Animator::update(double dt) {
    if (!ready()) return;
    // A callback may set another controller and then touch a parameter, which makes ready()
    // replace keep_. This copy keeps the collected event pointers valid to the end of the call.
    std::shared_ptr<AnimatorController> hold = keep_;
    // After ready(), which sizes bound_ and asks for a new bind when the controller has changed.
    if (bindingsDirty_) bind();
    double advance = dt * speed();
    due_.clear();
    Vec3 motion{0};
    float turn = 0;
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        Layer& l = layers_[li];
        const LayerDef& ld = def_->layers[li];
        const StateDef& s = ld.states[static_cast<std::size_t>(l.state)];
        double t0 = l.time;
        // State time keeps growing over loops; events and exit times rely on that, and only
        // stateTimeInClip wraps it.
        l.time += advance * s.speed;
        collectEvents(s, t0, l.time, l.fresh);
        l.fresh = false;
        float w = 0;
        if (l.next >= 0) {
            const StateDef& n = ld.states[static_cast<std::size_t>(l.next)];
            double n0 = l.nextTime;
            l.nextTime += advance * n.speed;
            collectEvents(n, n0, l.nextTime, l.nextFresh);
            l.nextFresh = false;
            l.elapsed += advance;
            // The duration is above 0 here, because startTransition sets next only for a timed
            // transition.
            w = static_cast<float>(std::min(1.0, l.elapsed / l.duration));
            // Only the first layer moves the object. The two states share the frame by w and 1 -
            // w, so a quarter into the blend the new state gives 25 percent and the old one 75.
            if (li == 0) addMotion(n, static_cast<float>(advance * n.speed) * w, motion, turn);
        }
        if (li == 0) addMotion(s, static_cast<float>(advance * s.speed) * (1.0f - w), motion, turn);
        if (l.next >= 0 && l.elapsed + kTimeEpsilon >= l.duration) {
            l.state = l.next;
            // The new state keeps the time it reached during the blend, so its clip runs on
            // without a jump.
            l.time = l.nextTime;
            l.fresh = l.nextFresh;
            l.next = -1;
        }
        // The pose the frame reached, then (after a switch at once) the pose of the new state, so
        // that a clip's last frame is shown when an exit time ends it.
        applyPose(l, ld);
        // Transitions are looked for only while no blend is running, so a blend is not interrupted
        // by another one.
        if (l.next < 0) {
            // Starts the first transition in list order that may be taken and tells whether there
            // was one. Order in the list is therefore priority.
            auto tryList = [&](const std::vector<int>& list) {
                for (int ti : list) {
                    const TransitionDef& t = ld.transitions[static_cast<std::size_t>(ti)];
                    // Without this, a transition from any state whose conditions stay true would
                    // restart its own target again and again.
                    if (t.from < 0 && t.to == l.state && !t.canTransitionToSelf) continue;
                    // Exit time is a fraction of the state and is compared with unwrapped time:
                    // 0.9 in a 2 s state opens at 1.8 s and stays open in later loops.
                    if (t.hasExitTime &&
                        l.time / def_->stateLength(ld.states[static_cast<std::size_t>(l.state)]) +
                                kTimeEpsilon <
                            t.exitTime)
                        continue;
                    if (!conditionsHold(t)) continue;
                    if (startTransition(l, ld, t)) applyPose(l, ld);
                    return true;
                }
                return false;
            };
            // Transitions from any state go first; the state's own are tried only if none of those
            // started.
            if (!tryList(ld.anyStateTransitions))
                tryList(ld.states[static_cast<std::size_t>(l.state)].transitions);
        }
    }

    // Delivered even when the sums are zero, as long as the controller has root motion and time
    // has passed.
    if (def_->hasRootMotion && dt > 0) deliverRootMotion(motion, turn, dt);

    if (due_.empty()) return;
    // The list is moved to a local, so the walk does not depend on a member that update clears.
    std::vector<const ClipEvent*> due;
    due.swap(due_);
    for (const ClipEvent* e : due) {
        // An earlier event may have destroyed this animator, and the rest are then dropped.
        if (!alive()) break;
        fire(*e);
    }
}

void Animator::deliverRootMotion(Vec3 localMotion, float turnDegrees, double dt) {
    Transform& t = transform();
    RootMotion rm;
    // Root motion is collected in the object's own axes and turned into world space here.
    rm.displacement = t.rotation() * localMotion;
    Vec3 up = normalizeOrZero(t.up());
    // The turn is about the object's own up axis, with the world's as fallback when that axis has
    // no length.
    rm.rotation = angleAxis(turnDegrees, up == Vec3(0) ? kUp : up);
    rm.dt = dt;
    bool taken = false;
    GameObject& o = object();
    // By index with the size read each time, since a callback may add components and invalidate
    // iterators.
    for (std::size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (!c->isBehaviour() || !c->isActiveAndEnabled()) continue;
        auto* b = static_cast<Behaviour*>(c);
        scene().invoke(b, "root motion", [&] {
            // One behaviour returning true claims the motion, but the others are still told about
            // it.
            if (b->onRootMotion(rm)) taken = true;
        });
    }
    // The animator moves the object itself only if nobody claimed the motion. It may also have
    // been destroyed by a callback, so alive() is asked again.
    if (!taken && applyRootMotion && alive())
        t.setPositionAndRotation(t.position() + rm.displacement, rm.rotation * t.rotation());
}

void Animator::fire(const ClipEvent& e) {
    // A tag takes precedence over a path; with neither, the event goes to the animator's own
    // object.
    GameObject* target = !e.tag.empty()   ? object().scene().findWithTag(e.tag)
                         : e.path.empty() ? &object()
                                          : transform().find(e.path);
    if (!target) {
        warnOnce("event " + e.operation +
                 (e.tag.empty() ? ": finds no child \"" + e.path + "\"" : ": finds nothing tagged \"" + e.tag + "\""));
        return;
    }
    // Without a class name, every live component that has the operation is called. With one, a
    // component of that class lacking the operation is passed over and the search goes on.
    bool any = false;
    for (std::size_t i = 0; i < target->components().size(); ++i) {
        Component* c = target->components()[i].get();
        const ClassInfo* info = c->alive() ? classOf(*c) : nullptr;
        if (!info || (!e.className.empty() && !info->isA(e.className))) continue;
        const OperationInfo* op = info->operation(e.operation);
        if (!op) continue;
        any = true;
        target->scene().invoke(c, e.operation.c_str(), [&] { op->call(*c); });
        // With a class named, the first of that class only, as a bound call does.
        if (!e.className.empty()) break;
    }
    // Reached with nothing called, which would otherwise go unnoticed, as a missing operation is
    // no error in the loop.
    if (!any)
        warnOnce("event " + e.operation + ": nothing on " + target->path() + " has that operation" +
                 (e.className.empty() ? "" : " (wanted a " + e.className + ")"));
}

GORVO_REGISTER(Animator) {
    // Only these three settings are registered as fields; states, times and parameter values are
    // not.
    c.field("controller", &Animator::controller);
    c.field("speed", Animator::speedMember());
    c.field("applyRootMotion", &Animator::applyRootMotion);
}

namespace {
// Registered during static initialisation; the loader reports a failure through the error string.
[[maybe_unused]] const bool assetRegistered = registerAssetType<AnimatorController>(
    [](const std::string& name, std::string& error) { return loadAnimatorController(name, error); });
} // namespace

} // namespace gorvo
