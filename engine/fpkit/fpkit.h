#pragma once
// The first-person kit: the camera helpers a first-person body uses through a few calls.
//
//  - MouseLook: initialised with the body's and the camera's transforms; its cursor-lock update
//    captures the mouse (through the CursorLock the windowed platform provides) only while its
//    own lockCursor option is on: a press anywhere captures it, Escape lets it go.
//  - HeadBob: a bob curve over the step cycle. Set up with the camera and a base interval (the
//    step-cycle distance between two footsteps), it gives the camera's bobbed local position for
//    a speed: one sideways sway every two steps, `verticalToHorizontalRatio` dips per sway.
//  - JumpBob: a timed dip (a sequence the body starts on landing): the offset grows to `amount`
//    over `duration` seconds of game time and shrinks back over as long; offset() reads it.
//  - FovKick: set up with the camera; its sequences widen the field of view by `increase`
//    degrees and narrow it back.
//
// Each module's settings are scene data: a field of such a module reads a JSON object of its
// settings ({"horizontalRange": 0.05, ...}); a setting left out keeps its default, an unknown one
// is reported. Copies of a module carry its settings only.
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/sequence.h"
#include "engine/scene/registry.h"

#include <string>
#include <type_traits>
#include <vector>

namespace gorvo {

class Camera;
class Runtime;
class Time;
class Transform;

// The mouse capture the game asks the windowed platform for (hidden cursor, relative motion).
// The platform provides one with runtime.provide<CursorLock>(...); DesktopControls does.
struct CursorLock {
    bool locked = false;
};

namespace fpkit {

class MouseLook {
public:
    struct Settings {
        bool lockCursor = false;
        template <class F>
        void visit(F&& f) {
            f("lockCursor", lockCursor);
        }
        std::string problem() const { return {}; }
    };
    Settings settings;

    MouseLook() = default;
    MouseLook(const MouseLook& o) : settings(o.settings) {}
    MouseLook& operator=(const MouseLook&) = delete;

    // Remembers where the body and the camera point now, as the look's starting aim.
    void init(const Transform& body, const Transform& camera);
    // With lockCursor on: a press captures the mouse, Escape releases it. Off: nothing.
    void updateCursorLock(Runtime& rt);

    Quat bodyAim() const { return bodyAim_; }
    Quat cameraAim() const { return cameraAim_; }

private:
    Quat bodyAim_{1, 0, 0, 0};
    Quat cameraAim_{1, 0, 0, 0};
};

class HeadBob {
public:
    struct Settings {
        float horizontalRange = 0.05f; // metres of sway to each side
        float verticalRange = 0.08f;   // metres of dip and rise
        float verticalToHorizontalRatio = 2;
        // One cycle of the bob: [phase 0..1, value -1..1] keys in order of phase, eased between.
        std::vector<Vec2> curve{{0, 0}, {0.25f, 1}, {0.5f, 0}, {0.75f, -1}, {1, 0}};
        template <class F>
        void visit(F&& f) {
            f("horizontalRange", horizontalRange);
            f("verticalRange", verticalRange);
            f("verticalToHorizontalRatio", verticalToHorizontalRatio);
            f("curve", curve);
        }
        std::string problem() const;
    };
    Settings settings;

    HeadBob() = default;
    HeadBob(const HeadBob& o) : settings(o.settings) {}
    HeadBob& operator=(const HeadBob&) = delete;

    // Takes the camera's local position as the rest position.
    void setup(const Transform& camera, float baseInterval);
    // Advances the bob by `speed` (step-cycle units a second) over `dt` seconds and returns the
    // camera's local position for it.
    Vec3 bobbedPosition(float speed, float dt);
    // The curve at a phase (whole cycles wrap).
    float curveAt(float phase) const;

private:
    Vec3 rest_{0};
    float interval_ = 1;
    float phase_ = 0;
};

class JumpBob {
public:
    struct Settings {
        float duration = 0.15f; // seconds down, and as many back up
        float amount = 0.1f;    // metres
        template <class F>
        void visit(F&& f) {
            f("duration", duration);
            f("amount", amount);
        }
        std::string problem() const { return {}; }
    };
    Settings settings;

    JumpBob() = default;
    JumpBob(const JumpBob& o) : settings(o.settings) {}
    JumpBob& operator=(const JumpBob&) = delete;

    // The dip, to be started by the behaviour that owns this module (it counts scaled time).
    Sequence dip(const Time& time);
    // How far the camera is down now, metres.
    float offset() const { return offset_; }
    // Back at rest: a dip cut short (its sequence ended with its behaviour) leaves no offset.
    void reset() { offset_ = 0; }

private:
    float offset_ = 0;
};

class FovKick {
public:
    struct Settings {
        float increase = 3; // degrees
        float timeToIncrease = 1;
        float timeToDecrease = 1;
        template <class F>
        void visit(F&& f) {
            f("increase", increase);
            f("timeToIncrease", timeToIncrease);
            f("timeToDecrease", timeToDecrease);
        }
        std::string problem() const { return {}; }
    };
    Settings settings;

    FovKick() = default;
    FovKick(const FovKick& o) : settings(o.settings) {}
    FovKick& operator=(const FovKick&) = delete;

    void setup(Camera& camera);
    // Widens the camera's view to the kicked angle, and narrows it back to the original.
    Sequence kickUp(const Time& time);
    Sequence kickDown(const Time& time);

private:
    Ref<Camera> camera_;
    float original_ = 60;
};

// Reads and writes a module's settings as a JSON object for the class registry.
template <class Module>
struct ModuleCodec {
    static FieldType type(const EnumInfo*) {
        FieldType t;
        t.kind = FieldKind::String;
        return t;
    }
    static void read(Module& m, const Json& v, LoadContext& ctx, const EnumInfo*) {
        if (!v.is_object()) {
            ctx.error("expected an object of settings {" + names(m) + "}");
            return;
        }
        for (auto& item : v.items()) {
            const std::string& key = item.key();
            const Json& value = item.value();
            bool known = false;
            m.settings.visit([&](const char* name, auto& member) {
                if (known || key != name) return;
                known = true;
                gorvo::detail::Codec<std::decay_t<decltype(member)>>::read(member, value, ctx, nullptr);
            });
            if (!known) ctx.error("unknown setting \"" + key + "\" (the settings are " + names(m) + ")");
        }
        if (std::string p = m.settings.problem(); !p.empty()) ctx.error(p);
    }
    static Json write(const Module& m, const SaveContext& ctx, const EnumInfo*) {
        Json out = Json::object();
        auto s = m.settings;
        s.visit([&](const char* name, auto& member) {
            out[name] = gorvo::detail::Codec<std::decay_t<decltype(member)>>::write(member, ctx, nullptr);
        });
        return out;
    }
    static constexpr bool isReference() { return false; }
    static void remap(Module&, const RemapFn&) {}

private:
    static std::string names(const Module& m) {
        std::string out;
        auto s = m.settings;
        s.visit([&](const char* name, auto&) {
            out += (out.empty() ? "\"" : ", \"") + std::string(name) + "\"";
        });
        return out;
    }
};

} // namespace fpkit

namespace detail {
template <>
struct Codec<fpkit::MouseLook> : fpkit::ModuleCodec<fpkit::MouseLook> {};
template <>
struct Codec<fpkit::HeadBob> : fpkit::ModuleCodec<fpkit::HeadBob> {};
template <>
struct Codec<fpkit::JumpBob> : fpkit::ModuleCodec<fpkit::JumpBob> {};
template <>
struct Codec<fpkit::FovKick> : fpkit::ModuleCodec<fpkit::FovKick> {};
} // namespace detail

} // namespace gorvo
