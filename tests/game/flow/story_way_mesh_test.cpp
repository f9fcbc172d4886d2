// The ways the story opens join the shipped scenes' navigation meshes once they are shown, though
// that is after the mesh was laid out: the boards laid across the broken bridge on the grounds and
// the attic stair pulled down on the upper floor, here as a scene opens with their flags stored.
#include "app/app.h"
#include "engine/nav/nav.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

struct Case {
    const char* name;
    const char* scene;
    std::vector<std::pair<const char*, int>> store;
    Vec3 from, to;
    bool reached;
};

struct StoryWayMesh : ::testing::TestWithParam<Case> {};

TEST_P(StoryWayMesh, APathGetsThereOnlyOnceTheWayIsShown) {
    const Case& c = GetParam();
    testsupport::ShippedGame game(testsupport::ShippedGame::Adverts::None, 4);
    game.store->setInt("WakeUpScene", 1);
    for (auto& [k, v] : c.store) game.store->setInt(k, v);
    ASSERT_TRUE(game.open(c.scene));
    // A way shown as the scene opens is in the mesh a few physics steps later.
    game.frames(6);
    auto path = findPath(game.scene(), c.from, c.to);
    ASSERT_FALSE(path.empty());
    float gap = glm::distance(path.back(), c.to);
    if (c.reached)
        EXPECT_LT(gap, 0.6f);
    else
        EXPECT_GT(gap, 2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, StoryWayMesh,
    ::testing::Values(
        // From the front door to collectable 1, past the stream.
        Case{"BridgeWithoutBoards", "Shed and Area", {}, {0, 0, 4.2f}, {-31, 0, 6}, false},
        Case{"BridgeWithBoards", "Shed and Area", {{"BridgeBoards", 1}}, {0, 0, 4.2f}, {-31, 0, 6}, true},
        // From the top of the stairs to the canister in the attic.
        Case{"AtticStairUp", "House2Floor", {}, {1.4f, 3.2f, 13.8f}, {1.4f, 6.0f, 7.2f}, false},
        Case{"AtticStairDown",
             "House2Floor",
             {{"StairAtticDowned", 1}},
             {1.4f, 3.2f, 13.8f},
             {1.4f, 6.0f, 7.2f},
             true}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace
} // namespace gorvo
