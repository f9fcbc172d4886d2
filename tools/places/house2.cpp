// "House2Floor"'s place: the upper floor of the house and the attic.
#include "tools/places/builders.h"

#include <cmath>

namespace gorvo::places {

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

} // namespace gorvo::places
