// A catch as shipped: the catch model turns his face to the player's camera, and a line says what
// happened ("Gorvo caught you", in the player's language) until the level starts again.
#include "engine/ui/ui.h"
#include "game/enemy/lose_player.h"
#include "game/player/for_cam_rotate.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

// Each language gets a game of its own, with its text as the trace label; the catch is staged by
// moving the player.
TEST(ShippedCatch, HisFaceIsTowardsTheCameraAndALineSaysWhatHappened) {
    struct Case {
        int language;
        const char* text;
    };
    for (Case c :
         {Case{1, "Gorvo caught you"}, Case{2, "Gorvo te ha atrapado"}, Case{3, "Горво тебя поймал"}}) {
        SCOPED_TRACE(c.text);
        testsupport::ShippedGame game(testsupport::ShippedGame::Adverts::Unsupported, 2);
        // Both keys are stored before the scene opens; with Language at 2 the Spanish line is
        // expected.
        game.store->setInt("checkDeviceLanguage", 1);
        game.store->setInt("Language", c.language);
        ASSERT_TRUE(game.open("House1Floor"));
        game.frames(1);
        Scene& s = game.scene();
        GameObject& player = *s.findPath("FPSController");
        // findPath returns the line although it is not active in the hierarchy yet, so this one
        // pointer serves before and after the catch.
        GameObject* line = s.findPath("FPSController/Catch/Caught/Panel/Text");
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(line->activeInHierarchy());
        // Gorvo walks into the player.
        GameObject& gorvo = *s.findWithTag("Enemy");
        // No frame runs between switching him off and on, so the next update already finds him 0.8
        // along x from the enemy.
        player.setActive(false);
        player.transform().setPosition(gorvo.transform().position() + Vec3(0.8f, 0, 0));
        player.setActive(true);
        // The wait ends at the catch or after 60 frames; the assertion below tells the two apart.
        int f = 0;
        while (!player.get<LosePlayer>()->Catched && f++ < 60) game.frames(1);
        ASSERT_TRUE(player.get<LosePlayer>()->Catched);
        game.frames(60);
        EXPECT_TRUE(line->activeInHierarchy());
        EXPECT_EQ(line->get<Label>()->text, c.text);
        Vec3 cam = s.findPath("FPSController/FirstPersonCharacter")->transform().position();
        Vec3 head = s.findPath("FPSController/Catch/Gorvo/Head")->transform().position();
        for (const char* part : {"EyeL", "EyeR", "Mouth"}) {
            Vec3 p =
                s.findPath(std::string("FPSController/Catch/Gorvo/Head/") + part)->transform().position();
            // Comparing distances works wherever the camera stands: a part turned away from it
            // would be farther off than the head's own position.
            EXPECT_LT(glm::distance(p, cam), glm::distance(head, cam))
                << part << " on the camera's side of his head";
        }
    }
}

} // namespace
} // namespace gorvo
