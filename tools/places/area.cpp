// The place of "Shed and Area": the grounds round the house, seen from outside.
#include "tools/places/builders.h"

#include <algorithm>
#include <cmath>

namespace gorvo::places {

namespace {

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
            double course = rise / courses, w = 2 * run * (1.0 - (i + 1.0) / courses);
            O c("Fill" + std::to_string(i));
            c.look(v3(w, course, 0.16), v3(0, course * (i + 0.5), 0), kSiding);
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

} // namespace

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

} // namespace gorvo::places
