// The pause menu's camera-sensitivity slider, as shipped: the value a player sets there is stored
// when the menu closes (Resume, Restart, Menu, Quit or Escape), so the next scene, a restart after a catch,
// or the next run starts with it.
#include "engine/core/input.h"
#include "engine/ui/ui.h"
#include "game/flow/game_manager.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

TEST(PauseSensitivity, TheSliderSetInThePauseMenuIsStoredWhenTheMenuCloses) {
    // The pause menu's buttons, and Escape, which closes it on the desktop.
    for (const char* button : {"Resume", "Restart", "Menu", "Quit", "Escape"}) {
        SCOPED_TRACE(button);
        testsupport::ShippedGame game(testsupport::ShippedGame::Adverts::Unsupported);
        Runtime& rt = game.rt;
        PrefsStore* store = game.store.get();
        ASSERT_TRUE(game.open("House1Floor"));
        rt.frame(1.0 / 60);
        Scene& s = *rt.scene();
        s.findPath("GameManager/Canvas/Controls/PauseButton")->get<Button>()->click();
        rt.frame(1.0 / 60);
        auto* slider = s.findPath("GameManager/Canvas/PauseMenu/SensSlider")->get<Slider>();
        ASSERT_NE(slider, nullptr);
        float chosen = slider->value > 40 ? 20 : 60;
        slider->setValue(chosen);
        if (std::string(button) == "Escape") {
            rt.input().queueKey(Key::Escape, true);
            rt.frame(1.0 / 60);
            rt.input().queueKey(Key::Escape, false);
            EXPECT_FALSE(s.findPath("GameManager/Canvas/PauseMenu")->activeSelf());
        } else {
            s.findPath(std::string("GameManager/Canvas/PauseMenu/") + button)->get<Button>()->click();
        }
        ASSERT_TRUE(store->hasKey("looksens"));
        EXPECT_FLOAT_EQ(store->getFloat("looksens"), chosen);
        if (std::string(button) == "Quit") continue; // the run ends
        // The menu opens at the end of the frame; the others are followed by a reload.
        if (std::string(button) != "Menu") {
            ASSERT_TRUE(game.open("House1Floor"));
        }
        rt.frame(1.0 / 60);
        rt.frame(1.0 / 60);
        auto* gm = rt.scene()->findObjectOfType<GameManager>();
        ASSERT_NE(gm, nullptr);
        GameObject* again = gm->SensSlider.get();
        ASSERT_NE(again, nullptr);
        EXPECT_FLOAT_EQ(again->get<Slider>()->value, chosen);
    }
}

} // namespace
} // namespace gorvo
