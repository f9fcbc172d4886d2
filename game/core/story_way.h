#pragma once
// Marks a way the story opens later (the boards laid across the broken bridge, the attic stair
// pulled down): it starts hidden, and the reachability check of the scene checker counts its
// colliders as if it were there. Things the story takes away (doors, boards across a closet)
// stay out of the navigation mesh by their layer instead ("Prop"). With a `Flag` (a world flag's
// key, "BridgeBoards") the world condition shows it when that flag is set, and on every later
// opening of the scene.
#include "engine/core/behaviour.h"

#include <string>

namespace gorvo {

class StoryWay : public Behaviour {
public:
    std::string Flag;
};

} // namespace gorvo
