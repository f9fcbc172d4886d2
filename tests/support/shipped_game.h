#pragma once
// The shipped game in a test's own process, headless (null backends): the game's own build list,
// installed as the game starts with it, on a runtime with an in-memory store and, if the test
// asks, the advert service, so a test can open any shipped scene by name or index.
#include "engine/core/runtime.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "tests/support/drive.h"

#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace gorvo {

// The game's build list on a runtime of a test's own.
bool installShippedBuildList(Runtime& rt);
// The same list, each scene handed to `more` once it is built (for an object of the test's own).
bool installShippedBuildList(Runtime& rt, std::function<void(Scene&)> more);

namespace testsupport {

// As the store says a player left it; the test sets the store's keys before it opens a scene.
struct ShippedGame : Driving {
    // No advert service; one that says adverts are not supported here; one that shows them.
    enum class Adverts { None, Unsupported, Supported };

    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    std::unique_ptr<AdsService> ads;
    Runtime rt;
    bool listed = false; // the build list was read and installed

    explicit ShippedGame(Adverts adverts = Adverts::None, std::uint64_t seed = 1);

    // Opens a shipped scene; says why it did not.
    ::testing::AssertionResult open(int index);
    ::testing::AssertionResult open(const std::string& name);
    Scene& scene() { return *rt.scene(); }
    // The player steps into the wardrobe at `path` (onto its "Inside", looking out) and pulls its
    // door open and shut.
    void hideIn(const std::string& path);
};

} // namespace testsupport
} // namespace gorvo
