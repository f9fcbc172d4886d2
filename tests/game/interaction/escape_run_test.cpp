// The escape on the shipped grounds, played by the playtest bot as a player plays it: with the
// garage key, the hair pin and the canister, from the back door to the garage, its door opened,
// the gate's lever pulled, the tank filled, the drive out through the gate to the ending panel,
// and the world saved. Without the canister the car only says that its tank is empty.
#include "app/app.h"
#include "app/options.h"
#include "engine/core/log.h"
#include "engine/platform/prefs_store.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

struct EscapeRun : ::testing::Test {
    testsupport::ScratchFolder scratch{"escape"};
    fs::path dir = scratch.path;
    std::string log;   // what the last run logged
    std::string scene; // its objects at the end (--dump-scene)

    // A player who has woken up in the shed, been through the house and came out of its back
    // door with these items.
    void holding(bool canister) {
        auto store = PrefsStore::open(PrefsStore::defaultFile(dir / "data"));
        store->setInt("WakeUpScene", 1);
        store->setInt("PortalIndex", 2);
        store->setInt("levelmanager", 1);
        store->setInt("GarageKey", 1);
        store->setInt("HairPin", 1);
        store->setInt("Canister", canister ? 1 : 0);
        store->save();
    }
    // Plays `route` on "Shed and Area"; the run's trace, one event a line.
    std::vector<nlohmann::json> play(const std::string& route) {
        std::ofstream(dir / "escape.route") << route;
        Options o;
        std::string error;
        EXPECT_TRUE(parseOptions({"--headless", "--scene", "Shed and Area", "--data-dir", (dir / "data").string(),
                                  "--bot", (dir / "escape.route").string(), "--trace", (dir / "t.jsonl").string(), "--dump-scene"},
                                 o, error))
            << error;
        std::ostringstream out, err;
        log.clear();
        {
            testsupport::LogCapture capture(log);
            EXPECT_EQ(runGame(o, out, err), 0) << err.str();
        }
        scene = out.str();
        return testsupport::traceEvents(dir / "t.jsonl");
    }
    static int count(const std::vector<nlohmann::json>& events, const std::string& event, const std::string& key,
                     const std::string& value) {
        int n = 0;
        for (auto& e : events)
            if (e["event"] == event && e.contains(key) && e[key].get<std::string>().find(value) != std::string::npos) ++n;
        return n;
    }
};

const char* kToTheCar = R"(# From the back door round to the garage's door, open it, pull the gate's lever, back to the car.
goto GarageDoor within 1.6
use
wait 2
goto GateLever within 1.1
use
wait 1
goto Garage/Car within 3.2
)";

TEST_F(EscapeRun, WithTheCanisterTheCarDrivesOutThroughTheGateToTheEnding) {
    holding(true);
    auto events = play(std::string(kToTheCar) + R"(use
wait 3.5
use
until text "You got away" timeout 20
wait 2
)");
    EXPECT_EQ(count(events, "animator_trigger", "trigger", "TankFill"), 1);
    EXPECT_EQ(count(events, "animator_trigger", "trigger", "CarEscape"), 1);
    EXPECT_EQ(count(events, "animator_trigger", "object", "GarageDoor"), 1); // opened; the car's uses leave it be
    EXPECT_EQ(count(events, "text_shown", "text", "The tank is empty."), 0);
    EXPECT_EQ(count(events, "text_shown", "text", "The gate is closed."), 0);
    EXPECT_GE(count(events, "text_shown", "object", "EndingPanel"), 1);
    EXPECT_EQ(log.find("fell out of the world"), std::string::npos) << "handed back on the road, the player stands on it";
    // The panel alone: the on-screen controls (and the album's button with them) are put away.
    EXPECT_NE(scene.find("GameManager/Canvas/Controls\tinactive"), std::string::npos);
    // The world is saved at the ending: the grounds' own flag among the others.
    auto store = PrefsStore::open(PrefsStore::defaultFile(dir / "data"));
    EXPECT_EQ(store->getInt("GorvoArea", 0), 1);
    EXPECT_EQ(store->getInt("CarEscaped", 0), 1); // set by the drive when it reaches the road
    EXPECT_TRUE(store->hasKey("StairAtticDowned"));
}

TEST_F(EscapeRun, WithoutTheCanisterTheTankIsEmpty) {
    holding(false);
    auto events = play(std::string(kToTheCar) + R"(use
until text "The tank is empty." timeout 2
)");
    EXPECT_EQ(count(events, "text_shown", "text", "The tank is empty."), 1);
    EXPECT_EQ(count(events, "animator_trigger", "trigger", "TankFill"), 0);
}

} // namespace
} // namespace gorvo
