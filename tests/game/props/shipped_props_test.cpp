// The props as shipped: each story scene's fog and ambient come from its FogChanger, the crow on
// the woodpile flies off when the torch's beam reaches it, and the house's lamps come on near the
// player.
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "game/props/fog_changer.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

struct ShippedProps : ::testing::Test, testsupport::ShippedGame {
    ShippedProps() : ShippedGame(Adverts::Supported) {
        store->setInt("WakeUpScene", 1); // woken up in the shed before: the grounds open in play
    }
    void open(int index) {
        ASSERT_TRUE(ShippedGame::open(index));
        seconds(0.1);
    }
    // Puts the player at `p` facing `heading`.
    void stand(Vec3 p, float heading) {
        GameObject* player = scene().find("FPSController");
        player->transform().setPosition(p);
        player->transform().setEulerAngles({0, heading, 0});
        player->get<CharacterCapsule>()->move({0, -0.01f, 0});
        seconds(0.05);
    }
    Light& light(const char* path) { return *scene().findPath(path)->get<Light>(); }
};

TEST_F(ShippedProps, EachStorySceneTakesItsFogAndAmbientFromItsFogChanger) {
    for (int index : {1, 2, 3, 4}) {
        SCOPED_TRACE(index);
        open(index);
        auto* changer = scene().findPath("Atmosphere")->get<FogChanger>();
        ASSERT_NE(changer, nullptr);
        RenderSettings& rs = *scene().module<RenderSettings>();
        EXPECT_TRUE(rs.fog().enabled);
        EXPECT_EQ(rs.fog().mode, FogMode::Linear);
        EXPECT_LT(rs.fog().start, rs.fog().end);
        EXPECT_FLOAT_EQ(rs.fog().color.b, changer->B / 255.0f);
        EXPECT_FLOAT_EQ(rs.ambientLight().g, changer->G_am / 255.0f);
        // The scene file says the same, so nothing jumps when the changer comes on.
        const auto& fog = scene().settings()["fog"];
        EXPECT_NEAR(fog["color"][2].get<float>(), changer->B / 255.0f, 1e-4);
    }
}

TEST_F(ShippedProps, TheCrowOnTheWoodpileFliesOffWhenTheTorchFindsIt) {
    open(2);
    GameObject* crow = scene().findPath("Crow");
    ASSERT_NE(crow, nullptr);
    stand({-10.2f, 0.02f, -12.5f}, 0); // south of the woodpile, looking north at it
    seconds(1);
    EXPECT_EQ(crow->get<Animator>()->currentStateName(), "Sitting"); // the torch is off
    // The torch comes on, pointing where the player looks.
    scene().findPath("FPSController/FlashLight")->transform().setEulerAngles({0, 0, 0});
    scene().findPath("FPSController/FlashLight/Beam")->setActive(true);
    seconds(0.2);
    EXPECT_EQ(crow->get<Animator>()->currentStateName(), "Sitting"); // 0.3 s after the beam reached it
    seconds(0.3);
    EXPECT_EQ(crow->get<Animator>()->currentStateName(), "Flying");
    seconds(2.3);
    EXPECT_FALSE(crow->activeSelf()); // gone when its flight ends
}

TEST_F(ShippedProps, TheHousesLampsComeOnNearThePlayerAndGoOutBehindThem) {
    open(3);
    stand({0, 0.02f, 7.2f}, 0); // inside the front door
    seconds(1.5);
    Light& kitchen = light("Place/Furniture/KitchenLamp/Light");
    Light& living = light("Place/Furniture/LivingLamp/Light");
    Light& hall = light("Place/Furniture/HallLamp/Light");
    EXPECT_TRUE(hall.enabled());
    EXPECT_NEAR(hall.intensity, 1.3f, 0.031f);
    EXPECT_FALSE(kitchen.enabled()); // too far: gone out
    EXPECT_FALSE(living.enabled());  // not in its room

    stand({4.5f, 0.02f, 9}, 0); // the kitchen, by distance
    seconds(1.5);
    EXPECT_TRUE(kitchen.enabled());
    EXPECT_NEAR(kitchen.intensity, 1.3f, 0.031f);

    stand({-5, 0.02f, 9}, 270); // the living room, by its volume
    seconds(1.5);
    EXPECT_TRUE(living.enabled());
    EXPECT_NEAR(living.intensity, 1.2f, 0.031f);
    EXPECT_FALSE(kitchen.enabled());
}

} // namespace
} // namespace gorvo
