// What --check-scenes says about doors, portals, pickups and unlockers that the scene data got
// wrong: each fault once, named by object and field; the sound versions pass.
#include "engine/scene/loader.h"
#include "tests/support/files.h"

#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

TEST(DoorAndPortalChecks, EachFaultIsNamedByObjectAndField) {
    testsupport::ScratchFolder scratch("door-check");
    fs::path dir = scratch.path;
    fs::create_directories(dir / "templates");
    // Build order gives the scene numbers the portals use: Menu is 0, Yard 1, Hall 2. Each
    // temporary stream closes at the end of its statement, so the files are complete on disk
    // before checkScenes reads them.
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "Menu", "file": "menu.json"},
        {"name": "Yard", "file": "yard.json"}, {"name": "Hall", "file": "hall.json"}]})";
    std::ofstream(dir / "menu.json") << R"({"objects": []})";
    // The hall offers two spawn points.
    std::ofstream(dir / "hall.json") << R"({"objects": [
        {"name": "GM", "components": [{"type": "GameManager", "SpawnPoint": ["A", "B"]}]}, {"name": "A"}, {"name": "B"}]})";
    // Faulty objects sit beside sound ones. Hall's two spawn points allow PortalIndex 0 and 1, so
    // ToHall with 1 passes while TooFar with 2, just past the end, and Odd with 5 fail. Gate's
    // Unlocker shares its object with a LevelPortal and passes; Arch has the same HairPin Unlocker
    // alone and fails. Inside exists but has no components, and Wardrobe's reference to it is
    // still a fault. Lever has no PickUpSound either, yet passes with notCollect set.
    std::ofstream(dir / "yard.json") << R"({"objects": [
        {"name": "Sound"},
        {"name": "ToHall", "components": [{"type": "LevelPortal", "LevelManager": 2, "PortalIndex": 1}]},
        {"name": "ToNowhere", "components": [{"type": "LevelPortal", "LevelManager": 7}]},
        {"name": "TooFar", "components": [{"type": "LevelPortal", "LevelManager": 2, "PortalIndex": 2}]},
        {"name": "Odd", "components": [{"type": "LevelPortal", "LevelManager": 2, "PortalIndex": 5}]},
        {"name": "Gate", "components": [{"type": "Unlocker", "HairPin": true}, {"type": "LevelPortal", "LevelManager": 2}]},
        {"name": "Shed", "components": [{"type": "Unlocker", "GarageKey": true}]},
        {"name": "Arch", "components": [{"type": "Unlocker", "HairPin": true}]},
        {"name": "Inside"},
        {"name": "Wardrobe", "components": [{"type": "BoxCollider"}, {"type": "Doors", "HideTrigger": "Inside"}]},
        {"name": "CrowBar", "components": [{"type": "Collectables", "Comment": "Sound"}]},
        {"name": "HairPin", "components": [{"type": "Collectables", "PickUpSound": "Sound", "Comment": "Sound"}]},
        {"name": "Lever", "components": [{"type": "Collectables", "notCollect": true}]}]})";

    std::vector<LoadError> errors;
    checkScenes({dir, dir / "assets"}, errors);
    std::vector<std::string> got;
    for (auto& e : errors) got.push_back(e.path + " " + e.cls + "." + e.field);
    // Sorting keeps the comparison independent of the order in which faults are reported.
    // Duplicates are kept, so a fault reported twice, or one on a sound object, breaks the
    // equality below.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Arch Unlocker.HairPin", "CrowBar Collectables.PickUpSound",
                                             "Odd LevelPortal.PortalIndex", "Shed Unlocker.GarageKey",
                                             "ToNowhere LevelPortal.LevelManager", "TooFar LevelPortal.PortalIndex",
                                             "Wardrobe Doors.HideTrigger"}));
    std::string all;
    for (auto& e : errors) all += e.format() + "\n";
    // Only fragments of the messages are matched, so the text around them can change freely.
    EXPECT_NE(all.find("scene 7 is not in the build list"), std::string::npos) << all;
    EXPECT_NE(all.find("\"Hall\" has 2 spawn points"), std::string::npos) << all;
}

} // namespace
} // namespace gorvo
