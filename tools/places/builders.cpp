/*
 * Turns measurements in metres into the JSON objects and scene text that places are made of.
 * Numbers pass through one rounding step, and mesh, collider and light components leave out values
 * that match their defaults. Walls::run cuts a straight wall into boxes around its openings and
 * appends them to the parent it points at, which must stay alive and in place meanwhile.
 * outerWalls calls it four times to close a storey, and file turns a finished document into text
 * or throws.
 */
#include "tools/places/builders.h"

#include "engine/scene/scene_format.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gorvo::places {

J num(double v) {
    double r = std::round(v * 1000.0) / 1000.0;
    if (r == 0) return 0;
    // Whole values below a million become integers, so 2.0 is written as 2; the limit also keeps
    // the cast in range.
    if (r == std::floor(r) && std::fabs(r) < 1e6) return static_cast<long long>(r);
    return r;
}
J v3(double x, double y, double z) {
    return J::array({num(x), num(y), num(z)});
}
J rgb(double r, double g, double b, double a) {
    J c = J::array({num(r), num(g), num(b)});
    if (a != 1) c.push_back(num(a));
    return c;
}

J meshC(J size, J offset, J color, const char* primitive, const char* surface) {
    J c;
    c["type"] = "MeshRenderer";
    if (std::string(primitive) != "box") c["primitive"] = primitive;
    if (surface) c["surface"] = surface;
    c["color"] = std::move(color);
    // An offset built by v3 is already rounded, so one under half a millimetre counts as zero and
    // is left out.
    if (offset != v3(0, 0, 0)) c["offset"] = std::move(offset);
    c["size"] = std::move(size);
    return c;
}
J boxC(J size, J center, const char* layer) {
    J c;
    c["type"] = "BoxCollider";
    if (center != v3(0, 0, 0)) c["center"] = std::move(center);
    c["size"] = std::move(size);
    if (layer) c["layer"] = layer;
    return c;
}
J lightC(const char* type, J color, double intensity, double range, double angle) {
    J c;
    c["type"] = "Light";
    c["lightType"] = type;
    c["color"] = std::move(color);
    c["intensity"] = num(intensity);
    if (range > 0) c["range"] = num(range);
    if (angle > 0) c["spotAngle"] = num(angle);
    return c;
}

O piece(const std::string& templ, const std::string& name, double x, double y, double z, double sx, double sy,
        double sz, double heading) {
    O o = O::of(templ, name);
    o.at(x, y, z).turn(heading).scale(sx, sy, sz);
    return o;
}
O put(const std::string& templ, const std::string& name, double x, double y, double z, double heading) {
    O o = O::of(templ, name);
    o.at(x, y, z).turn(heading);
    return o;
}

PlaceFile file(const std::string& path, const J& doc) {
    std::string error;
    auto text = formatSceneJson(doc.dump(), error);
    // An empty result means formatting failed; the path is put in front of the error to tell which
    // file it was.
    if (!text) throw std::runtime_error(path + ": " + error);
    return {path, *text};
}

PlaceFile templateFile(const std::string& name, const O& root) {
    J doc;
    doc["object"] = root.json();
    return file("templates/" + name + ".json", doc);
}

Opening door(double at, double width, double height) {
    return {at, width, 0, height, false};
}
Opening window(double at, double width, double sill, double top) {
    return {at, width, sill, top, true};
}

void Walls::run(double x0, double z0, double x1, double z1, double y0, double height, double thick,
                std::vector<Opening> ops) {
    double dx = x1 - x0, dz = z1 - z0, len = std::hypot(dx, dz);
    // The minus sign makes a piece's own x axis follow the run: along +z the angle is -90, which
    // turn() stores as 270.
    double heading = std::atan2(-dz, dx) * 180.0 / kPi;
    auto at = [&](double s) { return std::pair{x0 + dx * s / len, z0 + dz * s / len}; };
    auto part = [&](double s0, double s1, double yb, double yt, const std::string& t) {
        // Strips thinner than 5 mm are dropped. This removes the empty piece under a door, whose
        // bottom is 0, and the gap between openings that touch.
        if (s1 - s0 < 0.005 || yt - yb < 0.005) return;
        auto [x, z] = at((s0 + s1) / 2);
        parent->child(
            piece(t, "Wall" + std::to_string(++count), x, y0 + yb, z, s1 - s0, yt - yb, thick, heading));
    };
    // The loop only moves forward along the wall, so openings must come in order; callers may list
    // a door at 8.1 before a window at 3.6. They must not overlap or pass the ends, as nothing
    // clips them.
    std::sort(ops.begin(), ops.end(), [](auto& a, auto& b) { return a.at < b.at; });
    double s = 0;
    for (auto& o : ops) {
        double a = o.at - o.width / 2, b = o.at + o.width / 2;
        // For window(3.6) in a wall 3 high: full height up to 3.0, then from 3.0 to 4.2 a piece
        // below 0.9 and one above 2.1.
        part(s, a, 0, height, templ);
        part(a, b, 0, o.bottom, templ);
        part(a, b, o.top, height, templ);
        if (o.glass) {
            auto [x, z] = at(o.at);
            // Glass is placed by its middle height, while wall pieces are placed by their lower
            // edge.
            parent->child(piece("kit/Glass", "Window" + std::to_string(++count), x,
                                y0 + (o.bottom + o.top) / 2, z, o.width, o.top - o.bottom, 0.04, heading));
        }
        s = b;
    }
    part(s, len, 0, height, templ);
}

O slab(const std::string& templ, const std::string& name, double x0, double z0, double x1, double z1,
       double top, double thick, const std::string& tag) {
    // The position is the upper face, not the middle, so changing the thickness leaves the walking
    // height alone.
    O o = piece(templ, name, (x0 + x1) / 2, top, (z0 + z1) / 2, x1 - x0, thick, z1 - z0);
    if (!tag.empty()) o.tag = tag;
    return o;
}

namespace {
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
} // namespace

O sound(const std::string& name, const std::string& clip, double x, double y, double z, double volume,
        double maxDistance) {
    O o(name);
    o.at(x, y, z).add(soundC(clip, volume, maxDistance));
    return o;
}

J fallRespawn(double minHeight) {
    J c;
    c["type"] = "FallRespawn";
    c["MinHeight"] = num(minHeight);
    return c;
}

void outerWalls(O& g, double y0, double height, bool ground, const std::string& templ) {
    Walls w{&g, templ};
    // e is half the thickness: the x walls reach past the corners by it and the z walls stop short
    // by it, so corners are filled without overlap.
    double t = 0.2, e = 0.1;
    // Openings are measured from the shifted start at -8.1, so the door at 8.1 is centred on x =
    // 0.
    w.run(kHx0 - e, kHz0, kHx1 + e, kHz0, y0, height, t,
          ground ? std::vector{door(8.1, 1.2, 2.2), window(3.6), window(12.6)}
                 : std::vector{window(3.6), window(12.6)});
    w.run(kHx0 - e, kHz1, kHx1 + e, kHz1, y0, height, t,
          ground ? std::vector{door(13.6, 1.2, 2.2), window(4.1)}
                 : std::vector{window(4.1), window(13.6, 1.0, 1.2)});
    w.run(kHx0, kHz0 + e, kHx0, kHz1 - e, y0, height, t, {window(2.9), window(8.9)});
    w.run(kHx1, kHz0 + e, kHx1, kHz1 - e, y0, height, t, {window(2.9), window(8.9)});
}

} // namespace gorvo::places
