// Gorvo let out at the shipped upper floor's attic door: the attic stair is shown as the scene
// opens, after its navigation mesh was built, and he walks down it to his rounds on the floor
// below, past the player shut in a wardrobe.
#include "app/app.h"
#include "game/enemy/ai_character_control.h"
#include "game/enemy/lose_player.h"
#include "game/interaction/doors.h"
#include "game/player/for_cam_rotate.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

TEST(GorvoFromTheAttic, ComesDownThePulledDownStairToHisRoundsPastTheHiddenPlayer) {
    testsupport::ShippedGame game(testsupport::ShippedGame::Adverts::None, 4);
    game.store->setInt("StairAtticDowned", 1);
    game.store->setInt("GarageKey", 1);
    ASSERT_TRUE(game.open("House2Floor"));
    game.frames(2);
    Scene& s = game.scene();
    ASSERT_TRUE(s.findPath("Attic/StairDown")->activeInHierarchy());
    GameObject& gorvo = *s.findPath("AIThirdPersonController");
    AICharacterControl& brain = *gorvo.get<AICharacterControl>();
    GameObject& player = *s.findPath("FPSController");

    // The player shuts himself in the first bedroom's wardrobe before Gorvo comes.
    game.hideIn("Wardrobes/Wardrobe1");
    ASSERT_EQ(player.tag(), "Untagged");

    game.frames(60 * 8 + 30);
    ASSERT_TRUE(gorvo.activeInHierarchy()) << "let out 8 s after the scene opened";
    ASSERT_GT(gorvo.transform().position().y, 5.5f) << "at the attic door";

    // Down the stair and to a waypoint of the floor below within half a minute.
    bool reached = false;
    for (int i = 0; i < 60 * 30 && !reached; ++i) {
        game.frames(1);
        ASSERT_FALSE(brain.Stop) << "he saw the hidden player";
        ASSERT_FALSE(player.get<LosePlayer>()->Catched);
        Vec3 p = gorvo.transform().position();
        for (auto& w : brain.Waypoints)
            if (p.y < 3.6f && glm::distance(p, w->transform().position()) < 1.0f) reached = true;
    }
    EXPECT_TRUE(reached) << "stuck at " << gorvo.transform().position().x << ", "
                         << gorvo.transform().position().y << ", " << gorvo.transform().position().z;
}

} // namespace
} // namespace gorvo
