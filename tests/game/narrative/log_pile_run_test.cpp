// The log pile on the shipped grounds: the player walks up to the crates and acts; the planks go,
// the logs roll down onto the crates, they break, and the one that held a collectable shows it.
#include "engine/physics/physics.h"
#include "game/narrative/logs.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

TEST(LogPileRun, ReleasingThePileBreaksTheCratesAndTheCollectableCanBeTaken) {
    testsupport::ShippedGame game(testsupport::ShippedGame::Adverts::Supported);
    PrefsStore* store = game.store.get();
    store->setInt("WakeUpScene", 1); // woken up in the shed before: the area opens in play
    ASSERT_TRUE(game.open(2));
    game.seconds(0.2);
    Scene& s = game.scene();
    // The player stands west of the crates, facing them.
    GameObject* player = s.find("FPSController");
    ASSERT_NE(player, nullptr);
    auto walkTo = [&](Vec3 p) {
        player->transform().setPosition(p);
        player->transform().setEulerAngles({0, 90, 0});
        player->get<CharacterCapsule>()->move({0, -0.01f, 0});
        game.seconds(0.1);
    };
    walkTo({14.4f, 0.02f, -4.6f});
    Logs* pile = s.findPath("LogPile/Release")->get<Logs>();
    ASSERT_TRUE(pile->Active);
    GameObject* collectable = s.findPath("Pickups/Collect2");
    EXPECT_FALSE(collectable->activeSelf()); // inside its crate

    game.pressE();
    EXPECT_FALSE(s.findPath("LogPile/Planks")->activeSelf());
    EXPECT_FALSE(s.findPath("LogPile/Log0")->get<RigidBody>()->isKinematic);
    EXPECT_NE(s.find("LogRollSound"), nullptr);
    game.seconds(5);
    EXPECT_EQ(s.findPath("LogPile/Crate2"), nullptr) << "the crate with the collectable broke";
    EXPECT_TRUE(collectable->activeSelf());
    int standing = 0;
    for (const char* c : {"LogPile/Crate0", "LogPile/Crate1", "LogPile/Crate3"}) standing += s.findPath(c) != nullptr;
    EXPECT_LE(standing, 2) << "the logs break more than one crate";
    game.seconds(7.1);
    EXPECT_EQ(s.find("LogRollSound"), nullptr); // the sound is gone 12 s after the action

    walkTo({15.2f, 0.02f, -4.6f});
    game.pressE();
    game.seconds(0.2);
    EXPECT_EQ(store->getInt("CollectIndex2"), 1);
    EXPECT_EQ(s.findPath("Pickups/Collect2"), nullptr);
}

} // namespace
} // namespace gorvo
