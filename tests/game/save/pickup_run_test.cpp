// A run of the shipped area scene: the player, waking in the shed, walks up to the first
// collectable (on the floor between the bed and the door) and takes it with the E key; the slot
// is in the store when the next run starts.
#include "app/app.h"
#include "app/options.h"
#include "engine/platform/prefs_store.h"
#include "tests/support/files.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

TEST(PickupRun, WalkingUpAndPressingETakesTheCollectableForGood) {
    testsupport::ScratchFolder scratch("pickup");
    fs::path dir = scratch.path;
    {
        // Woken up in the shed before: the area opens in play.
        auto woken = PrefsStore::open(PrefsStore::defaultFile(dir / "data"));
        woken->setInt("WakeUpScene", 1);
        woken->save();
    }
    std::ofstream(dir / "pick.txt") << "0.50 pointer down 0 300 300\n"
                                       "0.60 pointer move 0 300 400\n"
                                       "0.90 pointer up 0\n"
                                       "2.20 key down E\n"
                                       "2.25 key up E\n";
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({"--headless", "--scene", "Shed and Area", "--data-dir", (dir / "data").string(),
                              "--script", (dir / "pick.txt").string(), "--seconds", "2.5"},
                             o, error))
        << error;
    std::ostringstream out, err;
    ASSERT_EQ(runGame(o, out, err), 0) << err.str();

    auto store = PrefsStore::open(PrefsStore::defaultFile(dir / "data"));
    EXPECT_EQ(store->getInt("CollectIndex", 0), 1);
    EXPECT_EQ(store->getInt("CollectIndex1", -1), 0);
    store.reset();
}

} // namespace
} // namespace gorvo
