// The checker's walk through a story scene: what cannot be reached on foot from the spawn
// points, and what stands inside a wall, is named; a way the story opens later counts.
#include "engine/core/module.h"
#include "engine/core/runtime.h"
#include "engine/scene/loader.h"
#include "engine/scene/scene_checks.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

// One scene text is loaded under a given scene name, the scene checks run over it, and the tests
// search the joined messages. Home's ground ends at x = 5 and Far's begins at 8; the inactive
// Bridge spans 4.5 to 8.5 and joins them, counted because it carries a StoryWay. The Island begins
// at 28, with nothing leading to it. Wall fills z 0.6 to 5, and Door, on the Prop layer that
// navigation leaves out, fills z -0.6 to 0.6 beside it.
const char* kScene = R"({"settings": {"navigation": {"agentRadius": 0.35, "agentHeight": 1.8, "layers": ["Default", "Ground"]}},
  "objects": [
    {"name": "Manager", "tag": "GameManager", "components": [{"type": "GameManager", "SpawnPoint": ["S0"]}]},
    {"name": "S0", "position": [-3, 0, 0]},
    {"name": "Home", "position": [0, -0.1, 0], "components": [{"type": "BoxCollider", "size": [10, 0.2, 10], "layer": "Ground"}]},
    {"name": "Wall", "position": [2.2, 1.5, 2.8], "components": [{"type": "BoxCollider", "size": [0.4, 3, 4.4]}]},
    {"name": "Far", "position": [10, -0.1, 0], "components": [{"type": "BoxCollider", "size": [4, 0.2, 4], "layer": "Ground"}]},
    {"name": "Island", "position": [30, -0.1, 0], "components": [{"type": "BoxCollider", "size": [4, 0.2, 4], "layer": "Ground"}]},
    {"name": "Bridge", "active": false, "position": [6.5, -0.1, 0], "components": [
      {"type": "BoxCollider", "size": [4, 0.2, 1.6], "layer": "Ground"}, {"type": "StoryWay"}]},
    {"name": "Door", "position": [2.2, 0, 0], "components": [{"type": "BoxCollider", "size": [0.4, 2, 1.2], "center": [0, 1, 0], "layer": "Prop"}]},
    {"name": "Near", "tag": "Waypoint", "position": [0, 0, -3]},
    {"name": "PastTheBridge", "tag": "Waypoint", "position": [10, 0, 1]},
    {"name": "OnTheIsland", "tag": "Waypoint", "position": [30, 0, 0]},
    {"name": "InTheWall", "tag": "Waypoint", "position": [2.2, 0, 3]},
    {"name": "InTheDoorway", "tag": "Waypoint", "position": [2.2, 0, 0]}
  ]})";

std::string check(const std::string& sceneName) {
    Runtime rt;
    Scene s(rt, 3, sceneName);
    std::vector<LoadError> errors;
    // EXPECT rather than ASSERT, since ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(loadSceneText(s, kScene, "walk.json", errors));
    // No frame is run here, so the modules' step after loading is called by hand, before the
    // checks that need its result.
    for (auto& m : s.modules()) m->afterLoad();
    std::vector<BuildListEntry> list;
    // The report adds to the same errors the loader filled, so the returned text holds the
    // messages of both.
    SceneCheckReport report(s, "walk.json", list, false, errors);
    runSceneChecks(report);
    std::string all;
    for (auto& e : errors) all += e.format() + "\n";
    return all;
}

TEST(PlaceChecks, NamesWhatCannotBeWalkedToAndWhatStandsInAWall) {
    std::string all = check("House1Floor");
    // Looks at each place the name occurs, and from there to the end of that line, so the name
    // must come before the phrase. It matches parts of words too: a new object whose name contains
    // another's could give a false match.
    auto warned = [&](const std::string& name, const std::string& what) {
        for (std::size_t at = all.find(name); at != std::string::npos; at = all.find(name, at + 1)) {
            std::size_t end = all.find('\n', at);
            if (all.substr(at, end - at).find(what) != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(warned("OnTheIsland", "cannot be reached on foot")) << all;
    EXPECT_TRUE(warned("InTheWall", "stands inside Wall")) << all;
    for (const char* fine : {"Near", "PastTheBridge", "InTheDoorway", "S0"}) {
        EXPECT_FALSE(warned(fine, "cannot be reached")) << fine << "\n" << all;
        EXPECT_FALSE(warned(fine, "stands inside")) << fine << "\n" << all;
    }
    // A point inside a wall gets that one message and is not also reported as out of reach.
    EXPECT_FALSE(warned("InTheWall", "cannot be reached")) << all;
    // Other scenes (the menu, the arena) are not walked.
    EXPECT_EQ(check("Menu").find("cannot be reached"), std::string::npos);
}

} // namespace
} // namespace gorvo
