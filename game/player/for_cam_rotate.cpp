#include "game/player/for_cam_rotate.h"

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/platform/desktop_controls.h"
#include "engine/platform/device_settings.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/core/names.h"
#include "game/player/rotation_panel.h"

namespace gorvo {

namespace {

float sliderValue(const Ref<GameObject>& sliderSens) {
    return sliderSens->require<Slider>("SliderSens").value;
}

// The desktop's look (mouse and pad) has sensitivities of its own, applied where it makes the
// drag (DesktopControls); here it turns as the slider's middle would.
constexpr float kDesktopLookSensitivity = 50;

// The drag since the last reading, in degrees: left and right turns, up and down tilts. The
// slider's sensitivity drives touch; the device's "invertLook" turns the tilt round.
void turnByDrag(Runtime& rt, Rotation_Panel& panel, float sensitivity, float tiltMin, float tiltMax, float& rotX,
                float& rotY) {
    bool desktop = panel._pointer && panel._pointer->id == DesktopControls::kLookPointerId;
    Vec3 d = panel.MY_GetAngle();
    float k = (desktop ? kDesktopLookSensitivity : sensitivity) / 100;
    auto* settings = rt.service<DeviceSettingsFile>();
    float tilt = settings && settings->values.invertLook ? -d.y : d.y;
    rotX = clampf(rotX - tilt * k, -tiltMin, tiltMax);
    rotY -= d.x * k;
}

void follow(Transform& self, Vec3 target, float moveSpeed, float deltaTime) {
    self.setPosition(glm::mix(self.position(), target, clampf(moveSpeed * deltaTime, 0, 1)));
}

} // namespace

// ---------------------------------------------------------------- ForCamRotate

void ForCamRotate::onStart() {
    rotatingPanel = refTo(scene().findObjectOfType<Rotation_Panel>());
    Pivot = refTo(scene().find(names::kFirstPersonCharacter));
    _RotatingY = -transform().eulerAngles().y;
}

void ForCamRotate::onFrame() {
    if (_mouseSensivity == 0) return;
    // Last frame's heading (or one written by a cutscene since): a drag turns the body a frame
    // after it tilts the head.
    transform().setRotation(eulerToQuat({0, -_RotatingY, 0}));
    if (rotatingPanel->isDragging) {
        turnByDrag(runtime(), *rotatingPanel, _mouseSensivity, TiltMin, TiltMax, _RotatingX, _RotatingY);
        Pivot->transform().setLocalRotation(eulerToQuat({_RotatingX, 0, 0}));
    } else {
        // Back into -360..0 while no finger drags; the body does not turn.
        _RotatingY = -transform().eulerAngles().y;
    }
    _mouseSensivity = sliderValue(SliderSens);
}

void ForCamRotate::FollowTarget(float deltaTime) {
    if (Target) follow(transform(), Target->transform().position(), MoveSpeed, deltaTime);
}

// ---------------------------------------------------------------- ForCamRotate1

void ForCamRotate1::onStart() {
    rotatingPanel = refTo(scene().findObjectOfType<Rotation_Panel>());
    Pivot = refTo(scene().find(names::kFirstPersonCharacter));
    _RotatingY = -transform().eulerAngles().y;
}

void ForCamRotate1::onFrame() {
    if (_mouseSensivity == 0) return;
    if (rotatingPanel->isDragging) {
        turnByDrag(runtime(), *rotatingPanel, _mouseSensivity, TiltMin, TiltMax, _RotatingX, _RotatingY);
        transform().setLocalRotation(eulerToQuat({_RotatingX, -_RotatingY, 0}));
    } else {
        _RotatingY = -transform().eulerAngles().y;
    }
    _mouseSensivity = sliderValue(SliderSens);
}

void ForCamRotate1::FollowTarget(float deltaTime) {
    if (Target) follow(transform(), Target->position(), MoveSpeed, deltaTime);
}

GORVO_REGISTER(ForCamRotate) {
    c.field("SliderSens", &ForCamRotate::SliderSens)
        .field("Target", &ForCamRotate::Target)
        .field("MoveSpeed", &ForCamRotate::MoveSpeed)
        .field("_mouseSensivity", &ForCamRotate::_mouseSensivity)
        .field("_RotatingX", &ForCamRotate::_RotatingX)
        .field("_RotatingY", &ForCamRotate::_RotatingY)
        .field("rotatingPanel", &ForCamRotate::rotatingPanel)
        .field("TiltMax", &ForCamRotate::TiltMax)
        .field("TiltMin", &ForCamRotate::TiltMin)
        .field("Pivot", &ForCamRotate::Pivot);
}

GORVO_REGISTER(ForCamRotate1) {
    c.field("SliderSens", &ForCamRotate1::SliderSens)
        .field("Target", &ForCamRotate1::Target)
        .field("RotationalDamp", &ForCamRotate1::RotationalDamp)
        .field("MoveSpeed", &ForCamRotate1::MoveSpeed)
        .field("_mouseSensivity", &ForCamRotate1::_mouseSensivity)
        .field("_RotatingX", &ForCamRotate1::_RotatingX)
        .field("_RotatingY", &ForCamRotate1::_RotatingY)
        .field("rotatingPanel", &ForCamRotate1::rotatingPanel)
        .field("TiltMax", &ForCamRotate1::TiltMax)
        .field("TiltMin", &ForCamRotate1::TiltMin)
        .field("Pivot", &ForCamRotate1::Pivot);
}

} // namespace gorvo
