// Anchored layout under a scaled canvas, the helpers behaviours use, and the draw list.
#include "ui_fixture.h"

#include <cmath>

namespace gorvo::uitest {
namespace {

// One row of the layout table. The size and position fields are in canvas units, before scaling,
// while expected is in screen pixels measured from the bottom left with y going up. The screen
// values must be whole numbers, because the test casts them to int.
struct LayoutCase {
    const char* what;
    Vec2 screen;
    Canvas::ScaleMode mode;
    float match;
    Vec2 anchorMin, anchorMax, pivot, size, position;
    Rect expected;
};

// The expected numbers follow one rule: size is the anchor span plus size times scale, and the
// pivot sits at the anchor point plus position times scale. For the top right row the pivot lands
// at (1270, 710), and a 100 by 100 box hanging from its top right corner starts at (1170, 610).
// With margins, 1280 - 40 leaves a width of 1240, and the centred pivot splits the 40 into 20 on
// each side.
const LayoutCase kLayoutCases[] = {
    {"centred point",
     {1280, 720},
     Canvas::ScaleMode::ScaleWithScreenSize,
     0.5f,
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {100, 50},
     {0, 0},
     {590, 335, 100, 50}},
    {"bottom left with offset",
     {1280, 720},
     Canvas::ScaleMode::ScaleWithScreenSize,
     0.5f,
     {0, 0},
     {0, 0},
     {0, 0},
     {200, 100},
     {10, 20},
     {10, 20, 200, 100}},
    {"top right, pivot in its corner",
     {1280, 720},
     Canvas::ScaleMode::ScaleWithScreenSize,
     0.5f,
     {1, 1},
     {1, 1},
     {1, 1},
     {100, 100},
     {-10, -10},
     {1170, 610, 100, 100}},
    {"pivot off centre moves the box around it",
     {1280, 720},
     Canvas::ScaleMode::ScaleWithScreenSize,
     0.5f,
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0, 1},
     {100, 50},
     {0, 0},
     {640, 310, 100, 50}},
    {"stretched over the whole canvas",
     {1280, 720},
     Canvas::ScaleMode::ScaleWithScreenSize,
     0.5f,
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {0, 0, 1280, 720}},
    {"stretched with margins (negative size)",
     {1280, 720},
     Canvas::ScaleMode::ScaleWithScreenSize,
     0.5f,
     {0, 0},
     {1, 1},
     {0.5f, 0.5f},
     {-40, -20},
     {0, 0},
     {20, 10, 1240, 700}},
    {"left half, the joystick's area",
     {1280, 720},
     Canvas::ScaleMode::ScaleWithScreenSize,
     0.5f,
     {0, 0},
     {0.5f, 1},
     {0.5f, 0.5f},
     {0, 0},
     {0, 0},
     {0, 0, 640, 720}},
    {"twice the reference: everything doubles",
     {2560, 1440},
     Canvas::ScaleMode::ScaleWithScreenSize,
     0.5f,
     {0, 0},
     {0, 0},
     {0, 0},
     {200, 100},
     {10, 20},
     {20, 40, 400, 200}},
    {"constant pixel size ignores the screen",
     {2560, 1440},
     Canvas::ScaleMode::ConstantPixelSize,
     0.5f,
     {0, 0},
     {0, 0},
     {0, 0},
     {200, 100},
     {10, 20},
     {10, 20, 200, 100}},
    {"wider screen matched by height: scale 1",
     {1920, 720},
     Canvas::ScaleMode::ScaleWithScreenSize,
     1,
     {1, 1},
     {1, 1},
     {1, 1},
     {100, 100},
     {-10, -10},
     {1810, 610, 100, 100}},
    {"wider screen matched by width: scale 1.5",
     {1920, 720},
     Canvas::ScaleMode::ScaleWithScreenSize,
     0,
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {100, 50},
     {0, 0},
     {885, 322.5f, 150, 75}},
    {"stretch keeps to the screen, the offset scales",
     {1920, 720},
     Canvas::ScaleMode::ScaleWithScreenSize,
     0,
     {0, 0},
     {1, 0},
     {0, 0},
     {0, 40},
     {0, 10},
     {0, 15, 1920, 60}},
};

// Joins the headless fixture with the table, so each row runs in a fresh runtime and scene and
// nothing carries over between rows.
class UiLayout : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(UiLayout, AnchoredRectUnderScaledCanvas) {
    const LayoutCase& c = GetParam();
    // The runtime holds the address of this member, so assigning to it resizes the screen the
    // layout sees. A local Screen would change nothing.
    screen = {static_cast<int>(c.screen.x), static_cast<int>(c.screen.y)};
    GameObject& root = canvas();
    Canvas& cv = *root.get<Canvas>();
    cv.scaleMode = c.mode;
    cv.matchWidthOrHeight = c.match;
    GameObject& o = scene().create("Box", &root);
    UIRect& r = o.add<UIRect>();
    r.anchorMin = c.anchorMin;
    r.anchorMax = c.anchorMax;
    r.pivot = c.pivot;
    r.size = c.size;
    r.anchoredPosition = c.position;
    // The comparison allows 1e-3 of a pixel because the scale goes through float arithmetic.
    Rect got = screenRect(o);
    EXPECT_NEAR(got.x, c.expected.x, 1e-3) << c.what;
    EXPECT_NEAR(got.y, c.expected.y, 1e-3) << c.what;
    EXPECT_NEAR(got.width, c.expected.width, 1e-3) << c.what;
    EXPECT_NEAR(got.height, c.expected.height, 1e-3) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, UiLayout, ::testing::ValuesIn(kLayoutCases));

// The width ratio is 1920 / 1280 = 1.5 and the height ratio is 1. Blending their logarithms gives
// about 1.2247, whereas a plain average would give 1.25, far outside the tolerance.
TEST_F(UiFixture, UiCanvasScaleBlendsWidthAndHeightOnALogScale) {
    GameObject& root = canvas();
    Canvas& c = *root.get<Canvas>();
    c.matchWidthOrHeight = 0.5f;
    // 1.5 times as wide, as high: half way is sqrt(1.5).
    EXPECT_NEAR(Canvas::scaleFor(c, {1920, 720}), std::sqrt(1.5f), 1e-5);
    // A zero reference width leaves no ratio to work with, so the scale falls back to 1 and one
    // warning is logged.
    c.referenceResolution = {0, 720};
    EXPECT_EQ(Canvas::scaleFor(c, {1920, 720}), 1.0f);
    EXPECT_EQ(warnings.size(), 1u) << "a broken reference resolution is reported";
    EXPECT_EQ(Canvas::scaleFor(c, {0, 0}), 1.0f);
}

// Follows one rectangle down through a panel and a group without a UIRect, then changes it through
// the run-time helpers. At scale 2, canvas units and pixels differ, so mixing them up would show
// in the numbers.
TEST_F(UiFixture, UiNestedLayoutAndRunTimeHelpers) {
    screen = {2560, 1440}; // scale 2
    GameObject& root = canvas();
    GameObject& panel = box(root, "Panel", {100, 100, 400, 200});
    // An object without a UIRect passes its parent's rectangle on.
    GameObject& group = scene().create("Group", &panel);
    GameObject& child = scene().create("Child", &group);
    UIRect& r = child.add<UIRect>();
    r.anchorMin = {0.5f, 0};
    r.anchorMax = {1, 1};
    r.pivot = {0, 0};
    r.size = {-20, 0};
    r.anchoredPosition = {10, 0};

    EXPECT_EQ(screenRect(panel), (Rect{200, 200, 800, 400}));
    EXPECT_EQ(screenRect(group), screenRect(panel));
    // In canvas units the panel starts at 100 and is 400 wide, so the anchors span 300 to 500. The
    // offset moves the left edge to 310 and the size of -20 cuts the width from 200 to 180.
    // Doubled, that is 620 and 360.
    EXPECT_EQ(screenRect(child), (Rect{620, 200, 360, 400}));
    EXPECT_EQ(r.rectSize(), Vec2(180, 200)) << "canvas units, whatever the screen";
    EXPECT_EQ(screenCenter(child), Vec2(800, 400));

    // Moving the pivot to a screen point, as the joystick ring follows the finger.
    r.setScreenPosition({100, 100});
    EXPECT_EQ(r.screenPosition(), Vec2(100, 100));
    // Pixel (100, 100) is (50, 50) in canvas units, and the anchor point is at (300, 100), so the
    // offset becomes (-250, -50). The helper changes the offset and leaves the anchors as they
    // are.
    EXPECT_EQ(r.anchoredPosition, Vec2(-250, -50));
    r.setAnchoredPosition({0, 0});
    r.setSize({-200, 0});
    // A size of -200 uses up the whole 200 unit anchor span, so the width is exactly zero while
    // the left edge stays on the anchor, at 300 * 2 = 600.
    EXPECT_EQ(screenRect(child), (Rect{600, 200, 0, 400}));

    // A hidden element keeps its rectangle; an object outside every canvas has none.
    panel.setActive(false);
    EXPECT_EQ(screenRect(panel), (Rect{200, 200, 800, 400}));
    GameObject& world = scene().create("World");
    EXPECT_EQ(screenRect(world), Rect{});
    EXPECT_EQ(canvasOf(world), nullptr);
    EXPECT_EQ(canvasOf(child), root.get<Canvas>());
}

// Top is created first but has the higher sort order, so its box has to come last in the list.
// That shows the order comes from sorting canvases and not from creation alone.
TEST_F(UiFixture, UiDrawListOrderTintAndFontScale) {
    screen = {2560, 1440};
    GameObject& top = canvas("Top", 5);
    GameObject& bottom = canvas("Bottom", 0);
    GameObject& b1 = box(bottom, "B1", {0, 0, 10, 10});
    b1.add<Label>().fontSize = 20;
    box(b1, "B1Child", {0, 0, 5, 5});
    GameObject& hidden = box(bottom, "Hidden", {0, 0, 5, 5});
    hidden.setActive(false);
    GameObject& b2 = box(bottom, "B2", {0, 0, 10, 10});
    box(top, "T1", {200, 200, 10, 10});
    // A nested canvas is a layer of its own, above its parent when the orders are equal.
    GameObject& nested = canvas("Nested", 0, &bottom);
    // Anchors and pivot in the corner put the nested origin at (50, 50) whatever its size, which
    // is where N1's 100 pixel offset comes from.
    UIRect& nr = nested.add<UIRect>();
    nr.anchorMin = nr.anchorMax = nr.pivot = {0, 0};
    nr.anchoredPosition = {50, 50};
    box(nested, "N1", {0, 0, 10, 10});
    Button& button = b2.add<Button>();
    button.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    b2.get<Image>()->color = {1, 0, 0, 0.8f};

    auto names = [&] {
        // The list is built afresh on every call, so the same lambda shows the effect of later
        // changes to the scene.
        std::vector<UIDrawItem> items;
        buildDrawList(scene(), items);
        Lines out;
        for (auto& i : items) out.push_back(i.object->name() + (i.label ? ":label" : ""));
        return out;
    };
    EXPECT_EQ(names(), (Lines{"B1", "B1:label", "B1Child", "B2", "N1", "T1"}));

    down(1, {10, 10}); // inside B2, the topmost there
    // The press is only queued until a frame runs. Without this the button would not be pressed
    // yet and B2 would keep its untinted colour.
    frame();
    std::vector<UIDrawItem> items;
    buildDrawList(scene(), items);
    // An assertion that stops the test, since the lines below index up to items[5]. The indexes
    // follow the name order checked above: 1 is B1's label, 3 is B2, 4 is N1 and 5 is T1.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[1].fontPixels, 40);
    EXPECT_EQ(items[3].color, (Color{0.5f, 0, 0, 0.8f})) << "the pressed tint multiplies the image";
    EXPECT_EQ(items[4].rect, (Rect{100, 100, 20, 20}));
    EXPECT_EQ(items[4].canvasSortOrder, 0);
    EXPECT_EQ(items[5].canvasSortOrder, 5);

    bottom.get<Canvas>()->setEnabled(false);
    EXPECT_EQ(names(), (Lines{"T1"})) << "a disabled canvas hides its nested canvases too";
}

// The pairs around 16384x15 and 16384x16 pin the smallest accepted side at 16.
TEST(UiScreen, ParsesTheScreenOption) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
    } cases[] = {{"1280x720", true, 1280, 720},  {"800X600", true, 800, 600},
                 {"1920", false, 0, 0},          {"0x720", false, 0, 0},
                 {"-5x10", false, 0, 0},         {"12x3y", false, 0, 0},
                 {"100000x100000", false, 0, 0}, {"16384x15", false, 0, 0},
                 {"16384x16", true, 16384, 16},  {"", false, 0, 0}};
    for (auto& c : cases) {
        // Starts at 1 by 1, a size no accepted row has, so a parser that returned true without
        // writing the result would be caught.
        Screen s{1, 1};
        std::string error;
        EXPECT_EQ(parseScreenSize(c.text, s, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(s.width, c.w);
            EXPECT_EQ(s.height, c.h);
        } else {
            EXPECT_NE(error.find("WIDTHxHEIGHT"), std::string::npos) << c.text;
        }
    }
    // No Screen is provided to this runtime, unlike the fixture's, so the size has to come from
    // the fallback.
    Runtime rt;
    EXPECT_EQ(screenSize(rt), Vec2(1280, 720)) << "headless default";
}

} // namespace
} // namespace gorvo::uitest
