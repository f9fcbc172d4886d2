// The doors' swings (assets/anim/): "Open" swings the door's "Hinge" open and leaves it there,
// "Close" swings it back, each with its sound. A door hinged on its right and one hinged on its
// left turn the same swing opposite ways, so both controllers come from one description; the
// garage's up-and-over door is the same swing about another axis, slower.
#include "tools/places/builders.h"

namespace gorvo::places {

namespace {

struct DoorSwing {
    double pitch, heading, roll; // the hinge's rotation when the door is open, Euler degrees
    double seconds;              // each way
    double closeSoundAt;         // into the closing swing: the leaf meets the frame
};

// Seen in a mirror across the door's middle: the same swing the other way round.
DoorSwing mirrored(DoorSwing s) {
    s.heading = -s.heading;
    s.roll = -s.roll;
    return s;
}

constexpr DoorSwing kHinged{0, 90, 0, 1.0, 0.85};
constexpr DoorSwing kUpAndOver{-90, 0, 0, 1.6, 1.36};

J hingeCurve(J keys) {
    J c;
    c["path"] = "Hinge";
    c["property"] = "rotation";
    c["keys"] = std::move(keys);
    return c;
}
J key(J time, J rotation) {
    return J::array({std::move(time), std::move(rotation)});
}
J playSound(J time, const char* path) {
    J e;
    e["time"] = std::move(time);
    e["op"] = "Play";
    e["class"] = "AudioSource";
    e["path"] = path;
    return e;
}
J trigger(const char* name) {
    J p;
    p["name"] = name;
    p["type"] = "trigger";
    return p;
}
J transition(const char* from, const char* to, const char* param) {
    J t;
    t["from"] = from;
    t["to"] = to;
    if (param)
        t["conditions"] = J::array({J{{"param", param}}});
    else
        t["exitTime"] = 1.0;
    return t;
}
J state(const char* name, const char* clip) {
    J s;
    s["name"] = name;
    s["clip"] = clip;
    return s;
}

J swingController(const DoorSwing& s) {
    J shut = v3(0, 0, 0), open = v3(s.pitch, s.heading, s.roll);
    J c;
    c["parameters"] = J::array({trigger("Open"), trigger("Close")});
    J clips;
    clips["Shut"]["curves"] = J::array({hingeCurve(J::array({key(0, shut)}))});
    clips["Swing"]["length"] = s.seconds;
    clips["Swing"]["curves"] = J::array({hingeCurve(J::array({key(0, shut), key(s.seconds, open)}))});
    clips["Swing"]["events"] = J::array({playSound(0, "Sounds/Open")});
    clips["Wide"]["curves"] = J::array({hingeCurve(J::array({key(0, open)}))});
    clips["SwingBack"]["length"] = s.seconds;
    clips["SwingBack"]["curves"] = J::array({hingeCurve(J::array({key(0, open), key(s.seconds, shut)}))});
    clips["SwingBack"]["events"] = J::array({playSound(s.closeSoundAt, "Sounds/Close")});
    c["clips"] = std::move(clips);
    J layer;
    layer["name"] = "Base";
    layer["default"] = "Closed";
    layer["states"] = J::array({state("Closed", "Shut"), state("Opening", "Swing"), state("Open", "Wide"),
                                state("Closing", "SwingBack")});
    layer["transitions"] =
        J::array({transition("Closed", "Opening", "Open"), transition("Opening", "Open", nullptr),
                  transition("Open", "Closing", "Close"), transition("Closing", "Closed", nullptr)});
    c["layers"] = J::array({std::move(layer)});
    return c;
}

} // namespace

std::vector<PlaceFile> doorSwingFiles() {
    return {file("anim/door_hinge_right.json", swingController(kHinged)),
            file("anim/door_hinge_left.json", swingController(mirrored(kHinged))),
            file("anim/door_up_and_over.json", swingController(kUpAndOver))};
}

} // namespace gorvo::places
