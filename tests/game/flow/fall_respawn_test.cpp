// A player who falls out of the world is put back at the spawn point the scene began at.
#include "engine/core/runtime.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "game/flow/fall_respawn.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

// A fresh runtime loads this scene for each case, the player is dropped to a chosen height, and
// its position two frames later is compared with a spawn point or with where it started.
// PortalIndex is stored before the load, and one frame runs before the drop, so the scene has
// already begun with the player at its starting place. S0 and S1 differ on x, y and z, so the
// result tells them apart.
const char* kScene = R"({"objects": [
    {"name": "Manager", "tag": "GameManager", "components": [
        {"type": "GameManager", "SpawnPoint": ["Spawns/S0", "Spawns/S1"]}]},
    {"name": "Spawns", "children": [
        {"name": "S0", "position": [0, 0, 0]},
        {"name": "S1", "position": [10, 3.2, 20], "rotation": [0, 90, 0]}]},
    {"name": "Floor", "position": [0, -0.1, 0], "components": [{"type": "BoxCollider", "size": [60, 0.2, 60]}]},
    {"name": "FPSController", "tag": "Player", "position": [5, 0, 5], "components": [
        {"type": "CharacterCapsule", "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]}]},
    {"name": "Place", "components": [{"type": "FallRespawn", "MinHeight": -3}]}
]})";

TEST(FallRespawn, PutsAFallenPlayerBackAtTheSpawnPointOfThisVisit) {
    // MinHeight is -3 in the scene: -3.5 lies below it and brings a respawn, while -2.5 lies above
    // it, so the player stays there and the count stays 0.
    struct Case {
        const char* what;
        int portalIndex; // -1: none stored
        float fallTo;    // the player's height after its fall
        Vec3 expected;
        int respawns;
    } cases[] = {
        {"fell into the stream, came by portal 1", 1, -3.5f, {10, 3.2f, 20}, 1},
        {"fell through the floor on a new game", -1, -50, {0, 0, 0}, 1},
        // The scene kept the player where it stood: that is where it comes back.
        {"a portal index the scene has no spawn point for", 4, -20, {5, 0, 5}, 1},
        {"only down a step, still in the world", 1, -2.5f, {0, -2.5f, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto store = PrefsStore::inMemory();
        if (c.portalIndex >= 0) store->setInt("PortalIndex", c.portalIndex);
        Runtime rt;
        rt.setPrefs(store.get());
        rt.scenes().add({"Fall", sceneFromText(kScene, "fall.json")});
        std::vector<std::string> errors;
        ASSERT_TRUE(rt.loadNow(0, &errors)) << (errors.empty() ? "" : errors[0]);
        rt.frame(1.0 / 60);
        GameObject* player = rt.scene()->findWithTag("Player");
        // x and z become 0 as well, so the third case, expected back at {5, 0, 5}, cannot pass on
        // height alone.
        player->transform().setPosition({0, c.fallTo, 0});
        rt.frame(1.0 / 60);
        rt.frame(1.0 / 60);
        Vec3 p = player->transform().position();
        EXPECT_NEAR(p.x, c.expected.x, 1e-3);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3);
        EXPECT_NEAR(p.z, c.expected.z, 1e-3);
        EXPECT_TRUE(player->activeSelf());
        // The count is exact: after two frames a second respawn for the same fall would fail here.
        EXPECT_EQ(rt.scene()->findObjectOfType<FallRespawn>()->respawns(), c.respawns);
    }
}

} // namespace
} // namespace gorvo
