// Pointer routing: which element gets a press, per-pointer drags and releases, clicks.
#include "ui_fixture.h"

namespace gorvo::uitest {
namespace {

struct UiRouting : UiFixture {
    Button& button(GameObject& o, const std::string& name) {
        Button& b = o.add<Button>();
        b.onClick.add([this, name] { log.push_back(name + " click"); });
        return b;
    }
};

TEST_F(UiRouting, TwoFingersUseTwoElementsAtOnce) {
    GameObject& root = canvas();
    GameObject& stickArea = box(root, "Joystick", {0, 0, 640, 720});
    GameObject& lookArea = box(root, "Look", {640, 0, 640, 720});
    PointerProbe& stick = probe(stickArea, "stick");
    probe(lookArea, "look");

    down(1, {100, 100});
    down(2, {900, 300});
    frame();
    EXPECT_EQ(take(), (Lines{"stick down 1 100,100", "look down 2 900,300"}));

    // Several moves in one frame give one drag with the final, live position.
    move(1, {110, 100});
    move(1, {120, 105});
    move(2, {950, 300});
    frame();
    EXPECT_EQ(take(), (Lines{"stick drag 1 120,105", "look drag 2 950,300"}));
    ASSERT_NE(stick.held, nullptr);
    EXPECT_EQ(stick.held->position, Vec2(120, 105));

    frame();
    EXPECT_EQ(take(), Lines{}) << "no drag without movement";

    // The last move before a release is delivered before the release.
    move(2, {1000, 320});
    move(1, {130, 100});
    up(1, {130, 100});
    frame();
    EXPECT_EQ(take(), (Lines{"stick drag 1 130,100", "stick up 1 130,100", "look drag 2 1000,320"}));
    EXPECT_EQ(pointerOwner(scene(), 1), nullptr);
    EXPECT_EQ(pointerOwner(scene(), 2), &lookArea);

    // A second finger on the look panel: each pointer is its own press there too.
    down(1, {700, 100});
    frame();
    up(2, {1000, 320});
    frame();
    EXPECT_EQ(take(), (Lines{"look down 1 700,100", "look up 2 1000,320"}));
    EXPECT_EQ(pointerOwner(scene(), 1), &lookArea);
}

TEST_F(UiRouting, AClickNeedsPressAndReleaseOnTheSameButton) {
    GameObject& root = canvas();
    GameObject& a = box(root, "A", {100, 100, 100, 100});
    GameObject& b = box(root, "B", {300, 100, 100, 100});
    Button& ba = button(a, "A");
    Button& bb = button(b, "B");

    // Pressed on A, released on B: nothing.
    down(1, {150, 150});
    frame();
    EXPECT_EQ(ba.state(), Button::State::Pressed);
    move(1, {350, 150});
    frame();
    EXPECT_EQ(ba.state(), Button::State::Normal) << "dragged off, it no longer shows pressed";
    EXPECT_EQ(bb.state(), Button::State::Normal) << "a button never pressed is not pressed by a drag";
    up(1, {350, 150});
    frame();
    EXPECT_EQ(take(), Lines{});

    // Dragged off and back again, the release still clicks.
    down(1, {150, 150});
    frame();
    move(1, {350, 150});
    frame();
    move(1, {160, 150});
    frame();
    EXPECT_EQ(ba.state(), Button::State::Pressed);
    up(1, {160, 150});
    frame();
    EXPECT_EQ(take(), Lines{"A click"});
    EXPECT_EQ(ba.state(), Button::State::Normal);

    // Press and release queued for the same frame (the input script's click) click too.
    down(1, screenCenter(b));
    up(1, screenCenter(b));
    frame();
    EXPECT_EQ(take(), Lines{"B click"});

    // Pressed beside every button, released on one: nothing.
    down(1, {600, 600});
    frame();
    move(1, {350, 150});
    up(1, {350, 150});
    frame();
    EXPECT_EQ(take(), Lines{});

    // A button that is not interactable takes the press but neither shows it nor clicks.
    bb.interactable = false;
    down(1, {350, 150});
    frame();
    EXPECT_EQ(bb.state(), Button::State::Disabled);
    EXPECT_EQ(pointerOwner(scene(), 1), &b);
    up(1, {350, 150});
    frame();
    EXPECT_EQ(take(), Lines{});
}

TEST_F(UiRouting, PressGoesToTheTopmostElement) {
    GameObject& root = canvas();
    GameObject& under = box(root, "Under", {100, 100, 200, 200});
    GameObject& cover = box(root, "Cover", {150, 150, 200, 200});
    button(under, "Under");
    button(cover, "Cover");

    tap({200, 200});
    tap({120, 120});
    EXPECT_EQ(take(), (Lines{"Cover click", "Under click"})) << "the later sibling is on top";

    // A higher sort order wins over hierarchy order; equal orders go by hierarchy order.
    GameObject& high = canvas("High", 1);
    GameObject& later = canvas("Later", 0);
    GameObject& h = box(high, "H", {0, 0, 50, 50});
    GameObject& l = box(later, "L", {0, 0, 100, 100});
    button(h, "H");
    button(l, "L");
    EXPECT_EQ(pointerReceiver(scene(), {20, 20}), &h);
    EXPECT_EQ(pointerReceiver(scene(), {70, 70}), &l);
    EXPECT_EQ(pointerReceiver(scene(), {120, 120}), &under) << "L's canvas is above Root's but misses here";

    // A press on a decoration inside a button goes up to the button; a bare panel on top
    // swallows the press; a label (not a raycast target) lets it through.
    GameObject& icon = box(cover, "Icon", {150, 150, 20, 20});
    EXPECT_EQ(hitTest(scene(), {315, 315}), &icon);
    EXPECT_EQ(pointerReceiver(scene(), {315, 315}), &cover);
    GameObject& text = box(root, "Text", {0, 0, 1280, 720}, false);
    text.add<Label>().text = "over everything";
    EXPECT_EQ(pointerReceiver(scene(), {315, 315}), &cover);
    GameObject& panel = box(root, "Panel", {300, 300, 100, 100});
    EXPECT_EQ(hitTest(scene(), {315, 315}), &panel);
    EXPECT_EQ(pointerReceiver(scene(), {315, 315}), nullptr);
    tap({315, 315});
    EXPECT_EQ(take(), Lines{});
}

// Ways of taking the cover away; with any of them the press reaches the button below.
struct HideCase {
    const char* what;
    void (*hide)(GameObject& cover, GameObject& coverCanvas);
};
const HideCase kHideCases[] = {
    {"object inactive", [](GameObject& c, GameObject&) { c.setActive(false); }},
    {"parent inactive", [](GameObject& c, GameObject&) { c.transform().parent()->setActive(false); }},
    {"image disabled", [](GameObject& c, GameObject&) { c.get<Image>()->setEnabled(false); }},
    {"not a raycast target", [](GameObject& c, GameObject&) { c.get<Image>()->raycastTarget = false; }},
    {"canvas disabled", [](GameObject&, GameObject& cv) { cv.get<Canvas>()->setEnabled(false); }},
    {"canvas object inactive", [](GameObject&, GameObject& cv) { cv.setActive(false); }},
};

class UiHidden : public UiRouting, public ::testing::WithParamInterface<HideCase> {};

TEST_P(UiHidden, InactiveElementsTakeNoPress) {
    GameObject& root = canvas();
    GameObject& below = box(root, "Below", {100, 100, 200, 200});
    button(below, "Below");
    GameObject& overlay = canvas("Overlay", 1);
    GameObject& group = box(overlay, "Group", {0, 0, 1280, 720}, false);
    GameObject& cover = box(group, "Cover", {100, 100, 200, 200});
    probe(cover, "cover");

    tap({150, 150});
    EXPECT_EQ(take(), (Lines{"cover down 1 150,150", "cover up 1 150,150"})) << "shown, the cover takes it";
    GetParam().hide(cover, overlay);
    tap({150, 150});
    EXPECT_EQ(take(), Lines{"Below click"}) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Cases, UiHidden, ::testing::ValuesIn(kHideCases));

TEST_F(UiRouting, AReceiverHiddenWhilePressedGetsNothingMore) {
    GameObject& root = canvas();
    GameObject& below = box(root, "Below", {0, 0, 400, 400});
    probe(below, "below");
    GameObject& a = box(root, "A", {100, 100, 100, 100});
    probe(a, "a");
    button(a, "A");

    down(1, {150, 150});
    frame();
    a.setActive(false);
    move(1, {160, 150});
    up(1, {160, 150});
    frame();
    EXPECT_EQ(take(), Lines{"a down 1 150,150"})
        << "no drag, release or click, and nothing for the element below";

    // Destroyed while pressed: the release finds nothing and nothing breaks.
    a.setActive(true);
    down(2, {150, 150});
    frame();
    scene().destroyNow(a);
    up(2, {150, 150});
    frame();
    EXPECT_EQ(take(), Lines{"a down 2 150,150"});
    EXPECT_EQ(pointerOwner(scene(), 2), nullptr);
}

} // namespace
} // namespace gorvo::uitest
