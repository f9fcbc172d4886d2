#pragma once
// The game's own build list, installed on a test's runtime as the game starts with it, so a test
// can load any shipped scene by name or index.
#include "engine/core/runtime.h"
#include "engine/scene/loader.h"

#include <vector>

namespace gorvo {

inline bool installShippedBuildList(Runtime& rt) {
    std::vector<BuildListEntry> list;
    std::vector<LoadError> errors;
    if (!loadBuildList(dataPaths().scenes / "build.json", list, errors)) return false;
    installBuildList(rt, list);
    return true;
}

} // namespace gorvo
