/*
 * Keeps the live pointer record of the latest press and turns its position into movement between
 * readings.
 */
#include "game/player/rotation_panel.h"

#include "engine/scene/registry.h"

namespace gorvo {

void Rotation_Panel::onPointerDown(const PointerRecord& p) {
    // A second finger takes over: the panel follows the latest press.
    isDragging = true;
    _pointer = &p;
    // Measuring starts at the press point, so the first reading holds no jump from an earlier
    // drag.
    _lastPos = p.position;
}

void Rotation_Panel::onPointerUp(const PointerRecord&) {
    isDragging = false;
    _rotateAngle = Vec3(0);
}

Vec3 Rotation_Panel::MY_GetAngle() {
    if (!_pointer) throwMissingReference(typeid(PointerRecord), "_pointer");
    Vec2 p = _pointer->position;
    _rotateAngle = Vec3(p.x - _lastPos.x, p.y - _lastPos.y, 0);
    // Moving the reference hands out each movement once: a press at x 100 read at 130, then 150,
    // gives 30, then 20.
    _lastPos = p;
    return _rotateAngle;
}

GORVO_REGISTER(Rotation_Panel) {
    c.field("isDragging", &Rotation_Panel::isDragging)
        .field("_rotateAngle", &Rotation_Panel::_rotateAngle)
        .field("_lastPos", &Rotation_Panel::_lastPos)
        .op("MY_GetAngle", &Rotation_Panel::MY_GetAngle);
}

} // namespace gorvo
