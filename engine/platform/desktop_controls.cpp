#include "engine/platform/desktop_controls.h"

#include "engine/core/module.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/platform/device_settings.h"
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

namespace {

// The frame's input phase, after the UI (order 100) has routed this frame's pointers, so that
// "a finger holds the stick" is already true for a press of this frame.
class DesktopControlsModule : public SceneModule {
public:
    explicit DesktopControlsModule(Scene& s) : scene_(s) {}
    void input(Input& in) override {
        if (auto* controls = scene_.runtime().service<DesktopControls>()) controls->applyInFrame(scene_, in);
    }

private:
    Scene& scene_;
};

[[maybe_unused]] const bool kRegistered =
    registerSceneModule({"desktop controls", 110, [](Scene& s) -> std::unique_ptr<SceneModule> {
                             return std::make_unique<DesktopControlsModule>(s);
                         }});

template <class I>
Component* firstOf(const Scene& scene) {
    Component* found = nullptr;
    scene.forEach([&](GameObject& o) {
        for (auto& c : o.components())
            if (c->alive() && dynamic_cast<I*>(c.get())) {
                found = c.get();
                return false;
            }
        return true;
    });
    return found;
}

bool held(const DesktopInputState& s, Key a, Key b) {
    return s.key(a) || s.key(b);
}

} // namespace

DesktopControls::DesktopControls(DesktopControlsSettings settings) : settings_(settings) {}

DesktopControls::~DesktopControls() {
    if (!runtime_) return;
    runtime_->provide<DesktopControls>(nullptr);
    runtime_->provide<CursorLock>(nullptr);
}

Vec2 DesktopControls::deadZoned(Vec2 v) const {
    float len = glm::length(v);
    float dz = std::clamp(settings_.padDeadZone, 0.0f, 0.95f);
    if (!(len > dz)) return Vec2(0);
    return v / len * std::min(1.0f, (len - dz) / (1 - dz));
}

void DesktopControls::update(Runtime& rt, const DesktopInputState& s) {
    runtime_ = &rt;
    rt.provide<DesktopControls>(this);
    rt.provide<CursorLock>(&cursorLock_);

    if (s.key(Key::Tab) && !last_.key(Key::Tab)) cursorLock_.locked = !cursorLock_.locked;
    if (s.key(Key::Escape) && !last_.key(Key::Escape)) cursorLock_.locked = false;

    Vec2 keys{static_cast<float>(held(s, Key::D, Key::Right)) -
                  static_cast<float>(held(s, Key::A, Key::Left)),
              static_cast<float>(held(s, Key::W, Key::Up)) - static_cast<float>(held(s, Key::S, Key::Down))};
    stickInput_ = keys != Vec2(0) ? glm::normalize(keys) : deadZoned(s.padLeftStick);
    jumpWanted_ = s.key(Key::Space) || s.padSouth;

    Vec2 look = deadZoned(s.padRightStick);
    float dt = std::isfinite(s.dt) ? static_cast<float>(std::clamp(s.dt, 0.0, 0.25)) : 0.0f;
    // The device's own sensitivities for the pad and the mouse (the game's slider is for touch).
    float padSens = 1, mouseSens = 1;
    if (auto* d = rt.service<DeviceSettingsFile>()) {
        padSens = d->values.padSensitivity;
        mouseSens = d->values.mouseSensitivity;
    }
    Vec2 drag = look * settings_.padLookSpeed * padSens * dt;
    if (s.cursorCaptured && std::isfinite(s.mouseMotion.x) && std::isfinite(s.mouseMotion.y))
        drag += s.mouseMotion * mouseSens;
    updateLook(rt, drag, s.cursorCaptured || look != Vec2(0));
    last_ = s;
}

// ---------------------------------------------------------------- the look pointer

void DesktopControls::releaseLook(Runtime& rt) {
    if (lookHeld_) rt.input().queuePointer({PointerEvent::Up, kLookPointerId, lookAt_});
    lookHeld_ = false;
    heldOn_ = nullptr;
}

bool DesktopControls::pressLook(Runtime& rt, Scene& scene, GameObject* panel) {
    if (!panel) return false;
    // A point of the panel that a press would reach: the centre, or else the first free spot of
    // a grid over it (buttons may lie over the panel). Nowhere while a menu covers it.
    Rect r = screenRect(*panel);
    std::vector<Vec2> spots{r.center()};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            spots.push_back({r.x + r.width * (static_cast<float>(i) + 0.5f) / 5,
                             r.y + r.height * (static_cast<float>(j) + 0.5f) / 5});
    for (Vec2 p : spots) {
        if (pointerReceiver(scene, p) != panel) continue;
        rt.input().queuePointer({PointerEvent::Down, kLookPointerId, p});
        lookHeld_ = true;
        repress_ = false;
        lookAt_ = pressedAt_ = p;
        heldOn_ = refTo(panel);
        return true;
    }
    return false;
}

void DesktopControls::updateLook(Runtime& rt, Vec2 drag, bool wanted) {
    Scene* scene = rt.scene();
    if (!scene) return;
    GameObject* panel = lookPanel_.get();
    if (!panel || !panel->activeInHierarchy()) {
        Component* c = firstOf<LookSurface>(*scene);
        panel = c ? &c->object() : nullptr;
        lookPanel_ = refTo(panel);
    }
    // A press on a panel of a scene that has gone, or on another panel, is over.
    if (lookHeld_ && heldOn_.get() != panel) releaseLook(rt);
    if (!wanted) {
        releaseLook(rt);
        repress_ = false;
        return;
    }
    if (lookHeld_ && repress_) releaseLook(rt);
    if (!lookHeld_) {
        // The press takes this frame; the motion of the first frame is not worth a second one.
        pressLook(rt, *scene, panel);
        return;
    }
    // While the panel is hidden (a menu is up) its press waits; motion meanwhile would turn the
    // view all at once when it shows again.
    if (!panel->activeInHierarchy()) return;
    if (drag != Vec2(0)) {
        lookAt_ += drag;
        rt.input().queuePointer({PointerEvent::Move, kLookPointerId, lookAt_});
    } else if (glm::distance(lookAt_, pressedAt_) > settings_.lookRecentreDistance) {
        releaseLook(rt);
        pressLook(rt, *scene, panel);
    }
}

// ---------------------------------------------------------------- the input phase

void DesktopControls::applyInFrame(Scene& scene, Input& in) {
    if (jumpWanted_ != jumpHeld_) {
        if (jumpWanted_)
            in.pressButton(kJumpButton);
        else
            in.releaseButton(kJumpButton);
        jumpHeld_ = jumpWanted_;
    }

    GameObject* panel = lookPanel_.get();
    std::set<int> onPanel;
    if (panel)
        for (const PointerRecord* p : in.pressedPointers())
            if (p->id != kLookPointerId && pointerOwner(scene, p->id) == panel) onPanel.insert(p->id);
    for (int id : othersOnPanel_)
        if (!onPanel.count(id) && lookHeld_) repress_ = true;
    othersOnPanel_ = std::move(onPanel);

    Component* c = stick_.get();
    if (!c) {
        c = firstOf<DrivenStick>(scene);
        stick_ = refTo(c);
    }
    auto* target = c ? dynamic_cast<DrivenStick*>(c) : nullptr;
    if (!target) return;
    bool finger = false;
    for (const PointerRecord* p : in.pressedPointers())
        if (pointerOwner(scene, p->id) == &c->object()) finger = true;
    if (finger) {
        // The finger's own release puts the stick back to rest.
        driven_ = Vec2(0);
        return;
    }
    Vec2 v = c->isActiveAndEnabled() ? stickInput_ : Vec2(0);
    if (v == Vec2(0) && driven_ == Vec2(0)) return;
    scene.invoke(c, "driveStick", [&] { target->driveStick(v); });
    driven_ = v;
}

} // namespace gorvo
