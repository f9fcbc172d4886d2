#pragma once
// Marks a way the story opens later (the boards laid across the broken bridge, the attic stair
// pulled down): it starts hidden, and the reachability check of the scene checker counts its
// colliders as if it were there. Things the story takes away (doors, boards across a closet)
// stay out of the navigation mesh by their layer instead ("Prop").
#include "engine/core/behaviour.h"

namespace gorvo {

class StoryWay : public Behaviour {};

} // namespace gorvo
