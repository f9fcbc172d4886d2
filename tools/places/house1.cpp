// "House1Floor"'s place: the ground floor of the house, its rooms and their furniture.
#include "tools/places/builders.h"

#include <cmath>

namespace gorvo::places {

// Ground-floor rooms of "House1Floor".
O house1() {
    // child() stores a copy, so each group has to be filled before it is handed to its parent;
    // anything added to the local object afterwards would not reach the place.
    O root("Place");
    root.add(fallRespawn(-4));
    O h("House");
    // Floors: wood, the kitchen and pantry of stone.
    O floors("Floors");
    // The slabs go 0.1 past the house's lines to reach the outer faces of the 0.2 thick outside
    // walls. They are split where the tag changes, since a slab carries one tag.
    floors.child(slab("kit/Floor", "West", kHx0 - 0.1, kHz0 - 0.1, 2, kHz1 + 0.1, 0, 0.2, "WoodFloor"));
    floors.child(slab("kit/Floor", "Kitchen", 2, kHz0 - 0.1, kHx1 + 0.1, 13, 0, 0.2, "StoneFloor"));
    floors.child(slab("kit/Floor", "BackRoom", 2, 13, kHx1 + 0.1, kHz1 + 0.1, 0, 0.2, "WoodFloor"));
    h.child(floors);
    // Ceiling, open over the stairs; its top is the landing's floor.
    O ceil("Ceiling");
    // 3.2 - 3.0 = 0.2, so slabs with their top at kUpper have their underside at kCeiling1.
    double th = kUpper - kCeiling1;
    ceil.child(slab("kit/Ceiling", "West", kHx0 - 0.1, kHz0 - 0.1, 0.8, kHz1 + 0.1, kUpper, th));
    // This slab ends at z = 8.5 and the landing begins at 13, which leaves the stair hole between
    // them, x from 0.8 to 2.
    ceil.child(slab("kit/Ceiling", "StairSouth", 0.8, kHz0 - 0.1, 2, 8.5, kUpper, th));
    ceil.child(slab("kit/Ceiling", "Landing", 0.8, 13, 2, kHz1 + 0.1, kUpper, th, "WoodFloor"));
    ceil.child(slab("kit/Ceiling", "East", 2, kHz0 - 0.1, kHx1 + 0.1, kHz1 + 0.1, kUpper, th));
    h.child(ceil);
    O walls("Walls");
    outerWalls(walls, 0, kCeiling1, true, "kit/Wall");
    // Holds a pointer to the local walls, so its runs must come before walls is copied into h.
    Walls in{&walls, "kit/Wall"};
    double t = 0.12;
    // Openings are measured from z = 6, so these doors are centred at z = 9 and z = 15.
    in.run(-2, kHz0, -2, kHz1, 0, kCeiling1, t, {door(3), door(9)});
    // Spans x from -4.55 to -3.45, inside the nook that the next three runs close off between -4.8
    // and -3.2.
    in.run(kHx0, 12, -2, 12, 0, kCeiling1, t, {{4, 1.1, 0, 2.1}});
    in.run(-4.8, 12, -4.8, 13.4, 0, kCeiling1, t);
    in.run(-3.2, 12, -3.2, 13.4, 0, kCeiling1, t);
    // Starts and ends 0.06 further out, half the wall's thickness, to fill the nook's corners.
    in.run(-4.86, 13.4, -3.14, 13.4, 0, kCeiling1, t);
    in.run(2, kHz0, 2, kHz1, 0, kCeiling1, t, {door(1.2), door(8.8)});
    in.run(2, 13, kHx1, 13, 0, kCeiling1, t);
    in.run(6.6, 10.4, 6.6, 13, 0, kCeiling1, t, {door(1.3)});
    in.run(6.6, 10.4, kHx1, 10.4, 0, kCeiling1, t);
    // The stair shaft above the ceiling and the landing at its top.
    Walls shaft{&walls, "kit/Wall"};
    // Walls 2.4 high from 3.2 end at 5.6, exactly the underside of the lid, whose top is 5.8 and
    // thickness 0.2. The shaft runs to z = 14.2, past the hole's edge at 13, to leave room to
    // stand on the landing.
    shaft.run(0.8, 8.5, 0.8, 14.2, kUpper, 2.4, t);
    shaft.run(2, 8.5, 2, 14.2, kUpper, 2.4, t);
    shaft.run(0.74, 8.5, 2.06, 8.5, kUpper, 2.4, t);
    shaft.run(0.74, 14.2, 2.06, 14.2, kUpper, 2.4, t);
    walls.child(slab("kit/Ceiling", "ShaftLid", 0.74, 8.44, 2.06, 14.26, 5.8, 0.2));
    h.child(walls);
    O stairs = put("kit/Stairs", "Stairs", 1.4, 0, 8.5);
    h.child(stairs);
    O rail("StairRail");
    // The slope's length for a run of 4.48 and a rise of 3.2, about 5.5. The rise equals kUpper,
    // and 8.5 + 4.48 = 12.98 ends just before the landing's edge.
    double rl = std::hypot(4.48, 3.2);
    // The rail is placed by its middle: half the rise plus 1.0 for the hand, and half the run. The
    // negative pitch, about -35.5 degrees, lifts its far end; turn() could not do this, as it sets
    // only the heading.
    rail.at(0.84, 1.0 + 1.6, 8.5 + 2.24).euler(-std::atan2(3.2, 4.48) * 180 / kPi, 0, 0);
    rail.solid(v3(0.06, 0.06, rl), v3(0, 0, 0), kWoodDark);
    h.child(rail);
    h.child(put("kit/Box", "NewelPost", 0.84, 0, 8.45).scale(0.1, 1.1, 0.1));
    // Front and back door leaves, closed: the portals carry the player through.
    h.child(O("FrontDoorLeaf").at(0, 0, 6.03).look(v3(1.2, 2.2, 0.06), v3(0, 1.1, 0), kWoodDark));
    // x = 5.5 matches the back door in outerWalls, 13.6 measured from -8.1, and the size matches
    // that opening, so they must change together. look() draws the leaf without a collider.
    h.child(O("BackDoorLeaf").at(5.5, 0, 17.97).look(v3(1.2, 2.2, 0.06), v3(0, 1.1, 0), kWoodDark));
    root.child(h);

    O f("Furniture");
    // Living room.
    f.child(put("kit/Sofa", "Sofa", -5, 0, 6.75));
    f.child(put("kit/Table", "LivingTable", -5, 0, 8.6).scale(0.8, 0.65, 0.8));
    // Headings follow the wall a piece stands against: 270 for a wall on its +x side, 90 on its -x
    // side, 180 on its +z side and 0 on its -z side.
    f.child(put("kit/Shelf", "LivingShelf", -2.25, 0, 7.0, 270));
    f.child(put("kit/Drawers", "LivingDrawers", -7.65, 0, 7.6, 90));
    f.child(put("kit/Wardrobe", "MagicDrobeShell", -4, 0, 11.5, 180));
    // Applies to the child added last, so it must directly follow the wardrobe's line. It changes
    // the layer for this wardrobe alone, the one standing before the nook's opening.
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
    // Placed in the room's coordinates, not as a child of the desk, so moving the desk means
    // moving the lamp too.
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
    // Sits at the sink, the last of the four counters: 3.6 + 3 * 1.0 = 6.6.
    s.child(sound("Tap", "sounds/tap_drip.wav", 6.6, 0.95, 6.3, 0.3, 7));
    s.child(sound("Boards1", "sounds/boards_creak.wav", 0, 0.1, 10, 0.22, 8));
    s.child(sound("Boards2", "sounds/boards_creak.wav", -5, 0.1, 15, 0.2, 8));
    // Placed at the middle of the floor plan; the corners are 10 away horizontally, well within
    // its range of 20.
    s.child(sound("Wind", "sounds/wind_house.wav", 0, 2.5, 12, 0.18, 20));
    root.child(s);
    return root;
}

} // namespace gorvo::places
