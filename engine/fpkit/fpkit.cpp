/*
 * Computes camera effects for a first-person body, leaving it to the caller to apply the bob
 * position and the dip offset. Setup calls record the resting pose or view that later results are
 * measured from. Head bob advances by distance on each call, while the dip and the view kick are
 * coroutines that step once a frame and do nothing until a scheduler starts them.
 */
#include "engine/fpkit/fpkit.h"

#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace gorvo::fpkit {

// ---------------------------------------------------------------- MouseLook

void MouseLook::init(const Transform& body, const Transform& camera) {
    bodyAim_ = body.localRotation();
    cameraAim_ = camera.localRotation();
}

void MouseLook::updateCursorLock(Runtime& rt) {
    if (!settings.lockCursor) return;
    CursorLock* lock = rt.service<CursorLock>();
    if (!lock) return;
    Input& in = rt.input();
    // Escape returns before the presses are read, so it wins over a press in the same frame.
    if (in.keyDown(Key::Escape)) {
        lock->locked = false;
        return;
    }
    for (const PointerEvent& e : in.pointerEvents())
        if (e.kind == PointerEvent::Down) lock->locked = true;
}

// ---------------------------------------------------------------- HeadBob

std::string HeadBob::Settings::problem() const {
    for (std::size_t i = 0; i < curve.size(); ++i) {
        // Written as a negation so that a NaN phase fails too. Equal neighbouring phases pass the
        // next test.
        if (!(curve[i].x >= 0 && curve[i].x <= 1))
            return "curve: key " + std::to_string(i) + " has a phase outside 0..1";
        if (i > 0 && curve[i].x < curve[i - 1].x)
            return "curve: key " + std::to_string(i) + " comes before the key ahead of it";
    }
    return {};
}

void HeadBob::setup(const Transform& camera, float baseInterval) {
    rest_ = camera.localPosition();
    // A zero interval would make the bob spin without end; one step-cycle unit stands in.
    interval_ = baseInterval > 0 ? baseInterval : 1;
    phase_ = 0;
}

float HeadBob::curveAt(float phase) const {
    const auto& keys = settings.curve;
    if (keys.empty() || !std::isfinite(phase)) return 0;
    // Keeps the fraction, also below zero: -0.25 becomes 0.75.
    float p = phase - std::floor(phase);
    if (p <= keys.front().x) return keys.front().y;
    if (p >= keys.back().x) return keys.back().y;
    std::size_t i = 1;
    while (i < keys.size() && keys[i].x < p) ++i;
    Vec2 a = keys[i - 1], b = keys[i];
    float span = b.x - a.x;
    // Keys that share a phase would divide by zero; the later one wins. With the default curve,
    // phase 0.0625 gives t = 0.25, which eases to about 0.15.
    float t = span > 1e-6f ? (p - a.x) / span : 1.0f;
    // Eased, so the head turns round gently at each key instead of bouncing off it.
    float eased = 0.5f - 0.5f * std::cos(t * 3.14159265f);
    return lerpf(a.y, b.y, eased);
}

Vec3 HeadBob::bobbedPosition(float speed, float dt) {
    // One sway spans two steps; the phase wraps after many sways so it keeps its precision.
    phase_ += speed * dt / (2 * interval_);
    // A NaN or infinity would otherwise stay in the sum for good.
    if (!std::isfinite(phase_)) phase_ = 0;
    phase_ = std::fmod(phase_, 1024.0f);
    float sway = curveAt(phase_);
    float dip = curveAt(phase_ * settings.verticalToHorizontalRatio);
    return rest_ + Vec3(sway * settings.horizontalRange, dip * settings.verticalRange, 0);
}

// ---------------------------------------------------------------- JumpBob

Sequence JumpBob::dip(const Time& time) {
    // Copied, so a settings change midway can't bend a running dip. A duration of 0 skips both
    // loops and their divisions. With d = 0.5, a = 0.1 and frames of 0.25 s the offsets run 0,
    // 0.05, 0.1, 0.05, 0.
    float d = settings.duration;
    float a = settings.amount;
    offset_ = 0;
    for (float t = 0; t < d; t += time.deltaTime()) {
        offset_ = a * (t / d);
        co_await nextFrame();
    }
    for (float t = 0; t < d; t += time.deltaTime()) {
        offset_ = a * (1 - t / d);
        co_await nextFrame();
    }
    offset_ = 0;
}

// ---------------------------------------------------------------- FovKick

void FovKick::setup(Camera& camera) {
    camera_ = refTo(camera);
    original_ = camera.fieldOfView;
}

namespace {
Sequence fovTowards(Ref<Camera> camera, float to, float seconds, const Time& time) {
    Camera* c = camera.get();
    if (!c) co_return;
    // Starts from the current view, so a kick begun before another has ended doesn't jump.
    float from = c->fieldOfView;
    for (float t = 0; t < seconds; t += time.deltaTime()) {
        // Looked up again after each wait, as the camera may have gone meanwhile.
        c = camera.get();
        if (!c) co_return;
        c->fieldOfView = lerpf(from, to, t / seconds);
        co_await nextFrame();
    }
    // Lands exactly on the target, which the loop stops short of; with 0 seconds this is the whole
    // change.
    if ((c = camera.get())) c->fieldOfView = to;
}
} // namespace

Sequence FovKick::kickUp(const Time& time) {
    return fovTowards(camera_, original_ + settings.increase, settings.timeToIncrease, time);
}

Sequence FovKick::kickDown(const Time& time) {
    return fovTowards(camera_, original_, settings.timeToDecrease, time);
}

} // namespace gorvo::fpkit
