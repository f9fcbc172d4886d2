/*
 * Refreshes the floor flags from one ray per frame, for FirstPersonController to choose its step,
 * jump and landing clips by.
 */
#include "game/player/floor_scanner.h"

#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

void FloorScanner::onFrame() {
    Transform& t = transform();
    auto hit = raycast(scene(), t.position(), t.rotation() * -kUp, Range);
    if (!hit) return;
    const GameObject& floor = *hit->object;
    // Each hit rewrites all four flags, so a floor with none of these tags clears them, unlike a
    // miss, which returns above.
    WoodFloor = floor.compareTag(names::kWoodFloor);
    GrassFloor = floor.compareTag(names::kGrassFloor);
    StoneFloor = floor.compareTag(names::kStoneFloor);
    GroundFloor = floor.compareTag(names::kGroundFloor);
}

GORVO_REGISTER(FloorScanner) {
    c.field("Range", &FloorScanner::Range)
        .field("WoodFloor", &FloorScanner::WoodFloor)
        .field("GrassFloor", &FloorScanner::GrassFloor)
        .field("StoneFloor", &FloorScanner::StoneFloor)
        .field("GroundFloor", &FloorScanner::GroundFloor);
}

} // namespace gorvo
