// The torch as shipped: it comes on in the shed, between the bed and the door, with a thought that
// says so; on the house's floors it comes on again where the player comes in.
#include "engine/ui/ui.h"
#include "game/player/flash_light.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

struct ShippedTorch : ::testing::Test, testsupport::ShippedGame {
    ShippedTorch() : ShippedGame(Adverts::Unsupported) {}
    bool torchOn() { return rt.scene()->findPath("FPSController/FlashLight")->get<FlashLight>()->FlashOn; }
};

TEST_F(ShippedTorch, InTheShedItComesOnWithAThoughtThatSaysSo) {
    store->setInt("WakeUpScene", 1);
    ASSERT_TRUE(open("Shed and Area"));
    frames(30);
    EXPECT_FALSE(torchOn()) << "woken by the bed, not yet";
    GameObject& player = *rt.scene()->findPath("FPSController");
    player.setActive(false);
    player.transform().setPosition({-14.6f, 0, -7.2f});
    player.setActive(true);
    frames(60);
    EXPECT_TRUE(torchOn());
    GameObject* thought = rt.scene()->findPath("StoryTexts/TorchThought/Panel/Message");
    ASSERT_NE(thought, nullptr);
    EXPECT_TRUE(thought->activeInHierarchy());
    EXPECT_NE(thought->get<Label>()->text.find("torch"), std::string::npos);
}

TEST_F(ShippedTorch, OnTheHouseFloorsItIsOnWhereThePlayerComesIn) {
    for (auto [scene, spawn] :
         {std::pair{"House1Floor", 0}, {"House1Floor", 1}, {"House1Floor", 2}, {"House2Floor", 0}}) {
        SCOPED_TRACE(std::string(scene) + " spawn " + std::to_string(spawn));
        store->setInt("PortalIndex", spawn);
        ASSERT_TRUE(open(scene));
        frames(10);
        EXPECT_TRUE(torchOn());
    }
}

} // namespace
} // namespace gorvo
