/*
 * Registers StoryWay and its Flag, so scene data can set it.
 */
#include "game/core/story_way.h"

#include "engine/scene/registry.h"

namespace gorvo {

GORVO_REGISTER(StoryWay) { c.field("Flag", &StoryWay::Flag); }

} // namespace gorvo
