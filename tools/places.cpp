#include "tools/places.h"

#include "engine/scene/scene_format.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace gorvo::places {

namespace {

using J = nlohmann::ordered_json;
constexpr double kPi = 3.14159265358979323846;

// Millimetres are enough for a house; whole numbers are written without a point.
J num(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    if (r == 0) return 0;
    if (r == std::floor(r) && std::fabs(r) < 1e6) return static_cast<long long>(r);
    return r;
}
J v3(double x, double y, double z) {
    return J::array({num(x), num(y), num(z)});
}
J rgb(double r, double g, double b, double a = 1) {
    J c = J::array({num(r), num(g), num(b)});
    if (a != 1) c.push_back(num(a));
    return c;
}

// The palette of the night: everything a little darker and colder than by day.
const J kPlaster = rgb(0.62, 0.58, 0.52);
const J kPlasterCold = rgb(0.5, 0.52, 0.55);
const J kSiding = rgb(0.36, 0.34, 0.32);
const J kPlank = rgb(0.36, 0.26, 0.17);
const J kWoodDark = rgb(0.3, 0.2, 0.13);
const J kWoodLight = rgb(0.55, 0.42, 0.28);
const J kStone = rgb(0.46, 0.46, 0.48);
const J kRoof = rgb(0.2, 0.15, 0.14);
const J kLeaves = rgb(0.1, 0.19, 0.11);
const J kLeavesDark = rgb(0.07, 0.13, 0.08);
const J kBark = rgb(0.25, 0.18, 0.12);
const J kFabricRed = rgb(0.42, 0.17, 0.15);
const J kFabricPale = rgb(0.7, 0.68, 0.62);
const J kFabricBlue = rgb(0.2, 0.26, 0.38);
const J kMetal = rgb(0.48, 0.5, 0.54);
const J kRubber = rgb(0.08, 0.08, 0.08);
const J kCarPaint = rgb(0.36, 0.09, 0.08);
const J kGlass = rgb(0.1, 0.14, 0.2, 0.55);
const J kWater = rgb(0.04, 0.09, 0.12, 0.88);
const J kEarth = rgb(0.24, 0.19, 0.14);
const J kBulb = rgb(1, 0.9, 0.7);
const J kWarm = rgb(1, 0.74, 0.45);

J meshC(J size, J offset, J color, const char* primitive = "box", const char* surface = nullptr) {
    J c;
    c["type"] = "MeshRenderer";
    if (std::string(primitive) != "box") c["primitive"] = primitive;
    if (surface) c["surface"] = surface;
    c["color"] = std::move(color);
    if (offset != v3(0, 0, 0)) c["offset"] = std::move(offset);
    c["size"] = std::move(size);
    return c;
}
J boxC(J size, J center, const char* layer = nullptr) {
    J c;
    c["type"] = "BoxCollider";
    if (center != v3(0, 0, 0)) c["center"] = std::move(center);
    c["size"] = std::move(size);
    if (layer) c["layer"] = layer;
    return c;
}
J lightC(const char* type, J color, double intensity, double range, double angle = 0) {
    J c;
    c["type"] = "Light";
    c["lightType"] = type;
    c["color"] = std::move(color);
    c["intensity"] = num(intensity);
    if (range > 0) c["range"] = num(range);
    if (angle > 0) c["spotAngle"] = num(angle);
    return c;
}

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
        double sz, double heading = 0) {
    O o = O::of(templ, name);
    o.at(x, y, z).turn(heading).scale(sx, sy, sz);
    return o;
}
O put(const std::string& templ, const std::string& name, double x, double y, double z, double heading = 0) {
    O o = O::of(templ, name);
    o.at(x, y, z).turn(heading);
    return o;
}

PlaceFile file(const std::string& path, const J& doc) {
    std::string error;
    auto text = formatSceneJson(doc.dump(), error);
    if (!text) throw std::runtime_error(path + ": " + error);
    return {path, *text};
}
PlaceFile templateFile(const std::string& name, const O& root) {
    J doc;
    doc["object"] = root.json();
    return file("templates/" + name + ".json", doc);
}

// ---------------------------------------------------------------------------------------------
// The kit. Every piece's origin and size are listed in docs/world.md.

// Unit pieces: drawn and colliding as a 1 m box, sized by the instance's scale.
O unitBox(const std::string& name, const J& color, double originY, const char* layer = nullptr,
          bool collides = true) {
    O o(name);
    J size = v3(1, 1, 1), off = v3(0, originY, 0);
    o.add(meshC(size, off, color));
    if (collides) o.add(boxC(size, off, layer));
    return o;
}

// Stairs of `steps` solid steps rising along +z from the origin (the middle of the first step's
// front edge, on the floor) to the top of the last step.
O stairs(const std::string& name, int steps, double width, double height, double length, const J& color) {
    O o(name);
    double rise = height / steps, run = length / steps;
    for (int i = 0; i < steps; ++i) {
        double top = rise * (i + 1);
        o.look(v3(width, top, run), v3(0, top / 2, run * (i + 0.5)), color);
    }
    J c;
    c["type"] = "MeshCollider";
    c["center"] = v3(0, height / 2, length / 2);
    c["mesh"] = "Stairs";
    c["steps"] = steps;
    c["size"] = v3(width, height, length);
    o.add(c);
    return o;
}

O lampLight(double range, double intensity, const J& color = kWarm) {
    O l("Light");
    l.add(lightC("Point", color, intensity, range));
    return l;
}

std::vector<PlaceFile> kitFiles() {
    std::vector<PlaceFile> out;
    auto kit = [&](const O& o) { out.push_back(templateFile("kit/" + o.name, o)); };

    // Structure.
    {
        O floor = unitBox("Floor", rgb(1, 1, 1), -0.5, "Ground");
        floor.tag = "WoodFloor";
        kit(floor);
        O far = unitBox("GroundFar", rgb(0.8, 0.85, 0.8), -0.5, nullptr, false);
        far.tag = "GrassFloor";
        kit(far);
        kit(unitBox("Ceiling", kPlaster, -0.5));
        kit(unitBox("Wall", kPlaster, 0.5));
        kit(unitBox("WallOutside", kSiding, 0.5));
        kit(unitBox("WallPlank", kPlank, 0.5));
        kit(unitBox("WallStone", kStone, 0.5));
        kit(unitBox("Box", kWoodDark, 0.5));
        kit(unitBox("Roof", kRoof, 0));
        kit(unitBox("Bank", kEarth, -0.5));
        O glass = unitBox("Glass", kGlass, 0);
        kit(glass);
        O water("Water");
        water.look(v3(1, 1, 1), v3(0, 0, 0), kWater, "plane");
        kit(water);
        O rail("Railing");
        rail.look(v3(1, 0.06, 1), v3(0, 0.97, 0), kWoodDark);
        rail.look(v3(0.6, 0.94, 0.6), v3(0, 0.47, 0), kWoodDark);
        rail.add(boxC(v3(1, 1, 1), v3(0, 0.5, 0)));
        kit(rail);
    }
    // A 2 m wide, 3 m high wall piece with a doorway of 1.1 x 2.1 m in its middle; its thickness
    // is the instance's z scale.
    {
        O d("WallDoorway");
        d.solid(v3(0.45, 3, 1), v3(-0.775, 1.5, 0), kPlaster);
        d.solid(v3(0.45, 3, 1), v3(0.775, 1.5, 0), kPlaster);
        d.solid(v3(1.1, 0.9, 1), v3(0, 2.55, 0), kPlaster);
        d.look(v3(1.22, 0.08, 1.1), v3(0, 2.14, 0), kWoodDark);
        kit(d);
        O w("WallWindow");
        w.solid(v3(0.5, 3, 1), v3(-0.75, 1.5, 0), kPlaster);
        w.solid(v3(0.5, 3, 1), v3(0.75, 1.5, 0), kPlaster);
        w.solid(v3(1, 0.9, 1), v3(0, 0.45, 0), kPlaster);
        w.solid(v3(1, 0.9, 1), v3(0, 2.55, 0), kPlaster);
        w.solid(v3(1, 1.2, 0.1), v3(0, 1.5, 0), kGlass);
        w.look(v3(1.1, 0.06, 1.3), v3(0, 0.92, 0), kWoodDark);
        kit(w);
    }
    kit(stairs("Stairs", 16, 1.2, 3.2, 4.48, kWoodLight));
    kit(stairs("AtticStair", 12, 1.2, 2.8, 3.6, kWoodDark));
    {
        O folded("AtticStairFolded"); // the stair folded up in its hatch; origin at the hatch's middle
        folded.look(v3(1.2, 0.12, 3.5), v3(0, -0.08, 0), kWoodDark);
        folded.look(v3(0.06, 0.3, 0.06), v3(0.35, -0.3, 1.3), kMetal);
        kit(folded);
    }

    // Outside.
    {
        O fence("Fence"); // a board fence 1.6 m high, 1 m long before scaling along x
        fence.look(v3(1, 1.5, 0.04), v3(0, 0.85, 0), kWoodDark);
        fence.look(v3(1, 0.1, 0.08), v3(0, 1.45, 0.05), kPlank);
        fence.look(v3(1, 0.1, 0.08), v3(0, 0.35, 0.05), kPlank);
        fence.add(boxC(v3(1, 1.6, 0.12), v3(0, 0.8, 0.02)));
        kit(fence);
        O post("FencePost");
        post.solid(v3(0.14, 1.8, 0.14), v3(0, 0.9, 0), kPlank);
        kit(post);
    }
    {
        // A double gate 3.4 m wide, closed; the leaves turn on posts at x = -1.7 and 1.7.
        O gate("Gate");
        for (int side : {-1, 1}) {
            O leaf(side < 0 ? "LeafLeft" : "LeafRight");
            leaf.at(side * 1.7, 0, 0);
            double mid = -side * 0.85;
            leaf.look(v3(1.7, 0.08, 0.06), v3(mid, 1.6, 0), kMetal);
            leaf.look(v3(1.7, 0.08, 0.06), v3(mid, 0.25, 0), kMetal);
            for (int i = 0; i < 6; ++i)
                leaf.look(v3(0.04, 1.4, 0.04), v3(-side * (0.1 + i * 0.3), 0.92, 0), kMetal);
            leaf.add(boxC(v3(1.7, 1.7, 0.12), v3(mid, 0.9, 0), "Prop"));
            gate.child(leaf);
        }
        gate.look(v3(0.2, 2.0, 0.2), v3(-1.82, 1.0, 0), kStone);
        gate.look(v3(0.2, 2.0, 0.2), v3(1.82, 1.0, 0), kStone);
        kit(gate);
        O lever("LeverPost"); // the post the gate's lever is fixed to
        lever.solid(v3(0.16, 1.1, 0.16), v3(0, 0.55, 0), kWoodDark);
        lever.look(v3(0.3, 0.3, 0.12), v3(0, 1.0, 0.12), kMetal);
        kit(lever);
    }
    {
        O tree("Tree"); // trunk at the origin
        tree.look(v3(0.36, 4.6, 0.36), v3(0, 2.3, 0), kBark, "cylinder");
        tree.look(v3(3.4, 3.0, 3.4), v3(0, 4.6, 0), kLeavesDark, "sphere");
        tree.look(v3(2.6, 2.6, 2.6), v3(0.3, 6.0, -0.2), kLeaves, "sphere");
        tree.look(v3(1.6, 1.8, 1.6), v3(-0.1, 7.2, 0.1), kLeaves, "sphere");
        tree.add(boxC(v3(0.36, 4.6, 0.36), v3(0, 2.3, 0)));
        kit(tree);
        O far("TreeFar"); // beyond the fence: drawn only
        far.look(v3(0.5, 6, 0.5), v3(0, 3, 0), kBark, "cylinder");
        far.look(v3(4.5, 4.5, 4.5), v3(0, 6, 0), kLeavesDark, "sphere");
        far.look(v3(3, 3.5, 3), v3(0, 8.4, 0), kLeavesDark, "sphere");
        kit(far);
        O bush("Bush");
        bush.look(v3(1.5, 1.0, 1.4), v3(0, 0.45, 0), kLeavesDark, "sphere");
        bush.look(v3(0.9, 0.7, 0.9), v3(0.4, 0.6, 0.2), kLeaves, "sphere");
        bush.add(boxC(v3(1.2, 0.9, 1.1), v3(0, 0.45, 0)));
        kit(bush);
        O rock("Rock");
        rock.look(v3(1.3, 0.8, 1.0), v3(0, 0.2, 0), kStone, "sphere");
        rock.add(boxC(v3(1.0, 0.55, 0.8), v3(0, 0.27, 0)));
        kit(rock);
    }
    {
        // A footbridge 8 m long along z and 1.6 m wide, its deck 0.1 m above the banks; the middle
        // 4.4 m fell into the stream.
        O bridge("Bridge");
        for (int side : {-1, 1}) {
            double zc = side * 3.1;
            bridge.solid(v3(1.6, 0.1, 1.8), v3(0, 0.05, zc), kPlank);
            bridge.look(v3(0.14, 0.2, 2.1), v3(-0.7, -0.1, side * 3.0), kWoodDark);
            bridge.look(v3(0.14, 0.2, 2.1), v3(0.7, -0.1, side * 3.0), kWoodDark);
            for (int x : {-1, 1}) {
                bridge.solid(v3(0.1, 1.1, 0.1), v3(x * 0.75, 0.6, side * 3.9), kWoodDark);
                bridge.solid(v3(0.1, 1.1, 0.1), v3(x * 0.75, 0.6, side * 2.3), kWoodDark);
                bridge.solid(v3(0.06, 0.08, 1.7), v3(x * 0.75, 1.1, side * 3.1), kWoodDark);
            }
        }
        kit(bridge);
        O boards("BridgeBoards"); // the missing boards, lying across the gap
        for (int i = 0; i < 5; ++i)
            boards.look(v3(0.28, 0.05, 4.8), v3(-0.6 + i * 0.3, 0.075, 0), i % 2 ? kPlank : kWoodLight);
        boards.add(boxC(v3(1.5, 0.05, 4.8), v3(0, 0.075, 0)));
        boards.add(J{{"type", "StoryWay"}});
        kit(boards);
        O stack("BoardStack"); // boards stacked on the ground, 2.4 m long along x
        for (int i = 0; i < 5; ++i)
            stack.look(v3(2.4, 0.05, 0.28), v3(0, 0.03 + 0.05 * i, -0.5 + 0.25 * i),
                       i % 2 ? kPlank : kWoodLight);
        stack.add(boxC(v3(2.4, 0.28, 1.3), v3(0, 0.14, 0), "Prop"));
        kit(stack);
        O pile("Woodpile"); // split logs stacked along x, 2 m long, 1 m deep, 1.2 m high
        for (int row = 0; row < 4; ++row)
            for (int i = 0; i < 4 - row / 2; ++i)
                pile.look(v3(2.0, 0.26, 0.26), v3(0, 0.13 + row * 0.25, -0.39 + i * 0.26 + (row % 2) * 0.13),
                          row % 2 ? kBark : kWoodLight, "box");
        pile.add(boxC(v3(2.0, 1.0, 1.0), v3(0, 0.5, 0)));
        kit(pile);
        O crate("Crate"); // 1 m, breakable, so outside the navigation mesh
        crate.look(v3(1, 1, 1), v3(0, 0.5, 0), kWoodLight);
        for (double y : {0.05, 0.95})
            for (double z : {-0.49, 0.49}) crate.look(v3(1.02, 0.1, 0.04), v3(0, y, z), kWoodDark);
        crate.add(boxC(v3(1, 1, 1), v3(0, 0.5, 0), "Prop"));
        kit(crate);
        O rack("LogRack"); // a platform 1.4 m up, 2 m deep (x) and 6 m long (z); planks on its -x edge
        for (double x : {-0.9, 0.9})
            for (double z : {-2.8, 0.0, 2.8}) rack.solid(v3(0.14, 1.4, 0.14), v3(x, 0.7, z), kWoodDark);
        rack.solid(v3(2.0, 0.1, 6.0), v3(0, 1.45, 0), kPlank);
        rack.solid(v3(0.06, 0.6, 6.0), v3(-1.0, 1.8, 0), kWoodLight, "Prop");
        kit(rack);
        O log("Log"); // a log 3 m long along z, lying; held until the rack lets go
        log.tag = "Log";
        log.child(O("Wood").euler(90, 0, 0).look(v3(0.36, 3.0, 0.36), v3(0, 0, 0), kBark, "cylinder"));
        J cap;
        cap["type"] = "CapsuleCollider";
        cap["radius"] = 0.18;
        cap["height"] = 3;
        cap["direction"] = "Z";
        cap["layer"] = "Prop";
        log.add(cap);
        J body;
        body["type"] = "RigidBody";
        body["mass"] = 40;
        body["isKinematic"] = true;
        log.add(body);
        kit(log);
        O arch("Arch"); // a stone arch, the opening 2.4 m wide and 3 m high, the way through along z
        arch.solid(v3(0.8, 3.0, 1.0), v3(-1.6, 1.5, 0), kStone);
        arch.solid(v3(0.8, 3.0, 1.0), v3(1.6, 1.5, 0), kStone);
        arch.solid(v3(4.2, 0.8, 1.1), v3(0, 3.4, 0), kStone);
        arch.look(v3(0.7, 0.6, 1.15), v3(0, 3.35, 0), rgb(0.38, 0.38, 0.4));
        arch.look(v3(1.0, 0.25, 1.2), v3(-1.6, 0.12, 0), rgb(0.38, 0.38, 0.4));
        arch.look(v3(1.0, 0.25, 1.2), v3(1.6, 0.12, 0), rgb(0.38, 0.38, 0.4));
        kit(arch);
    }
    {
        O car("Car"); // 1.8 x 4.2 m, its nose along +z, the origin on the ground under its middle
        car.solid(v3(1.8, 0.7, 4.2), v3(0, 0.6, 0), kCarPaint);
        car.solid(v3(1.6, 0.62, 2.2), v3(0, 1.26, -0.3), kCarPaint);
        car.look(v3(1.62, 0.5, 2.1), v3(0, 1.26, -0.3), kGlass);
        car.look(v3(0.3, 0.14, 0.04), v3(-0.6, 0.72, 2.1), kBulb);
        car.look(v3(0.3, 0.14, 0.04), v3(0.6, 0.72, 2.1), kBulb);
        car.look(v3(0.3, 0.12, 0.04), v3(-0.6, 0.72, -2.1), rgb(0.6, 0.05, 0.04));
        car.look(v3(0.3, 0.12, 0.04), v3(0.6, 0.72, -2.1), rgb(0.6, 0.05, 0.04));
        for (double x : {-0.85, 0.85})
            for (double z : {-1.35, 1.35}) car.look(v3(0.24, 0.64, 0.64), v3(x, 0.32, z), kRubber, "sphere");
        kit(car);
    }

    // Furniture: the origin on the floor under the piece's middle, its front towards +z.
    {
        O bed("Bed"); // 0.95 x 2.05 m, the head at -z
        bed.solid(v3(0.95, 0.4, 2.05), v3(0, 0.2, 0), kWoodDark);
        bed.look(v3(0.88, 0.16, 1.9), v3(0, 0.48, 0.05), kFabricPale);
        bed.look(v3(0.9, 0.06, 1.2), v3(0, 0.57, 0.35), kFabricRed);
        bed.look(v3(0.6, 0.1, 0.35), v3(0, 0.6, -0.72), kFabricPale);
        bed.solid(v3(0.95, 0.95, 0.06), v3(0, 0.475, -1.0), kWoodDark);
        kit(bed);
        O table("Table"); // 1.2 x 0.8 m, top at 0.75 m
        table.solid(v3(1.2, 0.05, 0.8), v3(0, 0.725, 0), kWoodLight);
        for (double x : {-0.54, 0.54})
            for (double z : {-0.34, 0.34}) table.solid(v3(0.06, 0.7, 0.06), v3(x, 0.35, z), kWoodDark);
        kit(table);
        O chair("Chair"); // 0.45 m, its back at -z
        chair.solid(v3(0.45, 0.05, 0.45), v3(0, 0.45, 0), kWoodLight);
        chair.solid(v3(0.45, 0.5, 0.05), v3(0, 0.72, -0.2), kWoodDark);
        for (double x : {-0.19, 0.19})
            for (double z : {-0.19, 0.19}) chair.solid(v3(0.04, 0.43, 0.04), v3(x, 0.215, z), kWoodDark);
        kit(chair);
        O shelf("Shelf"); // 1.0 wide, 0.35 deep, 1.9 high
        shelf.add(boxC(v3(1.0, 1.9, 0.35), v3(0, 0.95, 0)));
        shelf.look(v3(1.0, 1.9, 0.03), v3(0, 0.95, -0.16), kWoodDark);
        shelf.look(v3(0.03, 1.9, 0.35), v3(-0.485, 0.95, 0), kWoodDark);
        shelf.look(v3(0.03, 1.9, 0.35), v3(0.485, 0.95, 0), kWoodDark);
        for (int i = 0; i < 5; ++i) shelf.look(v3(0.94, 0.03, 0.33), v3(0, 0.05 + i * 0.45, 0), kWoodDark);
        J books[] = {kFabricRed, kFabricBlue, rgb(0.3, 0.32, 0.2), kFabricPale};
        for (int i = 0; i < 4; ++i)
            shelf.look(v3(0.5 + 0.1 * (i % 2), 0.3, 0.24), v3(-0.15 + 0.1 * (i % 3), 0.22 + i * 0.45, 0),
                       books[i]);
        kit(shelf);
        O drawers("Drawers"); // a chest of drawers, 0.9 wide, 0.45 deep, 0.9 high
        drawers.solid(v3(0.9, 0.9, 0.45), v3(0, 0.45, 0), kWoodDark);
        for (int i = 0; i < 3; ++i) {
            drawers.look(v3(0.82, 0.24, 0.02), v3(0, 0.16 + i * 0.27, 0.23), kWoodLight);
            drawers.look(v3(0.1, 0.03, 0.03), v3(0, 0.18 + i * 0.27, 0.25), kMetal);
        }
        kit(drawers);
        // A wardrobe's shell, 1.2 wide, 0.9 deep, 2.2 high, open at the front (+z) for its doors,
        // hinged at x = -0.58 and 0.58; the player fits inside. "Back" can be taken away.
        O drobe("Wardrobe");
        drobe.solid(v3(0.04, 2.2, 0.9), v3(-0.58, 1.1, 0), kWoodDark);
        drobe.solid(v3(0.04, 2.2, 0.9), v3(0.58, 1.1, 0), kWoodDark);
        drobe.solid(v3(1.2, 0.06, 0.9), v3(0, 2.17, 0), kWoodDark);
        drobe.solid(v3(1.2, 0.06, 0.9), v3(0, 0.03, 0), kWoodDark);
        drobe.look(v3(1.28, 0.1, 0.96), v3(0, 2.25, 0), kWoodDark);
        drobe.look(v3(1.1, 0.03, 0.03), v3(0, 1.9, -0.1), kMetal);
        O back("Back");
        back.solid(v3(1.16, 2.1, 0.04), v3(0, 1.11, -0.43), kWoodDark);
        drobe.child(back);
        kit(drobe);
        O desk("Desk"); // 1.4 x 0.7 m, top at 0.76 m, drawers on its right
        desk.solid(v3(1.4, 0.05, 0.7), v3(0, 0.735, 0), kWoodDark);
        desk.solid(v3(0.45, 0.71, 0.66), v3(0.45, 0.355, 0), kWoodDark);
        desk.look(v3(0.41, 0.2, 0.02), v3(0.45, 0.55, 0.34), kWoodLight);
        desk.look(v3(0.41, 0.2, 0.02), v3(0.45, 0.3, 0.34), kWoodLight);
        desk.solid(v3(0.05, 0.71, 0.66), v3(-0.66, 0.355, 0), kWoodDark);
        kit(desk);
        O pantry("PantryShelf"); // shelves of jars, 1.3 wide, 0.45 deep, 2.0 high
        pantry.add(boxC(v3(1.3, 2.0, 0.45), v3(0, 1.0, 0)));
        pantry.look(v3(1.3, 2.0, 0.03), v3(0, 1.0, -0.21), kWoodLight);
        for (int i = 0; i < 4; ++i) {
            pantry.look(v3(1.3, 0.03, 0.45), v3(0, 0.2 + i * 0.55, 0), kWoodLight);
            for (int k = 0; k < 4; ++k)
                pantry.look(v3(0.14, 0.22, 0.14), v3(-0.45 + k * 0.3, 0.33 + i * 0.55, 0.02),
                            k % 2 ? rgb(0.5, 0.3, 0.15) : rgb(0.55, 0.5, 0.3), "cylinder");
        }
        kit(pantry);
        O closet("Closet"); // a tall closed cupboard, 1.2 wide, 0.66 deep, 2.2 high
        closet.solid(v3(1.2, 2.2, 0.66), v3(0, 1.1, 0), kWoodDark);
        closet.look(v3(0.02, 2.0, 0.02), v3(0, 1.1, 0.335), rgb(0.12, 0.08, 0.05));
        closet.look(v3(0.03, 0.14, 0.03), v3(-0.07, 1.1, 0.35), kMetal);
        closet.look(v3(0.03, 0.14, 0.03), v3(0.07, 1.1, 0.35), kMetal);
        kit(closet);
        O sofa("Sofa"); // 2.0 x 0.9 m, its back at -z
        sofa.solid(v3(2.0, 0.42, 0.9), v3(0, 0.21, 0), kFabricRed);
        sofa.solid(v3(2.0, 0.5, 0.2), v3(0, 0.67, -0.35), kFabricRed);
        sofa.solid(v3(0.2, 0.25, 0.9), v3(-0.9, 0.545, 0), kFabricRed);
        sofa.solid(v3(0.2, 0.25, 0.9), v3(0.9, 0.545, 0), kFabricRed);
        kit(sofa);
        O bath("Bath"); // 0.75 x 1.7 m along z
        bath.solid(v3(0.75, 0.6, 1.7), v3(0, 0.3, 0), kFabricPale);
        bath.look(v3(0.6, 0.02, 1.5), v3(0, 0.5, 0), kWater);
        kit(bath);
        O basin("Basin"); // a basin on its pedestal, 0.6 wide; the tap at +0.85 m
        basin.solid(v3(0.2, 0.75, 0.2), v3(0, 0.375, -0.1), kFabricPale);
        basin.solid(v3(0.6, 0.15, 0.45), v3(0, 0.8, 0), kFabricPale);
        basin.look(v3(0.04, 0.12, 0.04), v3(0, 0.92, -0.18), kMetal);
        kit(basin);
        O counter("Counter"); // kitchen cupboards, 1 m wide, 0.6 deep, 0.9 high
        counter.solid(v3(1.0, 0.86, 0.6), v3(0, 0.43, 0), kWoodLight);
        counter.look(v3(1.02, 0.04, 0.62), v3(0, 0.88, 0), kStone);
        counter.look(v3(0.02, 0.7, 0.02), v3(0, 0.45, 0.305), kWoodDark);
        kit(counter);
        O sink("Sink"); // kitchen cupboard with a sink; the tap at +0.95 m
        sink.solid(v3(1.0, 0.86, 0.6), v3(0, 0.43, 0), kWoodLight);
        sink.look(v3(1.02, 0.04, 0.62), v3(0, 0.88, 0), kMetal);
        sink.look(v3(0.6, 0.02, 0.4), v3(0, 0.9, 0.02), rgb(0.15, 0.15, 0.17));
        sink.look(v3(0.04, 0.25, 0.04), v3(0, 1.0, -0.22), kMetal);
        kit(sink);
        O cabinet("Cabinet"); // a small wall cabinet, 0.6 x 0.3 x 0.7; the origin at its bottom
        cabinet.solid(v3(0.6, 0.7, 0.3), v3(0, 0.35, 0), kFabricPale);
        cabinet.look(v3(0.56, 0.66, 0.02), v3(0, 0.35, 0.15), rgb(0.4, 0.45, 0.5));
        kit(cabinet);
        O toy("ToyBox");
        toy.solid(v3(0.7, 0.45, 0.45), v3(0, 0.225, 0), rgb(0.55, 0.25, 0.15));
        toy.look(v3(0.2, 0.2, 0.2), v3(0.1, 0.55, 0), rgb(0.7, 0.6, 0.2), "sphere");
        kit(toy);
        O clock("Clock"); // a tall case clock, 0.5 wide, 0.35 deep, 2.0 high
        clock.solid(v3(0.5, 2.0, 0.35), v3(0, 1.0, 0), kWoodDark);
        clock.look(v3(0.36, 0.36, 0.02), v3(0, 1.65, 0.18), kFabricPale, "cylinder");
        clock.look(v3(0.06, 0.5, 0.02), v3(0, 0.9, 0.18), rgb(0.6, 0.5, 0.2));
        kit(clock);
    }

    // Lamps: a fitting and its warm light.
    {
        O ceiling("CeilingLamp"); // the origin where it hangs from the ceiling
        ceiling.look(v3(0.02, 0.5, 0.02), v3(0, -0.25, 0), kRubber);
        ceiling.look(v3(0.45, 0.22, 0.45), v3(0, -0.58, 0), rgb(0.55, 0.45, 0.3), "cylinder");
        ceiling.look(v3(0.14, 0.14, 0.14), v3(0, -0.72, 0), kBulb, "sphere");
        O l = lampLight(8, 1.3);
        l.at(0, -0.8, 0);
        ceiling.child(l);
        kit(ceiling);
        O tableLamp("TableLamp"); // stands on a table top
        tableLamp.look(v3(0.16, 0.03, 0.16), v3(0, 0.015, 0), kMetal, "cylinder");
        tableLamp.look(v3(0.03, 0.3, 0.03), v3(0, 0.17, 0), kMetal);
        tableLamp.look(v3(0.3, 0.2, 0.3), v3(0, 0.38, 0), rgb(0.8, 0.65, 0.4), "cylinder");
        O tl = lampLight(5, 1.1);
        tl.at(0, 0.45, 0);
        tableLamp.child(tl);
        kit(tableLamp);
        O floorLamp("FloorLamp");
        floorLamp.solid(v3(0.3, 0.04, 0.3), v3(0, 0.02, 0), kMetal);
        floorLamp.look(v3(0.04, 1.4, 0.04), v3(0, 0.72, 0), kMetal);
        floorLamp.look(v3(0.42, 0.3, 0.42), v3(0, 1.5, 0), rgb(0.8, 0.65, 0.4), "cylinder");
        floorLamp.add(boxC(v3(0.3, 1.6, 0.3), v3(0, 0.8, 0)));
        O fl = lampLight(6, 1.2);
        fl.at(0, 1.4, 0);
        floorLamp.child(fl);
        kit(floorLamp);
        O wallLamp("WallLamp"); // fixed to a wall that faces +z; the origin on the wall
        wallLamp.look(v3(0.06, 0.06, 0.2), v3(0, 0, 0.1), kRubber);
        wallLamp.look(v3(0.2, 0.28, 0.2), v3(0, -0.05, 0.25), rgb(0.9, 0.75, 0.45));
        O wl = lampLight(9, 1.4);
        wl.at(0, -0.1, 0.45);
        wallLamp.child(wl);
        kit(wallLamp);
        O glow("WindowGlow"); // the warm light of a lit window, seen from outside
        glow.add(lightC("Point", rgb(1, 0.7, 0.4), 0.9, 3.5));
        kit(glow);
        O moon("Moon"); // the one directional light; the disc hangs far behind it
        moon.add(lightC("Directional", rgb(0.55, 0.63, 0.85), 0.32, 0));
        O disc("Disc");
        disc.at(0, 0, -180).look(v3(9, 9, 9), v3(0, 0, 0), rgb(0.9, 0.92, 1.0), "sphere");
        moon.child(disc);
        kit(moon);
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Walls with openings.

struct Opening {
    double at; // metres from the start of the run to the opening's middle
    double width;
    double bottom; // above the run's floor
    double top;
    bool glass = false;
};
Opening door(double at, double width = 1.1, double height = 2.1) {
    return {at, width, 0, height, false};
}
Opening window(double at, double width = 1.2, double sill = 0.9, double top = 2.1) {
    return {at, width, sill, top, true};
}

struct Walls {
    O* parent;
    std::string templ;
    int count = 0;
    // A straight wall from (x0, z0) to (x1, z1) on the floor at y0, axis-aligned.
    void run(double x0, double z0, double x1, double z1, double y0, double height, double thick,
             std::vector<Opening> ops = {}) {
        double dx = x1 - x0, dz = z1 - z0, len = std::hypot(dx, dz);
        double heading = std::atan2(-dz, dx) * 180.0 / kPi;
        auto at = [&](double s) { return std::pair{x0 + dx * s / len, z0 + dz * s / len}; };
        auto part = [&](double s0, double s1, double yb, double yt, const std::string& t) {
            if (s1 - s0 < 0.005 || yt - yb < 0.005) return;
            auto [x, z] = at((s0 + s1) / 2);
            parent->child(
                piece(t, "Wall" + std::to_string(++count), x, y0 + yb, z, s1 - s0, yt - yb, thick, heading));
        };
        std::sort(ops.begin(), ops.end(), [](auto& a, auto& b) { return a.at < b.at; });
        double s = 0;
        for (auto& o : ops) {
            double a = o.at - o.width / 2, b = o.at + o.width / 2;
            part(s, a, 0, height, templ);
            part(a, b, 0, o.bottom, templ);
            part(a, b, o.top, height, templ);
            if (o.glass) {
                auto [x, z] = at(o.at);
                parent->child(piece("kit/Glass", "Window" + std::to_string(++count), x,
                                    y0 + (o.bottom + o.top) / 2, z, o.width, o.top - o.bottom, 0.04,
                                    heading));
            }
            s = b;
        }
        part(s, len, 0, height, templ);
    }
};

// A floor or ceiling slab over x in [x0, x1], z in [z0, z1], its top at `top`.
O slab(const std::string& templ, const std::string& name, double x0, double z0, double x1, double z1,
       double top, double thick, const std::string& tag = "") {
    O o = piece(templ, name, (x0 + x1) / 2, top, (z0 + z1) / 2, x1 - x0, thick, z1 - z0);
    if (!tag.empty()) o.tag = tag;
    return o;
}

J soundC(const std::string& clip, double volume, double maxDistance) {
    J c;
    c["type"] = "AudioSource";
    c["clip"] = clip;
    c["volume"] = num(volume);
    c["loop"] = true;
    c["playOnAwake"] = true;
    c["spatialBlend"] = 1;
    c["minDistance"] = 1;
    c["maxDistance"] = num(maxDistance);
    return c;
}
O sound(const std::string& name, const std::string& clip, double x, double y, double z, double volume,
        double maxDistance) {
    O o(name);
    o.at(x, y, z).add(soundC(clip, volume, maxDistance));
    return o;
}

// ---------------------------------------------------------------------------------------------
// The house: the same coordinates in every scene that shows it (docs/world.md).

constexpr double kHx0 = -8, kHx1 = 8, kHz0 = 6, kHz1 = 18;
constexpr double kUpper = 3.2;    // floor of the upper storey
constexpr double kCeiling1 = 3.0; // underside of the ground floor's ceiling
constexpr double kCeiling2 = 5.8; // underside of the upper floor's ceiling
constexpr double kAttic = 6.0;

// The outside walls of one storey; `inside` chooses the plaster side.
void outerWalls(O& g, double y0, double height, bool ground, const std::string& templ) {
    Walls w{&g, templ};
    double t = 0.2, e = 0.1;
    w.run(kHx0 - e, kHz0, kHx1 + e, kHz0, y0, height, t,
          ground ? std::vector{door(8.1, 1.2, 2.2), window(3.6), window(12.6)}
                 : std::vector{window(3.6), window(12.6)});
    w.run(kHx0 - e, kHz1, kHx1 + e, kHz1, y0, height, t,
          ground ? std::vector{door(13.6, 1.2, 2.2), window(4.1)}
                 : std::vector{window(4.1), window(13.6, 1.0, 1.2)});
    w.run(kHx0, kHz0 + e, kHx0, kHz1 - e, y0, height, t, {window(2.9), window(8.9)});
    w.run(kHx1, kHz0 + e, kHx1, kHz1 - e, y0, height, t, {window(2.9), window(8.9)});
}

O houseShellOutside() {
    O h("House");
    O walls("Walls");
    outerWalls(walls, 0, kUpper, true, "kit/WallOutside");
    outerWalls(walls, kUpper, kAttic - kUpper, false, "kit/WallOutside");
    // The band between the storeys.
    Walls band{&walls, "kit/Box"};
    band.run(kHx0 - 0.14, kHz0 - 0.04, kHx1 + 0.14, kHz0 - 0.04, kUpper - 0.12, 0.14, 0.14);
    band.run(kHx0 - 0.14, kHz1 + 0.04, kHx1 + 0.14, kHz1 + 0.04, kUpper - 0.12, 0.14, 0.14);
    h.child(walls);
    // Inside, a dark box keeps the lit windows from showing an empty shell.
    h.child(slab("kit/Ceiling", "Inside", kHx0 + 0.2, kHz0 + 0.2, kHx1 - 0.2, kHz1 - 0.2, 5.9, 5.8));
    h.kids.back().set["MeshRenderer"] = J{{"color", rgb(0.05, 0.04, 0.03)}};
    // Gable roof, ridge along z at x = 0.
    O roof("Roof");
    double run = 8.6, rise = 3.2, len = std::hypot(run, rise), ang = std::atan2(rise, run) * 180 / kPi;
    for (int side : {-1, 1}) {
        O r = piece("kit/Roof", side < 0 ? "West" : "East", side * run / 2, kAttic + rise / 2 + 0.1, 12,
                    len + 0.3, 0.16, 13.2);
        r.euler(0, 0, -side * ang); // each side rises to the ridge
        roof.child(r);
    }
    for (int end : {0, 1}) {
        // The gable's triangle in courses of siding under the roof, all above the walls: one board
        // turned 45 degrees in a squashed parent is drawn unsheared, a long slab whose lower
        // half showed through the front's windows as grey triangles.
        O gable(end ? "GableNorth" : "GableSouth");
        gable.at(0, kAttic, end ? kHz1 : kHz0);
        const int courses = 16;
        for (int i = 0; i + 1 < courses; ++i) {
            double h = rise / courses, w = 2 * run * (1.0 - (i + 1.0) / courses);
            O c("Fill" + std::to_string(i));
            c.look(v3(w, h, 0.16), v3(0, h * (i + 0.5), 0), kSiding);
            gable.child(c);
        }
        roof.child(gable);
    }
    roof.child(O("Chimney").at(-3, 7.4, 14).solid(v3(0.8, 3.2, 0.8), v3(0, 0.6, 0), rgb(0.32, 0.2, 0.17)));
    h.child(roof);
    // Porch and the two doors, drawn closed (the portals carry the player through).
    h.child(O("Porch").at(0, 0, 5.3).solid(v3(3, 0.15, 1.4), v3(0, 0.075, 0), kStone));
    h.child(O("FrontDoorLeaf").at(0, 0, 5.97).look(v3(1.2, 2.2, 0.06), v3(0, 1.1, 0), kWoodDark));
    h.child(O("BackDoorLeaf").at(5.5, 0, 18.03).look(v3(1.2, 2.2, 0.06), v3(0, 1.1, 0), kWoodDark));
    h.child(O("BackStep").at(5.5, 0, 18.5).solid(v3(1.8, 0.12, 0.9), v3(0, 0.06, 0), kStone));
    // Lit windows: a warm glow just outside the ones whose rooms have a lamp.
    O glows("Glows");
    glows.child(put("kit/WindowGlow", "Kitchen", 4.5, 1.5, 5.6));
    glows.child(put("kit/WindowGlow", "Living", -8.4, 1.5, 9));
    glows.child(put("kit/WindowGlow", "Bedroom3", 4.5, 4.6, 5.6));
    h.child(glows);
    // Window panes seen from outside glow warm where a lamp is lit inside.
    return h;
}

// Ground-floor rooms of "House1Floor".
J fallRespawn(double minHeight) {
    J c;
    c["type"] = "FallRespawn";
    c["MinHeight"] = num(minHeight);
    return c;
}

O house1() {
    O root("Place");
    root.add(fallRespawn(-4));
    O h("House");
    // Floors: wood, the kitchen and pantry of stone.
    O floors("Floors");
    floors.child(slab("kit/Floor", "West", kHx0 - 0.1, kHz0 - 0.1, 2, kHz1 + 0.1, 0, 0.2, "WoodFloor"));
    floors.child(slab("kit/Floor", "Kitchen", 2, kHz0 - 0.1, kHx1 + 0.1, 13, 0, 0.2, "StoneFloor"));
    floors.child(slab("kit/Floor", "BackRoom", 2, 13, kHx1 + 0.1, kHz1 + 0.1, 0, 0.2, "WoodFloor"));
    h.child(floors);
    // Ceiling, open over the stairs; its top is the landing's floor.
    O ceil("Ceiling");
    double th = kUpper - kCeiling1;
    ceil.child(slab("kit/Ceiling", "West", kHx0 - 0.1, kHz0 - 0.1, 0.8, kHz1 + 0.1, kUpper, th));
    ceil.child(slab("kit/Ceiling", "StairSouth", 0.8, kHz0 - 0.1, 2, 8.5, kUpper, th));
    ceil.child(slab("kit/Ceiling", "Landing", 0.8, 13, 2, kHz1 + 0.1, kUpper, th, "WoodFloor"));
    ceil.child(slab("kit/Ceiling", "East", 2, kHz0 - 0.1, kHx1 + 0.1, kHz1 + 0.1, kUpper, th));
    h.child(ceil);
    O walls("Walls");
    outerWalls(walls, 0, kCeiling1, true, "kit/Wall");
    Walls in{&walls, "kit/Wall"};
    double t = 0.12;
    in.run(-2, kHz0, -2, kHz1, 0, kCeiling1, t, {door(3), door(9)});
    in.run(kHx0, 12, -2, 12, 0, kCeiling1, t, {{4, 1.1, 0, 2.1}});
    in.run(-4.8, 12, -4.8, 13.4, 0, kCeiling1, t);
    in.run(-3.2, 12, -3.2, 13.4, 0, kCeiling1, t);
    in.run(-4.86, 13.4, -3.14, 13.4, 0, kCeiling1, t);
    in.run(2, kHz0, 2, kHz1, 0, kCeiling1, t, {door(1.2), door(8.8)});
    in.run(2, 13, kHx1, 13, 0, kCeiling1, t);
    in.run(6.6, 10.4, 6.6, 13, 0, kCeiling1, t, {door(1.3)});
    in.run(6.6, 10.4, kHx1, 10.4, 0, kCeiling1, t);
    // The stair shaft above the ceiling and the landing at its top.
    Walls shaft{&walls, "kit/Wall"};
    shaft.run(0.8, 8.5, 0.8, 14.2, kUpper, 2.4, t);
    shaft.run(2, 8.5, 2, 14.2, kUpper, 2.4, t);
    shaft.run(0.74, 8.5, 2.06, 8.5, kUpper, 2.4, t);
    shaft.run(0.74, 14.2, 2.06, 14.2, kUpper, 2.4, t);
    walls.child(slab("kit/Ceiling", "ShaftLid", 0.74, 8.44, 2.06, 14.26, 5.8, 0.2));
    h.child(walls);
    O stairs = put("kit/Stairs", "Stairs", 1.4, 0, 8.5);
    h.child(stairs);
    O rail("StairRail");
    double rl = std::hypot(4.48, 3.2);
    rail.at(0.84, 1.0 + 1.6, 8.5 + 2.24).euler(-std::atan2(3.2, 4.48) * 180 / kPi, 0, 0);
    rail.solid(v3(0.06, 0.06, rl), v3(0, 0, 0), kWoodDark);
    h.child(rail);
    h.child(put("kit/Box", "NewelPost", 0.84, 0, 8.45).scale(0.1, 1.1, 0.1));
    // Front and back door leaves, closed: the portals carry the player through.
    h.child(O("FrontDoorLeaf").at(0, 0, 6.03).look(v3(1.2, 2.2, 0.06), v3(0, 1.1, 0), kWoodDark));
    h.child(O("BackDoorLeaf").at(5.5, 0, 17.97).look(v3(1.2, 2.2, 0.06), v3(0, 1.1, 0), kWoodDark));
    root.child(h);

    O f("Furniture");
    // Living room.
    f.child(put("kit/Sofa", "Sofa", -5, 0, 6.75));
    f.child(put("kit/Table", "LivingTable", -5, 0, 8.6).scale(0.8, 0.65, 0.8));
    f.child(put("kit/Shelf", "LivingShelf", -2.25, 0, 7.0, 270));
    f.child(put("kit/Drawers", "LivingDrawers", -7.65, 0, 7.6, 90));
    f.child(put("kit/Wardrobe", "MagicDrobeShell", -4, 0, 11.5, 180));
    f.kids.back().overrides["Back"] = J{{"set", J{{"BoxCollider", J{{"layer", "Prop"}}}}}};
    f.child(put("kit/FloorLamp", "LivingLamp", -7.5, 0, 11.3));
    // The nook behind the MagicDrobe.
    f.child(put("kit/Box", "NookCrate", -4.3, 0, 13.1).scale(0.45, 0.4, 0.45));
    // Hall.
    f.child(put("kit/Wardrobe", "HallWardrobe", -1.5, 0, 11, 90));
    f.child(put("kit/Clock", "Clock", -1.76, 0, 12.6, 90));
    f.child(put("kit/CeilingLamp", "HallLamp", 0, kCeiling1, 10.5));
    f.child(put("kit/CeilingLamp", "LandingLamp", 1.4, 5.8, 13.6));
    // Kitchen.
    for (int i = 0; i < 4; ++i)
        f.child(
            put(i == 3 ? "kit/Sink" : "kit/Counter", "Counter" + std::to_string(i), 3.6 + i * 1.0, 0, 6.42));
    f.child(put("kit/Table", "KitchenTable", 4.5, 0, 9.8));
    f.child(put("kit/Chair", "KitchenChair1", 4.2, 0, 9.05));
    f.child(put("kit/Chair", "KitchenChair2", 4.8, 0, 10.55, 180));
    f.child(put("kit/CeilingLamp", "KitchenLamp", 4.5, kCeiling1, 9.5));
    f.child(put("kit/PantryShelf", "PantryShelf", 7.6, 0, 11.7, 270));
    // Owner's room.
    f.child(put("kit/Desk", "OwnerDesk", -6.5, 0, 17.45, 180));
    f.child(put("kit/Chair", "OwnerChair", -6.5, 0, 16.6));
    f.child(put("kit/TableLamp", "DeskLamp", -7.0, 0.76, 17.5));
    f.child(put("kit/Bed", "OwnerBed", -3, 0, 16.85, 180));
    f.child(put("kit/Wardrobe", "OwnerWardrobe", -7.45, 0, 14, 90));
    f.child(put("kit/Shelf", "OwnerShelf", -7.75, 0, 16, 90));
    // Back room.
    f.child(put("kit/Shelf", "BackShelf1", 7.75, 0, 15.4, 270));
    f.child(put("kit/Shelf", "BackShelf2", 7.75, 0, 16.6, 270));
    f.child(put("kit/Crate", "BackBox", 3.0, 0, 17.3).scale(0.7, 0.6, 0.7));
    f.child(put("kit/CeilingLamp", "BackLamp", 5, kCeiling1, 15.5));
    root.child(f);

    O s("Sounds");
    s.child(sound("Clock", "sounds/clock_tick.wav", -1.6, 1.65, 12.6, 0.35, 9));
    s.child(sound("Tap", "sounds/tap_drip.wav", 6.6, 0.95, 6.3, 0.3, 7));
    s.child(sound("Boards1", "sounds/boards_creak.wav", 0, 0.1, 10, 0.22, 8));
    s.child(sound("Boards2", "sounds/boards_creak.wav", -5, 0.1, 15, 0.2, 8));
    s.child(sound("Wind", "sounds/wind_house.wav", 0, 2.5, 12, 0.18, 20));
    root.child(s);
    return root;
}

// Upper floor and attic of "House2Floor".
O house2() {
    O root("Place");
    root.add(fallRespawn(-4));
    O h("House");
    double t = 0.12;
    O floors("Floors");
    floors.child(
        slab("kit/Floor", "West", kHx0 - 0.1, kHz0 - 0.1, 0.8, kHz1 + 0.1, kUpper, 0.2, "WoodFloor"));
    floors.child(slab("kit/Floor", "StairSouth", 0.8, kHz0 - 0.1, 2, 8.5, kUpper, 0.2, "WoodFloor"));
    floors.child(slab("kit/Floor", "StairNorth", 0.8, 13, 2, kHz1 + 0.1, kUpper, 0.2, "WoodFloor"));
    floors.child(slab("kit/Floor", "Bedroom3", 2, kHz0 - 0.1, kHx1 + 0.1, 12, kUpper, 0.2, "WoodFloor"));
    floors.child(slab("kit/Floor", "Bathroom", 2, 12, kHx1 + 0.1, kHz1 + 0.1, kUpper, 0.2, "StoneFloor"));
    floors.child(slab("kit/Floor", "StairFoot", 0.8, 6.5, 2, 8.5, 0, 0.2, "WoodFloor"));
    h.child(floors);
    // The ceiling is the attic's floor: boards, open at the hatch.
    O ceil("Ceiling");
    double th = kAttic - kCeiling2;
    ceil.child(slab("kit/Floor", "West", kHx0 - 0.1, kHz0 - 0.1, -1.7, kHz1 + 0.1, kAttic, th, "WoodFloor"));
    ceil.child(slab("kit/Floor", "HatchSouth", -1.7, kHz0 - 0.1, -0.5, 11.8, kAttic, th, "WoodFloor"));
    ceil.child(slab("kit/Floor", "HatchNorth", -1.7, 15.4, -0.5, kHz1 + 0.1, kAttic, th, "WoodFloor"));
    ceil.child(slab("kit/Floor", "East", -0.5, kHz0 - 0.1, kHx1 + 0.1, kHz1 + 0.1, kAttic, th, "WoodFloor"));
    for (auto& k : ceil.kids) k.set["MeshRenderer"] = J{{"color", rgb(0.75, 0.7, 0.62)}};
    h.child(ceil);
    O walls("Walls");
    outerWalls(walls, kUpper, kCeiling2 - kUpper, false, "kit/Wall");
    Walls in{&walls, "kit/Wall"};
    double hgt = kCeiling2 - kUpper;
    in.run(-2, kHz0, -2, kHz1, kUpper, hgt, t, {door(3), door(10.5)});
    in.run(kHx0, 12, -2, 12, kUpper, hgt, t);
    in.run(2, kHz0, 2, kHz1, kUpper, hgt, t, {door(1.2), door(9.6)});
    in.run(2, 12, kHx1, 12, kUpper, hgt, t);
    // The stairwell: a rail around it, and the shaft down to a closed landing at the foot.
    walls.child(piece("kit/Railing", "RailWest", 0.74, kUpper, 10.75, 0.06, 1, 4.5));
    walls.child(piece("kit/Railing", "RailSouth", 1.4, kUpper, 8.5, 1.26, 1, 0.06));
    Walls shaft{&walls, "kit/Wall"};
    shaft.run(0.8, 6.5, 0.8, 13, 0, kCeiling1, t);
    shaft.run(2, 6.5, 2, 13, 0, kCeiling1, t);
    shaft.run(0.74, 6.5, 2.06, 6.5, 0, kCeiling1, t);
    walls.child(slab("kit/Ceiling", "ShaftLid", 0.74, 6.44, 2.06, 8.5, kUpper, 0.2));
    // The attic, under the roof.
    Walls attic{&walls, "kit/WallPlank"};
    attic.run(-2.6, 6.2, -2.6, 17.8, kAttic, 2.2, t);
    attic.run(2.6, 6.2, 2.6, 17.8, kAttic, 2.2, t);
    attic.run(-2.66, 6.2, 2.66, 6.2, kAttic, 2.2, t);
    attic.run(-2.66, 17.8, 2.66, 17.8, kAttic, 2.2, t);
    walls.child(slab("kit/Ceiling", "AtticCeiling", -2.66, 6.14, 2.66, 17.86, 8.4, 0.2));
    walls.kids.back().set["MeshRenderer"] = J{{"color", kPlank}};
    // The rafters' lower edge stays clear of a walker's head as he steps (1.8 m and the 0.3 m step
    // over the attic's floor); their tops go into the ceiling.
    for (int i = 0; i < 6; ++i)
        walls.child(piece("kit/Box", "Rafter" + std::to_string(i), 0, 8.16, 7 + i * 2, 5.2, 0.18, 0.14));
    // A rail round the hatch on three sides, its boards standing over the hole's edges: nobody
    // steps into the hole from the attic, and whoever goes down does so from the stair's head, on
    // the stair, not resting on the edge of the boards beside it.
    walls.child(piece("kit/Railing", "RailHatchEast", -0.53, kAttic, 13.6, 0.06, 1, 3.6));
    walls.child(piece("kit/Railing", "RailHatchWest", -1.67, kAttic, 13.6, 0.06, 1, 3.6));
    walls.child(piece("kit/Railing", "RailHatchSouth", -1.1, kAttic, 11.83, 1.2, 1, 0.06));
    h.child(walls);
    h.child(put("kit/Stairs", "Stairs", 1.4, 0, 8.5));
    root.child(h);

    O f("Furniture");
    // Bedroom 1.
    f.child(put("kit/Bed", "Bed1", -6.6, kUpper, 10.7));
    f.child(put("kit/Wardrobe", "Wardrobe1", -7.45, kUpper, 7.8, 90));
    f.child(put("kit/Drawers", "Drawers1", -4.2, kUpper, 6.33));
    f.child(put("kit/Drawers", "Bedside1", -7.6, kUpper, 11.7, 90).scale(0.5, 0.65, 1));
    f.child(put("kit/TableLamp", "BedsideLamp1", -7.6, kUpper + 0.585, 11.7));
    // Bedroom 2.
    f.child(put("kit/Bed", "Bed2", -6.6, kUpper, 14));
    f.child(put("kit/Wardrobe", "Wardrobe2", -5, kUpper, 17.45, 180));
    f.child(put("kit/Drawers", "Bedside2", -7.6, kUpper, 15.5, 90).scale(0.5, 0.65, 1));
    f.child(put("kit/TableLamp", "BedsideLamp2", -7.6, kUpper + 0.585, 15.5));
    f.child(put("kit/Chair", "Chair2", -2.6, kUpper, 15.5, 270));
    // Bedroom 3, the child's room.
    f.child(put("kit/Bed", "Bed3", 6.6, kUpper, 7.3).scale(0.85, 0.85, 0.8));
    f.child(put("kit/Wardrobe", "Wardrobe3", 7.45, kUpper, 10, 270));
    f.child(put("kit/Drawers", "Drawers3", 3.9, kUpper, 11.67, 180));
    f.child(put("kit/ToyBox", "ToyBox", 6.2, kUpper, 11.5, 180));
    f.child(put("kit/TableLamp", "NightLight", 7.6, kUpper + 0.0, 6.5));
    // Bathroom.
    f.child(put("kit/Bath", "Bath", 7.4, kUpper, 16.9));
    f.child(put("kit/Basin", "Basin", 7.6, kUpper, 13, 270));
    f.child(put("kit/Cabinet", "BathCabinet", 7.8, kUpper + 1.2, 14, 270));
    // Hall lamps and the attic.
    f.child(put("kit/CeilingLamp", "HallLamp", 0, kCeiling2, 10.5));
    f.child(put("kit/CeilingLamp", "BathLamp", 5, kCeiling2, 15));
    f.child(put("kit/CeilingLamp", "AtticBulb", 0, 8.3, 12));
    f.child(put("kit/Crate", "AtticBox1", 1.8, kAttic, 15.5).scale(0.8, 0.7, 0.8));
    f.child(put("kit/Crate", "AtticBox2", -1.9, kAttic, 10).scale(0.7, 0.6, 0.7));
    f.child(put("kit/Drawers", "AtticChest", 1.9, kAttic, 11.5, 270));
    root.child(f);

    O s("Sounds");
    s.child(sound("Tap", "sounds/tap_drip.wav", 7.6, 4.1, 13, 0.3, 7));
    s.child(sound("Boards1", "sounds/boards_creak.wav", 0, 3.3, 12, 0.22, 8));
    s.child(sound("Boards2", "sounds/boards_creak.wav", -5, 3.3, 9, 0.2, 8));
    s.child(sound("Wind", "sounds/wind_house.wav", 0, 8.5, 12, 0.25, 18));
    root.child(s);
    return root;
}

// "Shed and Area": the grounds, the shed, the house from outside, the garage, the stream.
O area() {
    O root("Place");
    root.add(fallRespawn(-3));
    constexpr double fx0 = -36, fx1 = 26, fz0 = -22, fz1 = 34;
    constexpr double sx0 = -24.5, sx1 = -19.5; // the stream
    O ground("Ground");
    ground.child(slab("kit/Floor", "West", fx0, fz0, sx0, fz1, 0, 0.4, "GrassFloor"));
    ground.child(slab("kit/Floor", "East", sx1, fz0, fx1, fz1, 0, 0.4, "GrassFloor"));
    ground.child(slab("kit/GroundFar", "Far", -120, -100, 100, 120, -0.02, 0.2, "GrassFloor"));
    ground.child(slab("kit/Floor", "Driveway", 11.5, 26.2, 14.5, fz1, 0.02, 0.1, "GroundFloor"));
    ground.child(slab("kit/Floor", "Path", -0.8, -2, 0.8, 4.6, 0.02, 0.1, "GroundFloor"));
    // The road the car escapes along, and the lane from the gate to it: the player handed back
    // where the car stops stands on it. Off the navigation mesh ("Prop"): Gorvo keeps to the
    // grounds, and the grounds' mesh stays as quick to build.
    for (O road : {slab("kit/Floor", "Lane", 11.5, fz1, 14.5, 38, 0.01, 0.1, "GroundFloor"),
                   slab("kit/Floor", "Road", -40, 38, 60, 46, 0.01, 0.1, "GroundFloor")}) {
        road.set["BoxCollider"] = J{{"layer", "Prop"}};
        ground.child(road);
    }
    root.child(ground);

    O stream("Stream");
    stream.child(slab("kit/Bank", "WestBank", sx0 - 0.4, fz0 - 30, sx0, fz1 + 30, 0, 3.0));
    stream.child(slab("kit/Bank", "EastBank", sx1, fz0 - 30, sx1 + 0.4, fz1 + 30, 0, 3.0));
    for (auto& k : stream.kids) k.set["BoxCollider"] = J{{"layer", "Default"}};
    stream.child(piece("kit/Water", "Water", (sx0 + sx1) / 2, -0.7, 6, sx1 - sx0, 1, 120));
    stream.child(put("kit/Bridge", "Bridge", -22, 0, 2, 90));
    for (int i = 0; i < 10; ++i) {
        double z = -20 + i * 5.5 + (i % 3) * 0.7;
        if (std::fabs(z - 2) < 3) continue;
        stream.child(
            put("kit/Rock", "Rock" + std::to_string(i), i % 2 ? sx0 - 0.9 : sx1 + 0.9, 0, z, i * 37));
    }
    root.child(stream);

    // Fences: the outer fence, and the one that closes the back yard.
    O fences("Fences");
    auto fenceRun = [&](const std::string& name, double x0, double z0, double x1, double z1) {
        double dx = x1 - x0, dz = z1 - z0, len = std::hypot(dx, dz);
        double heading = std::atan2(-dz, dx) * 180 / kPi;
        fences.child(piece("kit/Fence", name, (x0 + x1) / 2, 0, (z0 + z1) / 2, len, 1, 1, heading));
        int posts = static_cast<int>(len / 4);
        for (int i = 0; i <= posts; ++i) {
            double s = i * len / std::max(posts, 1);
            fences.child(put("kit/FencePost", name + "Post" + std::to_string(i), x0 + dx * s / len, 0,
                             z0 + dz * s / len));
        }
    };
    fenceRun("South1", fx0, fz0, sx0, fz0);
    fenceRun("South2", sx1, fz0, fx1, fz0);
    fenceRun("West", fx0, fz0, fx0, fz1);
    fenceRun("East", fx1, fz0, fx1, fz1);
    fenceRun("North1", fx0, fz1, sx0, fz1);
    fenceRun("North2", sx1, fz1, 11.3, fz1);
    fenceRun("North3", 14.7, fz1, fx1, fz1);
    fenceRun("YardWest", -8, 18.1, -8, fz1);
    fenceRun("YardEast", 8.1, 10, fx1, 10);
    // Where the stream leaves the grounds, a low grille keeps the way closed.
    fences.child(piece("kit/Box", "GrilleSouth", -22, -1.5, fz0, 5, 3.1, 0.1));
    fences.child(piece("kit/Box", "GrilleNorth", -22, -1.5, fz1, 5, 3.1, 0.1));
    for (auto* n : {&fences.kids[fences.kids.size() - 1], &fences.kids[fences.kids.size() - 2]})
        n->set["MeshRenderer"] = J{{"color", kMetal}};
    root.child(fences);

    // The shed.
    O shed("Shed");
    Walls sw{&shed, "kit/WallPlank"};
    double st = 0.15, sh = 2.4;
    sw.run(-17.075, -10, -11.925, -10, 0, sh, st);
    sw.run(-17.075, -6, -11.925, -6, 0, sh, st, {door(3.075, 1.1, 2.05)});
    sw.run(-17, -9.925, -17, -6.075, 0, sh, st, {window(2.0, 0.8, 1.0, 1.7)});
    sw.run(-12, -9.925, -12, -6.075, 0, sh, st);
    shed.child(slab("kit/Floor", "Floor", -17, -10, -12, -6, 0.05, 0.15, "WoodFloor"));
    shed.child(slab("kit/Roof", "Roof", -17.4, -10.4, -11.6, -5.5, sh + 0.1, 0.2));
    shed.child(put("kit/Bed", "Bed", -16.4, 0.05, -8.9));
    shed.child(put("kit/Chair", "Chair", -13.4, 0.05, -9.3, 90));
    shed.child(put("kit/Shelf", "Shelf", -12.25, 0.05, -7.2, 270));
    shed.child(put("kit/Crate", "Crate", -16.4, 0.05, -6.6).scale(0.6, 0.5, 0.6));
    shed.child(put("kit/WallLamp", "DoorLamp", -14, 2.2, -5.92));
    shed.child(put("kit/WallLamp", "Lamp", -12.08, 1.9, -8.2, 270));
    root.child(shed);

    // The house from outside, the garage, the woodpile, the log rack and the arch.
    root.child(houseShellOutside());
    O garage("Garage");
    Walls gw{&garage, "kit/WallOutside"};
    double gh = 3.0;
    gw.run(9.9, 19, 16.1, 19, 0, gh, 0.2);
    gw.run(9.9, 26, 16.1, 26, 0, gh, 0.2, {door(3.1, 3.0, 2.6)});
    gw.run(10, 19.1, 10, 25.9, 0, gh, 0.2, {window(3.4, 1.0, 1.1, 1.9)});
    gw.run(16, 19.1, 16, 25.9, 0, gh, 0.2);
    garage.child(slab("kit/Floor", "Floor", 10, 19, 16, 26, 0.03, 0.1, "StoneFloor"));
    garage.child(slab("kit/Roof", "Roof", 9.6, 18.6, 16.4, 26.5, gh + 0.15, 0.3));
    garage.child(slab("kit/Ceiling", "Ceiling", 10, 19, 16, 26, gh, 0.05));
    garage.child(put("kit/Shelf", "Shelf", 15.75, 0.03, 21, 270));
    garage.child(put("kit/Table", "Bench", 15.5, 0.03, 23.8, 270));
    garage.child(put("kit/CeilingLamp", "Lamp", 13, gh, 22.5));
    garage.child(put("kit/WallLamp", "DoorLamp", 15.2, 2.7, 26.1));
    root.child(garage);

    O yard("Yard");
    yard.child(put("kit/Woodpile", "Woodpile", -10.2, 0, -8.5, 90));
    // The log pile at [19, 0, -5] with the crates below it moves and breaks: it is the story's
    // own template (story/LogPile), placed by the scene.
    yard.child(put("kit/Arch", "Arch", -29, 0, 2, 90));
    yard.child(put("kit/LeverPost", "LeverPost", 15.6, 0, 33.7, 180)); // the lever is fixed to its south face
    yard.child(put("kit/Rock", "ArchRock1", -30.5, 0, -0.5, 20));
    yard.child(put("kit/Rock", "ArchRock2", -28, 0, 5, 75));
    yard.child(put("kit/Bush", "Bush1", -9.5, 0, 4));
    yard.child(put("kit/Bush", "Bush2", 9.2, 0, 6.5));
    yard.child(put("kit/Bush", "Bush3", -13, 0, -11.4));
    yard.child(put("kit/Bush", "Bush4", 4, 0, 20.5));
    yard.child(put("kit/Bush", "Bush5", -33, 0, 14));
    root.child(yard);

    O trees("Trees");
    const double inside[][2] = {{-5, -3}, {10, 2},   {-30, 10}, {-31, -8}, {-27, 22}, {-14, 14}, {-12, 26},
                                {20, 4},  {22, -16}, {4, -18},  {-8, -18}, {20, 30},  {-4, 30}};
    int n = 0;
    for (auto& p : inside) {
        trees.child(put("kit/Tree", "Tree" + std::to_string(n), p[0], 0, p[1], n * 53));
        ++n;
    }
    // The wood beyond the fence, drawn only.
    for (int i = 0; i < 44; ++i) {
        double a = i * 2 * kPi / 44;
        double rx = 44 + 6 * std::sin(i * 1.7), rz = 42 + 6 * std::cos(i * 2.3);
        double x = -5 + rx * std::cos(a), z = 6 + rz * std::sin(a);
        if (z > 36 && z < 48 && x > -40 && x < 60) z += 14; // keep the road clear
        trees.child(put("kit/TreeFar", "Far" + std::to_string(i), x, 0, z, i * 29));
    }
    root.child(trees);

    O lamps("Lamps");
    lamps.child(put("kit/WallLamp", "Porch", 0, 2.6, 5.9, 180));
    lamps.child(put("kit/WallLamp", "BackDoor", 5.5, 2.6, 18.1));
    lamps.child(put("kit/Moon", "Moon", 0, 40, 0).euler(38, 35, 0));
    root.child(lamps);

    O s("Sounds");
    s.child(sound("WindWest", "sounds/wind_trees.wav", -30, 4, 20, 0.35, 40));
    s.child(sound("WindEast", "sounds/wind_trees.wav", 20, 4, -16, 0.35, 40));
    s.child(sound("Stream", "sounds/stream.wav", -22, -0.3, 2, 0.45, 22));
    s.child(sound("ShedDoor", "sounds/boards_creak.wav", -14, 1.5, -6, 0.18, 8));
    root.child(s);
    return root;
}

// The intro: a road at night, the car that broke down, the house's lights far off.
O intro() {
    O root("Place");
    O g("Ground");
    g.child(slab("kit/Floor", "Road", -80, -3, 80, 3, 0, 0.2, "GroundFloor"));
    g.child(slab("kit/Floor", "Verge", -80, -40, 80, 90, -0.02, 0.2, "GrassFloor"));
    root.child(g);
    O car = put("kit/Car", "Car", 0, 0, 0.8, 90);
    root.child(car);
    O bonnet("Bonnet");
    bonnet.at(2.05, 1.0, 0.8)
        .euler(0, 90, 0)
        .child(O("Panel").euler(-50, 0, 0).look(v3(1.7, 0.05, 1.1), v3(0, 0, -0.5), kCarPaint));
    root.child(bonnet);
    O hazard("Hazard");
    hazard.at(2.3, 0.75, 0.8).add(lightC("Point", rgb(1, 0.6, 0.2), 0.8, 5));
    root.child(hazard);
    O house("House");
    house.at(30, 0, 70);
    house.child(O("Body").solid(v3(16, 6, 12), v3(0, 3, 0), kSiding));
    house.child(O("RoofWest").at(-4.3, 7.6, 0).euler(0, 0, -20.4).look(v3(9.3, 0.2, 13), v3(0, 0, 0), kRoof));
    house.child(O("RoofEast").at(4.3, 7.6, 0).euler(0, 0, 20.4).look(v3(9.3, 0.2, 13), v3(0, 0, 0), kRoof));
    for (double x : {-4.5, 4.5})
        for (double y : {1.5, 4.6})
            house.child(
                O("Window").at(x, y, -6.02).look(v3(1.2, 1.2, 0.05), v3(0, 0, 0), rgb(1, 0.78, 0.45)));
    O hl = put("kit/WindowGlow", "Glow", 0, 3, -7.5);
    hl.set["Light"] = J{{"range", 12}, {"intensity", 1.2}};
    house.child(hl);
    root.child(house);
    O shed("Shed");
    shed.at(18, 0, 60).child(O("Body").solid(v3(5, 2.6, 4), v3(0, 1.3, 0), kPlank));
    shed.child(O("Window").at(0, 1.4, -2.02).look(v3(0.8, 0.7, 0.05), v3(0, 0, 0), rgb(1, 0.8, 0.5)));
    O sl = put("kit/WindowGlow", "Glow", 0, 1.5, -3.2);
    sl.set["Light"] = J{{"range", 8}};
    shed.child(sl);
    root.child(shed);
    O trees("Trees");
    for (int i = 0; i < 40; ++i) {
        double x = -70 + i * 3.6 + std::sin(i * 2.1) * 1.5;
        double z = (i % 2 ? 1 : -1) * (7 + 4 * std::fabs(std::sin(i * 1.3)));
        if (x > 10 && x < 40 && z > 0) z += 26; // the view to the house stays open
        trees.child(put("kit/TreeFar", "Tree" + std::to_string(i), x, 0, z, i * 41));
    }
    root.child(trees);
    root.child(put("kit/Moon", "Moon", 0, 40, 0).euler(30, 200, 0));
    O s("Sounds");
    s.child(sound("Wind", "sounds/wind_trees.wav", -6, 4, 8, 0.4, 40));
    root.child(s);
    return root;
}

} // namespace

std::vector<PlaceFile> makePlaceFiles() {
    std::vector<PlaceFile> out = kitFiles();
    out.push_back(templateFile("places/AreaPlace", area()));
    out.push_back(templateFile("places/House1Place", house1()));
    out.push_back(templateFile("places/House2Place", house2()));
    out.push_back(templateFile("places/IntroPlace", intro()));
    // Where a scene designer looks first: these folders are made, not written by hand.
    for (const char* folder : {"kit", "places"})
        out.push_back({std::string("templates/") + folder + "/README.md",
                       "# Generated: do not edit by hand\n\n"
                       "Every file in this folder is made by `tools/make_places` from `tools/places.cpp`\n"
                       "(the level kit and the story's places; their pieces are listed in `docs/world.md`).\n"
                       "Change the generator, then run `build/default/make_places scenes` from the project's\n"
                       "folder; a test checks that the shipped files are what it makes.\n"});
    return out;
}

} // namespace gorvo::places
