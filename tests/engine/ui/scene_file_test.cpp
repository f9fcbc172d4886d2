// The settings panel of docs/ui.md, loaded from its scene file: layout on a bigger screen, the
// click binding, the slider and the covered look panel.
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "ui_fixture.h"

namespace gorvo::uitest {

// Loads a settings panel from scene text into a real runtime and uses it as a player would, with
// taps at screen positions. Two small behaviours stand in for game code and write what reaches
// them to a shared list through this pointer. The test points it at its own list before loading,
// taps and compares, and resets it at the end. The steps build on each other: the look panel is
// tapped while the settings are hidden, then the settings are shown, measured, used and finally
// drawn.
std::vector<std::string>* gSceneCalls = nullptr;

struct UiTestManager : Behaviour {
    // Only records the call and leaves the panel open, which is why the draw list at the end still
    // contains it. The pointer must be set before a click can arrive.
    void SettingsOff() { gSceneCalls->push_back("SettingsOff"); }
};
struct UiTestLook : Behaviour {
    void onPointerDown(const PointerRecord& p) override {
        gSceneCalls->push_back("look down " + fmt(p.position));
    }
};

// The scene text finds the class and the operation by these names, so they must match the "class"
// and "op" strings of the Close button's onClick.
GORVO_REGISTER(UiTestManager) {
    c.op("SettingsOff", &UiTestManager::SettingsOff);
}
// Nothing to bind: the scene only needs to create this type by name.
GORVO_REGISTER(UiTestLook) {}

namespace {

// docs/ui.md's example, with test classes for GameManager and Rotation_Panel.
const char* kSettingsScene = R"({
  "objects": [
    {"name": "GameManager", "tag": "GameManager", "components": [{"type": "UiTestManager"}]},
    {"name": "Canvas",
     "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "matchWidthOrHeight": 0.5}],
     "children": [
       {"name": "Look",
        "components": [{"type": "UIRect", "anchorMin": [0.5, 0], "anchorMax": [1, 1], "size": [0, 0]},
                       {"type": "Image", "color": [0, 0, 0, 0]},
                       {"type": "UiTestLook"}]},
       {"name": "Settings", "active": false,
        "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-200, -100]},
                       {"type": "Image", "color": [0, 0, 0, 0.8], "texture": "ui/panel.png"}],
        "children": [
          {"name": "Title",
           "components": [{"type": "UIRect", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                           "size": [0, 60], "anchoredPosition": [0, -20]},
                          {"type": "Label", "text": "Settings", "fontSize": 40, "color": [1, 1, 1, 1],
                           "horizontalAlign": "Center", "verticalAlign": "Middle"}]},
          {"name": "SensSlider",
           "components": [{"type": "UIRect", "size": [400, 30]},
                          {"type": "Image", "color": [0.3, 0.3, 0.3, 1]},
                          {"type": "Slider", "min": 0.5, "max": 10, "value": 2.5,
                           "fillRect": "Canvas/Settings/SensSlider/Fill",
                           "handleRect": "Canvas/Settings/SensSlider/Handle"}],
           "children": [
             {"name": "Fill",
              "components": [{"type": "UIRect", "size": [0, 0]},
                             {"type": "Image", "color": [0.8, 0.1, 0.1, 1], "raycastTarget": false}]},
             {"name": "Handle",
              "components": [{"type": "UIRect", "size": [20, 10]}, {"type": "Image", "texture": "ui/knob.png"}]}]},
          {"name": "Close",
           "components": [{"type": "UIRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                           "size": [160, 60], "anchoredPosition": [-20, 20]},
                          {"type": "Image", "texture": "ui/button.png"},
                          {"type": "Button",
                           "onClick": [{"object": "GameManager", "class": "UiTestManager", "op": "SettingsOff"}]}],
           "children": [
             {"name": "Text",
              "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                             {"type": "Label", "text": "Close", "horizontalAlign": "Center",
                              "verticalAlign": "Middle"}]}]}]}]}
  ]
})";

// Declared before the runtime, the list of calls outlives the scene whose behaviours write to it.
TEST(UiSceneFile, TheDocumentedSettingsPanelWorksAsWritten) {
    std::vector<std::string> calls;
    gSceneCalls = &calls;
    Runtime rt;
    Screen screen{1920, 1080}; // scale 1.5
    // Provided before loading; without it the size would be the 1280x720 default, and the
    // rectangles below would not match.
    rt.provide<Screen>(&screen);
    std::vector<std::string> errors;
    // The loader reports structured errors while the scene list takes strings, so each one is
    // formatted and passed on for the assertion message.
    rt.scenes().add({"Settings", [](Scene& s, std::vector<std::string>& errs) {
                         std::vector<LoadError> le;
                         bool ok = loadSceneText(s, kSettingsScene, "settings.json", le);
                         for (auto& e : le) errs.push_back(e.format());
                         return ok;
                     }});
    ASSERT_TRUE(rt.loadNow(0, &errors)) << (errors.empty() ? "" : errors[0]);
    Scene& scene = *rt.scene();
    auto frame = [&] { rt.frame(1.0 / 60.0); };
    // Press and release go into the same frame, which is enough for a click.
    auto tap = [&](Vec2 p) {
        rt.input().queuePointer({PointerEvent::Down, 1, p});
        rt.input().queuePointer({PointerEvent::Up, 1, p});
        frame();
    };

    // Look covers x from 960 to 1920. Settings is inactive and takes no press, though it lies
    // above.
    tap({1500, 500});
    EXPECT_EQ(calls, Lines{"look down 1500,500"});
    // Cleared so that the later comparison shows only what happens once the panel is open.
    calls.clear();

    // The path lookup finds the object although it is inactive.
    GameObject& settings = *scene.findPath("Canvas/Settings");
    settings.setActive(true);
    // Margins of 200 and 100 units are 300 and 150 pixels at scale 1.5: 1920 - 300 = 1620 and 1080
    // - 150 = 930, centred.
    EXPECT_EQ(screenRect(settings), (Rect{150, 75, 1620, 930}));
    // The title hangs from the panel's top edge at 1005: 30 pixels down, then 90 high, so y = 1005
    // - 30 - 90 = 885.
    EXPECT_EQ(screenRect(*scene.findPath("Canvas/Settings/Title")), (Rect{150, 885, 1620, 90}));
    GameObject& close = *scene.findPath("Canvas/Settings/Close");
    // The right edge is 1770 - 30 = 1740, less a width of 240 gives 1500; the bottom is 75 + 30 =
    // 105.
    EXPECT_EQ(screenRect(close), (Rect{1500, 105, 240, 90}));

    // The slider starts at its scene value, with its fill drawn up to it.
    GameObject& sens = *scene.findPath("Canvas/Settings/SensSlider");
    Slider& slider = *sens.get<Slider>();
    EXPECT_FLOAT_EQ(slider.value, 2.5f);
    // The fill's right anchor is the value's share of the range: (2.5 - 0.5) / (10 - 0.5).
    EXPECT_FLOAT_EQ(scene.findPath("Canvas/Settings/SensSlider/Fill")->get<UIRect>()->anchorMax.x,
                    2.0f / 9.5f);
    EXPECT_EQ(screenRect(sens), (Rect{660, 517.5f, 600, 45}));
    // A tap half way along sets the value to 0.5 + 0.5 * 9.5 = 5.25, so a press alone moves the
    // slider, without a drag.
    tap(screenCenter(sens));
    EXPECT_FLOAT_EQ(slider.value, 5.25f);

    // The panel covers the look panel; the close button's label lets the click through.
    tap({1500, 500});
    // The comparison after this tap checks both: no second "look down" from the covered panel, and
    // one call from the button.
    tap(screenCenter(close));
    EXPECT_EQ(calls, Lines{"SettingsOff"});

    std::vector<UIDrawItem> items;
    buildDrawList(scene, items);
    Lines drawn;
    for (auto& i : items) drawn.push_back(i.object->name());
    // Depth first, in the order of the scene text. Look is listed although its image is fully
    // transparent; the manager and the canvas draw nothing themselves.
    EXPECT_EQ(drawn, (Lines{"Look", "Settings", "Title", "SensSlider", "Fill", "Handle", "Close", "Text"}));
    gSceneCalls = nullptr;
}

} // namespace
} // namespace gorvo::uitest
