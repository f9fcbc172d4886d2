// The shipped intro: two dialogue pages, then the choice; going to the house moves on at once,
// waiting in the car shows one more page first.
#include "engine/ui/ui.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

struct ShippedIntro : ::testing::Test, testsupport::ShippedGame {
    ShippedIntro() : ShippedGame(Adverts::Supported) {}
    void SetUp() override {
        ASSERT_TRUE(open(1));
        seconds(0.5);
    }
    bool shown(const char* path) { return rt.scene()->findPath(path)->activeInHierarchy(); }
    void click(const char* path) {
        rt.scene()->findPath(path)->get<Button>()->click();
        rt.frame(1.0 / 60);
    }
    int scene() { return rt.scenes().currentIndex(); } // the scene's index
};

TEST_F(ShippedIntro, GoingToTheHouseMovesOnAtOnce) {
    EXPECT_TRUE(shown("Story/Page0"));
    EXPECT_FALSE(shown("Story/Page1"));
    click("Story/Page0/Next");
    EXPECT_FALSE(shown("Story/Page0"));
    EXPECT_TRUE(shown("Story/Page1"));
    click("Story/Page1/Yes");
    EXPECT_FALSE(shown("Story/Page1"));
    seconds(1);
    EXPECT_EQ(scene(), 1);
    // The change must fall between 1 and 2.5 s after the choice.
    seconds(1.5);
    EXPECT_EQ(scene(), 2);
}

TEST_F(ShippedIntro, WaitingInTheCarTellsOfTheHourFirst) {
    click("Story/Page0/Next");
    click("Story/Page1/No");
    EXPECT_FALSE(shown("Story/Page1"));
    EXPECT_TRUE(shown("Story/Waiting"));
    // Still here at 5 s, gone by 7 s: well past the other answer's 2.5 s.
    seconds(5);
    EXPECT_EQ(scene(), 1);
    seconds(2);
    EXPECT_EQ(scene(), 2);
}

} // namespace
} // namespace gorvo
