// The shipped test ground, run as the runner runs it: a finger drags the joystick forward, or the
// W key is held as a desktop player holds it; the player walks, its footsteps are heard, and far
// enough on the torch comes on.
#include "app/app.h"
#include "app/options.h"
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

struct WalkCase {
    const char* what;
    double seconds; // how long the finger holds the joystick forward
    bool torch;     // whether the walk passes the "FlashOnTrigger" spot at z 10
    bool keys;      // W held instead of a finger on the joystick
};

class PlayerTestGround : public ::testing::TestWithParam<WalkCase> {
protected:
    testsupport::ScratchFolder scratch{"testground"};
    fs::path dir = scratch.path;
};

TEST_P(PlayerTestGround, DraggingTheJoystickForwardWalksTheGround) {
    const WalkCase& c = GetParam();
    double up = 0.55 + c.seconds;
    if (c.keys)
        std::ofstream(dir / "walk.txt") << "0.55 key down W\n" << up << " key up W\n" << up + 0.5 << " quit\n";
    else
        std::ofstream(dir / "walk.txt") << "0.50 pointer down 0 300 300\n"
                                        << "0.55 pointer move 0 300 400\n"
                                        << up << " pointer up 0\n"
                                        << up + 0.5 << " quit\n";
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({"--headless", "--scene", "TestGround", "--data-dir", (dir / "data").string(),
                              "--script", (dir / "walk.txt").string(), "--trace", (dir / "t.jsonl").string(),
                              "--dump-scene"},
                             o, error))
        << error;
    std::ostringstream out, err;
    ASSERT_EQ(runGame(o, out, err), 0) << err.str();

    // FPSController\tactive\tPlayer\tx,y,z
    auto rows = testsupport::dumpRows(out.str());
    ASSERT_TRUE(rows.count("FPSController")) << out.str();
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(rows["FPSController"][3].c_str(), "%f,%f,%f", &x, &y, &z), 3);
    // The walk speed of the template (3 m/s) for as long as the finger held it forward, give or
    // take the three frames in which the first touch pointed up and to the right.
    EXPECT_NEAR(z, 3.0 * c.seconds, 0.25) << c.what;
    EXPECT_NEAR(x, 0.0f, 0.2f) << c.what;
    EXPECT_NEAR(y, 0.0f, 0.05f) << c.what;
    EXPECT_EQ(rows["FPSController/FlashLight/Beam"][1], c.torch ? "active" : "inactive") << c.what;

    int steps = 0, landings = 0;
    std::ifstream trace(dir / "t.jsonl");
    for (std::string line; std::getline(trace, line);) {
        auto j = nlohmann::json::parse(line);
        if (j["event"] != "sound_played" || j["object"] != "FPSController") continue;
        std::string clip = j["clip"];
        if (j["kind"] == "oneshot" && clip.rfind("sounds/footstep_", 0) == 0) ++steps;
        if (j["kind"] == "main" && clip == "sounds/land_wood.wav") ++landings;
    }
    // Two steps a second: the step cycle grows by twice the walk speed, a step every 3 units.
    EXPECT_NEAR(steps, 2 * c.seconds, 1.0) << c.what;
    EXPECT_EQ(landings, 1) << c.what << ": the one as the scene opens";
}

INSTANTIATE_TEST_SUITE_P(Walks, PlayerTestGround,
                         ::testing::Values(WalkCase{"two seconds", 2.0, false, false},
                                           WalkCase{"past the torch spot", 3.5, true, false},
                                           WalkCase{"W held for two seconds", 2.0, false, true}),
                         [](const auto& c) {
                             return std::string(c.param.torch ? "PastTheTorchSpot" : "TwoSeconds") +
                                    (c.param.keys ? "WithTheWKey" : "");
                         });

} // namespace
} // namespace gorvo
