#pragma once
// A scene built in code for the engine's own tests: the runtime's only scene, "Test", made anew
// on each load by whatever the test's `build` holds then, objects and components added by hand.
#include "engine/core/runtime.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gorvo::testsupport {

// Adds "Test" to the runtime's scenes; `build` (read at each load, empty builds nothing) must
// live as long as the runtime, as a fixture's member beside it does.
inline void addCodeBuiltScene(Runtime& rt, const std::function<void(Scene&)>& build) {
    rt.scenes().add({"Test", [&build](Scene& s, std::vector<std::string>&) {
                         if (build) build(s);
                         return true;
                     }});
}

// Loads "Test" (the first scene) and returns it; a failed load fails the test.
inline Scene& loadCodeBuiltScene(Runtime& rt) {
    EXPECT_TRUE(rt.loadNow(0));
    return *rt.scene();
}

} // namespace gorvo::testsupport
