#pragma once
// The animation state machine of an object. Its controller (assets/anim/*.json, loaded as the
// asset type "AnimatorController") lists parameters, states with their clips, and transitions;
// the Animator keeps this object's parameter values and current states, plays the clips onto
// the object and its children, fires the clips' events and hands root motion to the object's
// behaviours. The whole format is in docs/animation_audio.md.
//
// Which state counts as current during a transition: the state it leaves, until the blend has
// finished (a transition of duration 0 finishes in the frame it starts). nextStateName() names
// the state it goes to meanwhile.
#include "engine/anim/controller.h"
#include "engine/core/object.h"
#include "engine/scene/registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

GORVO_ASSET_TYPE(gorvo::AnimatorController, "AnimatorController");

namespace gorvo {

// One frame of motion that an animation state produces for its object (see
// Behaviour::onRootMotion).
struct RootMotion {
    Vec3 displacement{0};      // world metres this frame
    Quat rotation{1, 0, 0, 0}; // world rotation delta: new rotation = rotation * old rotation
    double dt = 0;             // the frame time, seconds
};

class Animator : public Component {
public:
    Animator() = default;
    // Copies carry the controller and settings; parameters and states start afresh.
    Animator(const Animator& other);
    ~Animator() override;

    // The controller; set by the scene data, or by code (the state machine restarts).
    Asset<AnimatorController> controller;
    void setController(std::shared_ptr<AnimatorController> c, std::string name = {});
    // When no behaviour takes the root motion, the animator moves the object itself only while
    // this is on.
    bool applyRootMotion = true;

    // Playback speed, a factor on every state's speed and on transition blends (1 normal, 0
    // holds still; negative values count as 0).
    float speed() const { return speed_ < 0 ? 0.0f : speed_; }
    void setSpeed(float s) { speed_ = s < 0 ? 0.0f : s; }
    // The member behind the registered field "speed" (the setter keeps it valid).
    static float Animator::*speedMember() { return &Animator::speed_; }

    // Parameters. An unknown name, or a name of another type, is reported once and ignored.
    // A trigger stays set until a transition that tests it fires (or resetTrigger).
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool getTrigger(std::string_view name) const;
    void setBool(std::string_view name, bool value);
    bool getBool(std::string_view name) const;
    void setFloat(std::string_view name, float value);
    // Moves the float towards `value`: after `dampTime` seconds of such calls it has covered 90%
    // of the way (exponential, frame-rate independent). `deltaTime` is the caller's frame time;
    // a damp time of 0 sets the value at once, a frame time of 0 changes nothing.
    void setFloat(std::string_view name, float value, float dampTime, float deltaTime);
    float getFloat(std::string_view name) const;
    bool hasParameter(std::string_view name) const;

    // The current state of a layer ("" without a controller), see the note at the top.
    const std::string& currentStateName(int layer = 0) const;
    bool isCurrentState(std::string_view name, int layer = 0) const {
        return currentStateName(layer) == name;
    }
    // Seconds of state time over the state's length: 0.5 halfway through the clip, 1 at its end;
    // it keeps growing after the end (a looping state counts its loops in the whole part).
    float normalizedTime(int layer = 0) const;
    bool inTransition(int layer = 0) const;
    // The state a running transition goes to, else "".
    const std::string& nextStateName(int layer = 0) const;
    int layerCount() const;
    // Jumps to a state at once, without a transition (false when there is no such state).
    bool play(std::string_view state, int layer = 0, float normalizedTime = 0);
    // Finds the animated children again (after children were added or replaced).
    void rebind();

    // --- Called by the animation module, once a frame while active and enabled ---
    void update(double dt);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    struct Layer {
        int state = 0;
        double time = 0;   // seconds of state time
        bool fresh = true; // entered and not yet advanced: events at time 0 are due
        int next = -1;
        double nextTime = 0;
        bool nextFresh = true;
        double elapsed = 0; // of the running transition
        float duration = 0;
    };
    struct Bound {
        Ref<GameObject> object;
        Ref<Component> component;
        const FieldInfo* field = nullptr;
    };
    bool ready();
    int param(std::string_view name, ParamType type, const char* what) const;
    void warnOnce(const std::string& what) const;
    // True when the state switched at once (a transition of duration 0).
    bool startTransition(Layer& l, const LayerDef& def, const TransitionDef& t);
    bool conditionsHold(const TransitionDef& t) const;
    void collectEvents(const StateDef& s, double t0, double t1, bool fresh);
    void applyPose(const Layer& l, const LayerDef& def);
    void addMotion(const StateDef& s, float stateSeconds, Vec3& motion, float& turn) const;
    void deliverRootMotion(Vec3 localMotion, float turnDegrees, double dt);
    void fire(const ClipEvent& e);
    void bind();
    void readLive(int binding, float* out);
    void write(int binding, const float* value);
    float stateTimeInClip(const StateDef& s, double time) const;

    const AnimatorController* def_ = nullptr; // what the runtime state below was built for
    std::shared_ptr<AnimatorController> keep_;
    std::vector<float> floats_; // per parameter: the float value, or 0/1 for bools and triggers
    std::vector<Layer> layers_;
    std::vector<Bound> bound_;
    std::vector<float> snapshot_; // 4 numbers a binding: the pose a transition starts from
    std::vector<const ClipEvent*> due_;
    bool bindingsDirty_ = true;
    float speed_ = 1;
    std::size_t moduleSlot_ = static_cast<std::size_t>(-1);
    friend class AnimationModule;
};

} // namespace gorvo
