// The intro's place: the road where the car broke down.
#include "tools/places/builders.h"

#include <cmath>

namespace gorvo::places {

// The intro: a road at night, the car that broke down, the house's lights far off.
O intro() {
    O root("Place");
    O g("Ground");
    g.child(slab("kit/Floor", "Road", -80, -3, 80, 3, 0, 0.2, "GroundFloor"));
    // The verge passes under the road as well, so it lies 0.02 lower; level with it, the two
    // surfaces would coincide and flicker.
    g.child(slab("kit/Floor", "Verge", -80, -40, 80, 90, -0.02, 0.2, "GrassFloor"));
    root.child(g);
    // The kit car's nose points along +z; the yaw of 90 turns it to +x, along the road, so the
    // nose ends at x = 2.1, just short of the hazard light.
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
    // The wall facing the road is at z = -6, so the panes at -6.02 stand slightly proud of it.
    for (double x : {-4.5, 4.5})
        for (double y : {1.5, 4.6})
            house.child(
                O("Window").at(x, y, -6.02).look(v3(1.2, 1.2, 0.05), v3(0, 0, 0), rgb(1, 0.78, 0.45)));
    O hl = put("kit/WindowGlow", "Glow", 0, 3, -7.5);
    // Replaces the kit glow's range of 3.5 and intensity of 0.9, too small to light this wall.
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
        // Sines instead of random numbers scatter the trees identically on every run.
        double x = -70 + i * 3.6 + std::sin(i * 2.1) * 1.5;
        double z = (i % 2 ? 1 : -1) * (7 + 4 * std::fabs(std::sin(i * 1.3)));
        // For example, i = 25 gives x = 21.2 and z = 10.5, which becomes 36.5.
        if (x > 10 && x < 40 && z > 0) z += 26; // the view to the house stays open
        trees.child(put("kit/TreeFar", "Tree" + std::to_string(i), x, 0, z, i * 41));
    }
    root.child(trees);
    // The pitch of 30 lifts the disc, 180 behind the origin, to 40 + 180 * sin 30 = 130 m.
    root.child(put("kit/Moon", "Moon", 0, 40, 0).euler(30, 200, 0));
    O s("Sounds");
    s.child(sound("Wind", "sounds/wind_trees.wav", -6, 4, 8, 0.4, 40));
    root.child(s);
    return root;
}

} // namespace gorvo::places
