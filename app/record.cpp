/*
 * Writes the input it hears as script lines, each made of the current frame's time and an action.
 * frame has to come before a frame's other calls, as it sets the time they are written with.
 * Screen size, capture and the pad are compared with the last values kept and written when they
 * change.
 */
#include "app/record.h"

#include <charconv>

namespace gorvo {

// Without a precision, to_chars gives the shortest text that reads back as the same double, so a
// replay gets equal numbers.
std::string exactNumber(double v) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {
// Floats need their own overload: widened to double, 0.1f would come out as 0.10000000149011612.
std::string exactNumber(float v) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
std::string pair(Vec2 v) {
    return exactNumber(v.x) + " " + exactNumber(v.y);
}
} // namespace

void ScriptRecorder::line(const std::string& action) {
    out_ << now_ << ' ' << action << '\n';
}

void ScriptRecorder::frame(double now, double dt, int width, int height) {
    now_ = exactNumber(now);
    if (first_ || everyFrameTime_ || dt != dt_) line("dt " + exactNumber(dt));
    if (first_ || width != width_ || height != height_)
        line("screen " + std::to_string(width) + "x" + std::to_string(height));
    first_ = false;
    dt_ = dt;
    width_ = width;
    height_ = height;
}

void ScriptRecorder::key(Key k, bool down) {
    line(std::string("key ") + (down ? "down " : "up ") + keyName(k));
}

void ScriptRecorder::pointer(const PointerEvent& e) {
    const char* kind = e.kind == PointerEvent::Down ? "down " : e.kind == PointerEvent::Move ? "move " : "up ";
    line(std::string("pointer ") + kind + std::to_string(e.id) + " " + pair(e.position));
}

void ScriptRecorder::devices(Vec2 mouseMotion, bool captured, Vec2 padLeft, Vec2 padRight, bool padSouth) {
    if (captured != captured_) line(captured ? "capture on" : "capture off");
    captured_ = captured;
    // Motion is an amount for this frame, not a state, so equal motion in the next frame is
    // written again.
    if (mouseMotion != Vec2(0)) line("mouse " + pair(mouseMotion));
    if (padLeft != padLeft_) line("pad left " + pair(padLeft));
    if (padRight != padRight_) line("pad right " + pair(padRight));
    if (padSouth != padSouth_) line(padSouth ? "pad south down" : "pad south up");
    padLeft_ = padLeft;
    padRight_ = padRight;
    padSouth_ = padSouth;
}

void ScriptRecorder::focus(bool active) {
    line(active ? "focus gained" : "focus lost");
}

void ScriptRecorder::call(const std::string& path, const std::string& className, const std::string& op) {
    line("call " + path + " " + className + "." + op);
}

void ScriptRecorder::quit() {
    if (!quit_) line("quit");
    quit_ = true;
}

void ScriptRecorder::end(double now) {
    // A recorded quit already closes the script.
    if (quit_) return;
    now_ = exactNumber(now);
    line("end");
    out_.flush();
}

} // namespace gorvo
