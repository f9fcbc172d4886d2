// A capture: the enemy reaches the player, leaves his marker and goes; the player's controls go,
// the view swings to the marker and the level starts again about 3.1 s later with what was
// stored kept and what was only carried lost.
#include "enemy_fixture.h"
#include "game/flow/game_manager.h"
#include "game/player/first_person_controller.h"
#include "game/player/for_cam_rotate.h"
#include "game/save/inventory.h"

namespace gorvo::enemytest {
namespace {

using EnemyCapture = EnemyFixture;

TEST_F(EnemyCapture, ACatchRestartsTheLevelWithTheStoredKeysKept) {
    gorvoAt = "[0, 0, 0]";
    playerAt = "[3, 0, 0.3]"; // to his right, out of sight
    store->setInt("levelmanager", 2);
    store->setInt("CrowBar", 1); // stored at the last portal
    store->setInt("WakeUpScene", 1);
    listen();
    load();
    frames(2);
    player().get<Inventory>()->GarageKey = 1; // taken since the last portal
    Vec3 startedAt = gorvoAtNow();

    putPlayer(startedAt + Vec3(1.0f, 0, 0.3f)); // into his reach
    int f = 0;
    while (!player().get<LosePlayer>()->Catched && f++ < 30) frames(1);
    ASSERT_TRUE(player().get<LosePlayer>()->Catched);
    double caughtAt = rt.time().unscaledTime();

    auto caught = events("player_caught");
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_EQ(caught[0]["enemy"], "AIThirdPersonController");
    bool trigger = false;
    for (auto& e : events("animator_trigger")) trigger |= e["trigger"] == "PlayerCatched";
    EXPECT_TRUE(trigger);
    EXPECT_FALSE(find("GameManager/Canvas/Controls")->activeSelf());
    EXPECT_FALSE(player().get<FirstPersonController>()->enabled());
    EXPECT_FALSE(player().get<ForCamRotate>()->enabled());
    EXPECT_FALSE(find("FPSController/PlayerView")->activeSelf());

    // His marker, 1.2 above where he stood; he is gone 0.1 s later.
    GameObject* marker = scene().findWithTag("ViewDirectionMarker");
    ASSERT_NE(marker, nullptr);
    Vec3 gorvoThen = gorvoAtNow();
    EXPECT_NEAR(marker->transform().position().y, gorvoThen.y + 1.2f, 0.01f);
    EXPECT_LT(flatDistance(marker->transform().position(), gorvoThen), 0.05f); // made in the physics step
    frames(5);
    EXPECT_NE(find("AIThirdPersonController"), nullptr);
    frames(2);
    EXPECT_EQ(find("AIThirdPersonController"), nullptr);

    // The view swings round to the marker.
    seconds(2);
    Vec3 look = player().transform().forward();
    Vec3 to = marker->transform().position() - player().transform().position();
    EXPECT_GT(dot(glm::normalize(Vec3(look.x, 0, look.z)), glm::normalize(Vec3(to.x, 0, to.z))), 0.99f);

    int before = static_cast<int>(events("scene_loaded").size());
    seconds(1.2);
    auto loads = events("scene_loaded");
    ASSERT_EQ(static_cast<int>(loads.size()), before + 1) << "one reload, though two restarts asked for it";
    EXPECT_NEAR(loads.back()["t"].get<double>() - caughtAt, 3.1, 3 * kFrame);
    EXPECT_EQ(loads.back()["name"], sceneName);

    EXPECT_EQ(store->getInt("levelmanager", 0), 2);
    EXPECT_EQ(store->getInt("WakeUpScene", 0), 1);
    EXPECT_EQ(player().get<Inventory>()->CrowBar, 1);
    EXPECT_EQ(player().get<Inventory>()->GarageKey, 0) << "carried only, not stored";
    EXPECT_FALSE(player().get<LosePlayer>()->Catched);
    EXPECT_NE(find("AIThirdPersonController"), nullptr) << "a new scene, a new enemy";
}

// His reach and his body reach the player's capsule and view one after another, each a contact
// of its own: the catch's steps run again, the trace tells of one catch.
TEST_F(EnemyCapture, ASecondContactIsNoSecondCatch) {
    objects = R"(, {"name": "Hand", "tag": "Enemy", "position": [-20, 0.9, -20], "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 0.5}, {"type": "RigidBody", "isKinematic": true}]})";
    gorvoAt = "[0, 0, 0]";
    playerAt = "[3, 0, 0.3]";
    listen();
    load();
    frames(2);
    putPlayer(gorvoAtNow() + Vec3(1.0f, 0, 0.3f));
    int f = 0;
    while (!player().get<LosePlayer>()->Catched && f++ < 30) frames(1);
    ASSERT_TRUE(player().get<LosePlayer>()->Catched);
    find("Hand")->transform().setPosition(player().transform().position() + Vec3(0, 0.9f, 0));
    frames(6);
    EXPECT_EQ(events("player_caught").size(), 1u);
    int fired = 0;
    for (auto& e : events("animator_trigger")) fired += e["trigger"] == "PlayerCatched";
    EXPECT_EQ(fired, 2) << "the steps of a catch run for each contact";
}

TEST_F(EnemyCapture, OnlyAnEnemyCatches) {
    // Something else walks into the player: nothing happens.
    objects = R"(, {"name": "Cart", "position": [20, 0.5, 20], "components": [
        {"type": "SphereCollider", "isTrigger": true, "radius": 1}, {"type": "RigidBody", "isKinematic": true}]})";
    playerAt = "[20, 0, 20]";
    load();
    seconds(0.5);
    EXPECT_FALSE(player().get<LosePlayer>()->Catched);
    EXPECT_TRUE(player().get<FirstPersonController>()->enabled());
}

TEST_F(EnemyCapture, AHiddenPlayerIsNotCaught) {
    gorvoAt = "[0, 0, 0]";
    playerAt = "[1, 0, 0.3]";
    load();
    player().setTag("Untagged"); // in a closed wardrobe
    seconds(0.5);
    EXPECT_EQ(scene().findWithTag("ViewDirectionMarker"), nullptr);
    EXPECT_NE(find("AIThirdPersonController"), nullptr);
    EXPECT_FALSE(player().get<LosePlayer>()->Catched)
        << "his reach goes through the wardrobe's walls, the catch does not";
}

} // namespace
} // namespace gorvo::enemytest
