/*
 * Turns pointer events on UI elements into named button presses and axis values. The button
 * reports the first finger down and the last one up; the stick scales its drag to a deflection,
 * which publish() stores, sends to both axes and shows by moving the knob.
 */
#include "engine/fpkit/touch_kit.h"

#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace gorvo {

// ---------------------------------------------------------------- VirtualButton

void VirtualButton::onPointerDown(const PointerRecord&) {
    if (fingers_++ == 0) input().pressButton(buttonName);
}

void VirtualButton::onPointerUp(const PointerRecord&) {
    // An up that arrives after onDisable() has zeroed the count is ignored, so the button isn't
    // released twice.
    if (fingers_ > 0 && --fingers_ == 0) input().releaseButton(buttonName);
}

void VirtualButton::onDisable() {
    if (fingers_ > 0) input().releaseButton(buttonName);
    fingers_ = 0;
}

// ---------------------------------------------------------------- VirtualStick

void VirtualStick::onStart() {
    // Read before the first drag moves the knob, since publish() places it relative to this point.
    if (UIRect* r = object().get<UIRect>()) rest_ = r->anchoredPosition;
    horizontal_ = input().registerAxis(horizontalAxisName);
    vertical_ = input().registerAxis(verticalAxisName);
}

void VirtualStick::publish(Vec2 v) {
    value_ = v;
    if (horizontal_) horizontal_->value = v.x;
    if (vertical_) vertical_->value = v.y;
    if (UIRect* r = object().get<UIRect>()) r->setAnchoredPosition(rest_ + v * movementRange);
}

void VirtualStick::onPointerDrag(const PointerRecord& p) {
    float range = movementRange > 0 ? movementRange : 1;
    Canvas* canvas = canvasOf(object());
    float scale = canvas ? canvas->scaleFactor() : 1;
    // Pixels to canvas units, so the stick feels the same on every screen.
    Vec2 d = (p.position - p.pressPosition) / (scale > 0 ? scale : 1.0f);
    float len = glm::length(d);
    // Shortens the drag but keeps its direction. With range 60 and scale 2, 60 pixels give 30
    // units and a deflection of 0.5; 240 pixels give 120, cut to 60, so 1.
    if (len > range) d *= range / len;
    publish(d / range);
}

void VirtualStick::onPointerUp(const PointerRecord&) {
    publish(Vec2(0));
}

GORVO_REGISTER(VirtualButton) {
    c.field("buttonName", &VirtualButton::buttonName);
}

GORVO_REGISTER(VirtualStick) {
    c.field("movementRange", &VirtualStick::movementRange)
        .field("horizontalAxisName", &VirtualStick::horizontalAxisName)
        .field("verticalAxisName", &VirtualStick::verticalAxisName);
}

} // namespace gorvo
