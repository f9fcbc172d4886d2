// The level kit (scenes/templates/kit/). Every piece's origin and size are listed in
// docs/world.md.
#include "tools/places/builders.h"

#include <string>

namespace gorvo::places {

namespace {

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

} // namespace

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

} // namespace gorvo::places
