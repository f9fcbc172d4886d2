#pragma once
// Animation controllers and their clips, as read from their JSON files under assets/ (the format
// is written down in docs/animation_audio.md). A controller is shared, read-only data; every
// Animator keeps its own parameters, states and bindings to its objects.
#include "engine/core/math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gorvo {

enum class ParamType { Float, Bool, Trigger };

struct ParamDef {
    std::string name;
    ParamType type = ParamType::Float;
    float defaultFloat = 0;
    bool defaultBool = false;
};

// What a curve drives, relative to the animator's object ("" is the object itself, "Hinge/Knob"
// a child by path).
enum class BindingKind {
    Position, // local position, 3 numbers
    Rotation, // local rotation as Euler degrees, 3 numbers
    Scale,    // local scale, 3 numbers
    Active,   // the object's active flag
    Number,   // a registered int or float field: "Light.intensity"
    Bool,     // a registered bool field: "PlayerTeleporter.Ingage"
    Enabled   // a component's enabled flag: "Light.enabled"
};

struct BindingDef {
    std::string path;
    BindingKind kind = BindingKind::Position;
    std::string className; // Number, Bool, Enabled
    std::string field;     // Number, Bool
    int width() const { return kind <= BindingKind::Scale ? 3 : 1; }
    bool discrete() const { return kind >= BindingKind::Active && kind != BindingKind::Number; }
};

// Linear: straight between keys. Step: each key held until the next. Smooth: a cubic through the
// keys that starts and ends at rest, is flat at every turning point and never overshoots a key
// (monotone cubic Hermite), so a camera or a prop eases in, moves without a kink at a key and
// eases out.
enum class Interpolation { Linear, Step, Smooth };

struct CurveDef {
    int binding = -1;
    Interpolation interpolation = Interpolation::Linear;
    int width = 1;
    std::vector<float> times;  // ascending
    std::vector<float> values; // `width` numbers a key
    std::vector<float> tangents; // Smooth only: the slope at each key, `width` numbers a key
    // Works out the tangents of a Smooth curve (called once its keys are in).
    void prepare();
    // The value at `t` seconds into the clip; before the first key the first, after the last key
    // the last.
    void sample(float t, float* out) const;
};

// Calls a registered operation of a behaviour on the animator's object (or a child by path). With
// no class, every behaviour there that has the operation is called.
// With a tag, the object is instead the first active one with that tag when the event fires (the
// object tagged "GameManager" keeps the world's state for every clip of a scene).
struct ClipEvent {
    float time = 0;
    std::string path;
    std::string tag;
    std::string className;
    std::string operation;
};

struct ClipDef {
    std::string name;
    float length = 0;
    std::vector<CurveDef> curves;
    std::vector<ClipEvent> events;   // by time
    std::vector<int> curveOfBinding; // binding -> curve index, or -1
};

// The motion a locomotion state gives its object, per second of state time.
struct RootMotionDef {
    Vec3 velocity{0};      // local metres per second
    int forwardParam = -1; // local +z metres per second per unit of this float
    float forwardScale = 0;
    int turnParam = -1; // degrees per second about the object's up per unit of this float
    float turnScale = 0;
    float turnRate = 0; // constant degrees per second
};

struct StateDef {
    std::string name;
    int clip = -1;
    float speed = 1;
    bool loop = false;
    bool hasRootMotion = false;
    RootMotionDef rootMotion;
    std::vector<int> transitions; // outgoing, in file order
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEquals };

struct ConditionDef {
    int param = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct TransitionDef {
    int from = -1; // -1: from any state
    int to = -1;
    std::vector<ConditionDef> conditions;
    bool hasExitTime = false;
    float exitTime = 0; // normalised time of the source state
    float duration = 0; // seconds of blending
    float offset = 0;   // normalised time at which the destination starts
    bool canTransitionToSelf = false;
};

struct LayerDef {
    std::string name;
    int defaultState = 0;
    std::vector<StateDef> states;
    std::vector<TransitionDef> transitions;
    std::vector<int> anyStateTransitions;
    int stateIndex(std::string_view name) const;
};

class AnimatorController {
public:
    std::string name;
    std::vector<ParamDef> parameters;
    std::vector<BindingDef> bindings;
    std::vector<ClipDef> clips;
    std::vector<LayerDef> layers;
    bool hasRootMotion = false;

    int parameterIndex(std::string_view name) const;
    // Seconds of state time that make normalised time 1: the clip's length, or 1 s for a state
    // without a clip or with a clip of length 0 (a held pose).
    float stateLength(const StateDef& s) const;

    // Reads a controller from JSON text. `name` names it in messages; clip files that the
    // controller names are read from `assetsRoot`. Nullptr with every problem found in `error`
    // (one a line) when the data is wrong.
    static std::shared_ptr<AnimatorController> parse(std::string_view text, const std::string& name,
                                                     const std::string& assetsRoot, std::string& error);
};

// Loads assets/NAME (the loader of the "AnimatorController" asset type).
std::shared_ptr<AnimatorController> loadAnimatorController(const std::string& name, std::string& error);

} // namespace gorvo
