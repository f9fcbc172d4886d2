// The window's mouse and touch reports as the engine's pointers.
#include "engine/render/window.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

using Kind = PointerEvent::Kind;
using Finger = PointerTranslator::Finger;

struct RendererPointers : ::testing::Test {
    PointerTranslator t;
    std::vector<PointerEvent> out;
    // A 640x360 window on a screen with two pixels a unit.
    void SetUp() override { t.setSizes(640, 360, 1280, 720); }
    std::vector<PointerEvent> take() { return std::exchange(out, {}); }
};

void expectEvents(const std::vector<PointerEvent>& got, const std::vector<PointerEvent>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].kind, want[i].kind) << i;
        EXPECT_EQ(got[i].id, want[i].id) << i;
        EXPECT_EQ(got[i].position, want[i].position) << i;
    }
}

TEST_F(RendererPointers, TheMouseIsPointerZeroInPixelsFromTheBottomLeft) {
    t.mouseMove(10, 10, false, out);
    EXPECT_TRUE(take().empty()) << "hovering presses nothing";
    t.mouseButton(true, 100, 50, false, out);
    t.mouseMove(120, 50, false, out);
    t.mouseButton(false, 150, 60, false, out);
    expectEvents(take(), {{Kind::Down, 0, {200, 620}},
                          {Kind::Move, 0, {240, 620}},
                          {Kind::Move, 0, {300, 600}}, // the release point, before the release
                          {Kind::Up, 0, {300, 600}}});
    // A release where the pointer already is needs no move.
    t.mouseButton(true, 0, 360, false, out);
    t.mouseButton(false, 0, 360, false, out);
    expectEvents(take(), {{Kind::Down, 0, {0, 0}}, {Kind::Up, 0, {0, 0}}});
}

TEST_F(RendererPointers, FingersGetStableIdsFromOneAndTheirMouseCopiesAreDropped) {
    t.finger(Finger::Down, 7, 100, 0.25f, 0.5f, out);
    t.mouseButton(true, 160, 180, true, out); // SDL's copy of that touch
    t.finger(Finger::Down, 7, 200, 0.75f, 0.5f, out);
    t.finger(Finger::Move, 7, 100, 0.25f, 0.25f, out);
    t.mouseMove(160, 90, true, out);
    t.finger(Finger::Up, 7, 100, 0.25f, 0.25f, out);
    t.mouseButton(false, 160, 90, true, out);
    // The lowest free id goes to the next finger; the one still down keeps its own.
    t.finger(Finger::Down, 7, 300, 0.5f, 1.0f, out);
    t.finger(Finger::Up, 7, 200, 1.0f, 0.0f, out);
    expectEvents(take(), {{Kind::Down, 1, {320, 360}},
                          {Kind::Down, 2, {960, 360}},
                          {Kind::Move, 1, {320, 540}},
                          {Kind::Up, 1, {320, 540}},
                          {Kind::Down, 1, {640, 0}},
                          {Kind::Move, 2, {1280, 720}},
                          {Kind::Up, 2, {1280, 720}}});
    EXPECT_EQ(t.fingersDown(), 1);
    // Reports for fingers we never saw go down are ignored.
    t.finger(Finger::Move, 9, 1, 0.1f, 0.1f, out);
    t.finger(Finger::Up, 9, 1, 0.1f, 0.1f, out);
    EXPECT_TRUE(take().empty());
}

TEST_F(RendererPointers, LosingFocusLiftsEverythingHeld) {
    t.mouseButton(true, 10, 10, false, out);
    t.finger(Finger::Down, 1, 1, 0.5f, 0.5f, out);
    take();
    t.releaseAll(out);
    expectEvents(take(), {{Kind::Up, 0, {20, 700}}, {Kind::Up, 1, {640, 360}}});
    t.mouseButton(false, 10, 10, false, out);
    EXPECT_TRUE(take().empty()) << "the late release is not a second one";
    EXPECT_EQ(t.fingersDown(), 0);
}

} // namespace
} // namespace gorvo
