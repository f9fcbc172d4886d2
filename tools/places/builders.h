#pragma once
// The builders every place is made with: numbers in the house's precision, the palette, scene
// objects and their components, walls with openings, slabs, sounds, and the house's coordinates.
#include "engine/core/json.h"
#include "tools/places.h"

#include <optional>
#include <string>
#include <vector>

namespace gorvo::places {

using J = OrderedJson;
constexpr double kPi = 3.14159265358979323846;

// Millimetres are enough for a house; whole numbers are written without a point.
J num(double v);
J v3(double x, double y, double z);
J rgb(double r, double g, double b, double a = 1);

// The palette of the night: everything a little darker and colder than by day.
inline const J kPlaster = rgb(0.62, 0.58, 0.52);
inline const J kPlasterCold = rgb(0.5, 0.52, 0.55);
inline const J kSiding = rgb(0.36, 0.34, 0.32);
inline const J kPlank = rgb(0.36, 0.26, 0.17);
inline const J kWoodDark = rgb(0.3, 0.2, 0.13);
inline const J kWoodLight = rgb(0.55, 0.42, 0.28);
inline const J kStone = rgb(0.46, 0.46, 0.48);
inline const J kRoof = rgb(0.2, 0.15, 0.14);
inline const J kLeaves = rgb(0.1, 0.19, 0.11);
inline const J kLeavesDark = rgb(0.07, 0.13, 0.08);
inline const J kBark = rgb(0.25, 0.18, 0.12);
inline const J kFabricRed = rgb(0.42, 0.17, 0.15);
inline const J kFabricPale = rgb(0.7, 0.68, 0.62);
inline const J kFabricBlue = rgb(0.2, 0.26, 0.38);
inline const J kMetal = rgb(0.48, 0.5, 0.54);
inline const J kRubber = rgb(0.08, 0.08, 0.08);
inline const J kCarPaint = rgb(0.36, 0.09, 0.08);
inline const J kGlass = rgb(0.1, 0.14, 0.2, 0.55);
inline const J kWater = rgb(0.04, 0.09, 0.12, 0.88);
inline const J kEarth = rgb(0.24, 0.19, 0.14);
inline const J kBulb = rgb(1, 0.9, 0.7);
inline const J kWarm = rgb(1, 0.74, 0.45);

J meshC(J size, J offset, J color, const char* primitive = "box", const char* surface = nullptr);
J boxC(J size, J center, const char* layer = nullptr);
J lightC(const char* type, J color, double intensity, double range, double angle = 0);

// One scene object, written in the house order of keys.
struct O {
    std::string tmpl, name, tag;
    bool active = true;
    std::optional<J> pos, rot, scl;
    J set = J::object();
    J overrides = J::object();
    std::vector<J> comps;
    std::vector<O> kids;

    explicit O(std::string n) : name(std::move(n)) {}
    static O of(std::string templ, std::string n) {
        O o(std::move(n));
        o.tmpl = std::move(templ);
        return o;
    }
    O& at(double x, double y, double z) {
        if (x != 0 || y != 0 || z != 0) pos = v3(x, y, z);
        return *this;
    }
    O& turn(double heading) {
        heading = std::fmod(std::fmod(heading, 360.0) + 360.0, 360.0);
        if (heading != 0) rot = v3(0, heading, 0);
        return *this;
    }
    O& euler(double pitch, double heading, double roll) {
        rot = v3(pitch, heading, roll);
        return *this;
    }
    O& scale(double x, double y, double z) {
        scl = v3(x, y, z);
        return *this;
    }
    O& tagged(std::string t) {
        tag = std::move(t);
        return *this;
    }
    O& hidden() {
        active = false;
        return *this;
    }
    O& add(J c) {
        comps.push_back(std::move(c));
        return *this;
    }
    O& child(O c) {
        kids.push_back(std::move(c));
        return *this;
    }
    // A box that is drawn and collides where it is drawn.
    O& solid(J size, J offset, const J& color, const char* layer = nullptr) {
        comps.push_back(meshC(size, offset, color));
        comps.push_back(boxC(size, offset, layer));
        return *this;
    }
    O& look(J size, J offset, const J& color, const char* primitive = "box") {
        comps.push_back(meshC(std::move(size), std::move(offset), color, primitive));
        return *this;
    }
    J json() const {
        J j;
        if (!tmpl.empty()) j["template"] = tmpl;
        j["name"] = name;
        if (!tag.empty()) j["tag"] = tag;
        if (!active) j["active"] = false;
        if (pos) j["position"] = *pos;
        if (rot) j["rotation"] = *rot;
        if (scl) j["scale"] = *scl;
        if (!set.empty()) j["set"] = set;
        if (!overrides.empty()) j["overrides"] = overrides;
        if (!comps.empty()) j["components"] = comps;
        if (!kids.empty()) {
            J k = J::array();
            for (auto& c : kids) k.push_back(c.json());
            j["children"] = std::move(k);
        }
        return j;
    }
};

// A kit piece scaled from its unit size: the usual way to use "kit/Wall", "kit/Floor", ...
O piece(const std::string& templ, const std::string& name, double x, double y, double z, double sx, double sy,
        double sz, double heading = 0);
O put(const std::string& templ, const std::string& name, double x, double y, double z, double heading = 0);

// The file of `doc` at `path`, in the house style of scene files.
PlaceFile file(const std::string& path, const J& doc);
// A template file under scenes/templates/, in the house style.
PlaceFile templateFile(const std::string& name, const O& root);

// Walls with openings.

struct Opening {
    double at; // metres from the start of the run to the opening's middle
    double width;
    double bottom; // above the run's floor
    double top;
    bool glass = false;
};
Opening door(double at, double width = 1.1, double height = 2.1);
Opening window(double at, double width = 1.2, double sill = 0.9, double top = 2.1);

struct Walls {
    O* parent;
    std::string templ;
    int count = 0;
    // A straight wall from (x0, z0) to (x1, z1) on the floor at y0, axis-aligned.
    void run(double x0, double z0, double x1, double z1, double y0, double height, double thick,
             std::vector<Opening> ops = {});
};

// A floor or ceiling slab over x in [x0, x1], z in [z0, z1], its top at `top`.
O slab(const std::string& templ, const std::string& name, double x0, double z0, double x1, double z1,
       double top, double thick, const std::string& tag = "");

// A looping sound placed in the world, heard up to `maxDistance`.
O sound(const std::string& name, const std::string& clip, double x, double y, double z, double volume,
        double maxDistance);
J fallRespawn(double minHeight);

// The house: the same coordinates in every scene that shows it (docs/world.md).

constexpr double kHx0 = -8, kHx1 = 8, kHz0 = 6, kHz1 = 18;
constexpr double kUpper = 3.2;    // floor of the upper storey
constexpr double kCeiling1 = 3.0; // underside of the ground floor's ceiling
constexpr double kCeiling2 = 5.8; // underside of the upper floor's ceiling
constexpr double kAttic = 6.0;

// The outside walls of one storey; `inside` chooses the plaster side.
void outerWalls(O& g, double y0, double height, bool ground, const std::string& templ);

// The kit, the places and the doors' swings, one file each in tools/places/.
std::vector<PlaceFile> kitFiles();
std::vector<PlaceFile> doorSwingFiles();
O house1();
O house2();
O area();
O intro();

} // namespace gorvo::places
