// The scene checker's look at the screens' layout: buttons that lie over each other on a phone's
// screen while both can show (always-visible ones, a panel's own, a hidden one that something
// shows, a pair that meets only upright or on a tablet's 4:3 screen); texts cut off or over a
// button; a HUD text drawn over a panel opened over the game; and a scene whose "turn your phone"
// card stands in for its layout on a screen held upright.
#include "engine/scene/loader.h"
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// Builds one object as JSON text. The rect argument is spliced in after the type, so it has to be
// a bare list of members with no braces and no comma at either end. Nothing is escaped, so a quote
// in a name would break the scene file.
std::string button(const std::string& name, const std::string& rect, bool active = true) {
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [{"type": "UIRect", )" + rect + R"(}, {"type": "Button"}]})";
}

TEST(ButtonOverlapCheck, FindsButtonsThatCanShowTogetherAndLieOverEachOther) {
    testsupport::ScratchFolder scratch{"overlap"};
    const fs::path& dir = scratch.path;
    fs::create_directories(dir / "templates");
    const std::string topLeft =
        R"("anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [200, 80])";
    const std::string corner =
        R"("anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "size": [520, 80], "anchoredPosition": [-20, 20])";
    // Corner and Middle share one strip, 20 to 100 units above the bottom, so only the canvas
    // width decides. Corner starts 540 units from the right edge and Middle ends 50 past the
    // centre: at 1280 wide that is 740 against 690, a gap of 50. They meet once the canvas is
    // narrower than 1180, hence the shorter list of screens expected below.
    const std::string middle =
        R"("anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "size": [100, 80], "anchoredPosition": [0, 20])";
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "Buttons", "file": "buttons.json"}]})";
    // Held and Lone both start hidden, but Shows names Held in its Obj1 and nothing names Lone, so
    // only Held can meet A and B. Nothing names Panel either, yet X and Y count as a pair because
    // they appear together with it.
    std::ofstream(dir / "buttons.json") << R"({"objects": [
        {"name": "UI", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [)"
                                        << button("A", topLeft) << ",\n"
                                        << button("B", topLeft) << ",\n"
                                        << button("Lone", topLeft, false) << ",\n"
                                        << button("Held", topLeft, false) << ",\n"
                                        << R"({"name": "Panel", "active": false, "children": [)"
                                        << button("X", topLeft) << ", " << button("Y", topLeft) << "]},\n"
                                        << button("Corner", corner) << ",\n"
                                        << button("Middle", middle) << R"(]},
        {"name": "Shows", "components": [{"type": "TriggerAction", "Obj1": "UI/Held"}]}]})";

    std::vector<LoadError> errors;
    checkScenes({dir, dir / "assets"}, errors);
    std::string all;
    for (auto& e : errors) all += e.format() + "\n";

    // The texts are looked up as parts of the joined findings, so their order does not matter and
    // an entry may stop early: only the first and the last pin down the list of screens.
    const char* const expected[] = {
        "UI/A: UIRect.anchoredPosition: this button overlaps UI/B, and both can be on the screen at once "
        "(at 720x1280, 1280x720, 2400x1080, 800x480, 1600x720, 2732x2048)",
        "UI/A: UIRect.anchoredPosition: this button overlaps UI/Held",
        "UI/Panel/X: UIRect.anchoredPosition: this button overlaps UI/Panel/Y",
        "UI/Corner: UIRect.anchoredPosition: this button overlaps UI/Middle, and both can be on the screen "
        "at "
        "once (at 720x1280, 2732x2048)",
    };
    for (const char* e : expected) EXPECT_NE(all.find(e), std::string::npos) << e << "\n" << all;
    // The hidden button that nothing shows, and the panel's buttons against the others, pass.
    EXPECT_EQ(all.find("Lone"), std::string::npos) << all;
    EXPECT_EQ(all.find("overlaps UI/Panel/X"), std::string::npos) << all;
    EXPECT_EQ(all.find("UI/Panel/X: UIRect.anchoredPosition: this button overlaps UI/A"), std::string::npos)
        << all;
    // The count catches findings that the searches above do not name: A with B, A with Held, B
    // with Held, X with Y and Corner with Middle make five.
    EXPECT_EQ(errors.size(), 5u) << all; // and B over Held
}

// Writes a throwaway set of scenes, runs the scene checker on it and returns the findings joined
// one to a line, or an empty string when there are none. The names in files have to match the file
// entries in buildList.
std::string checked(const std::string& buildList,
                    const std::vector<std::pair<std::string, std::string>>& files) {
    testsupport::ScratchFolder scratch{"layout"};
    const fs::path& dir = scratch.path;
    fs::create_directories(dir / "templates");
    std::ofstream(dir / "build.json") << buildList;
    for (auto& [name, text] : files) std::ofstream(dir / name) << text;
    std::vector<LoadError> errors;
    checkScenes({dir, dir / "assets"}, errors);
    std::string all;
    for (auto& e : errors) all += e.format() + "\n";
    return all;
}

// Wide puts 42 characters at size 20 into a 100 by 30 box. Edge is centred on the right border, so
// 100 of its 200 units lie outside at any canvas width. Thought spans 100 to 190 units above the
// bottom and Jump 80 to 220, both centred, so the text runs across the button. Thought and Pause
// start hidden, and Shows names both so that they can appear.
TEST(ScreenLayoutCheck, FindsTextsCutOffOrOverButtonsAndHudTextsOverPanels) {
    std::string all = checked(R"({"scenes": [{"name": "Screens", "file": "screens.json"}]})",
                              {{"screens.json", R"({"objects": [
        {"name": "Game", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [
          {"name": "Pause", "active": false, "components": [
            {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
            {"type": "Image", "color": [0, 0, 0, 0.82]}]},
          {"name": "Wide", "components": [{"type": "UIRect", "size": [100, 30]},
            {"type": "Label", "text": "A sentence far too long for this small box", "fontSize": 20}]},
          {"name": "Edge", "components": [
            {"type": "UIRect", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [0.5, 0.5], "size": [200, 40]},
            {"type": "Image"}]}]},
        {"name": "HUD", "components": [{"type": "Canvas", "referenceResolution": [1280, 720], "sortOrder": 4}], "children": [
          {"name": "Thought", "active": false, "components": [
            {"type": "UIRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "size": [900, 90],
             "anchoredPosition": [0, 100]},
            {"type": "Label", "text": "I can hear him somewhere above me, walking.", "fontSize": 30,
             "horizontalAlign": "Center", "verticalAlign": "Middle"}]},
          {"name": "Jump", "components": [
            {"type": "UIRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "size": [140, 140],
             "anchoredPosition": [0, 80]},
            {"type": "Image"}, {"type": "Button"}]}]},
        {"name": "Shows", "components": [{"type": "TriggerAction", "Obj1": "HUD/Thought", "Obj2": "Game/Pause"}]}]})"}});

    const char* const expected[] = {
        "HUD/Thought: Label.size: its text lies over the button HUD/Jump (at 720x1280, 1280x720,",
        "Game/Pause: UIRect.size: the text of HUD/Thought is drawn over this panel (at 720x1280, 1280x720,",
        "Game/Wide: Label.size: its text \"A sentence far too long for this small box\" does not fit its "
        "rectangle",
        "Game/Edge: UIRect.size: it is cut off by the screen's edge (at 720x1280, 1280x720,",
    };
    for (const char* e : expected) EXPECT_NE(all.find(e), std::string::npos) << e << "\n" << all;
}

TEST(ScreenLayoutCheck, UprightScreensOfASceneWithTheTurnCardCheckOnlyTheCard) {
    // Two buttons at the two sides that meet only on a narrow upright screen.
    const std::string pair = R"(
          {"name": "Left", "components": [{"type": "UIRect", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5],
            "pivot": [0, 0.5], "anchoredPosition": [20, 0], "size": [400, 80]}, {"type": "Image"}, {"type": "Button"}]},
          {"name": "Right", "components": [{"type": "UIRect", "anchorMin": [1, 0.5], "anchorMax": [1, 0.5],
            "pivot": [1, 0.5], "anchoredPosition": [-20, 0], "size": [400, 80]}, {"type": "Image"}, {"type": "Button"}]})";
    // Both scenes get this same canvas, so the Turn object is the one difference between them.
    // Left ends 420 units from the left edge and Right starts 420 from the right edge, so they
    // overlap below a canvas width of 840; at 1280 there are 440 units between them.
    const std::string canvas =
        R"({"name": "UI", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}],
        "children": [)" +
        pair + "]}";
    std::string all = checked(
        R"({"scenes": [{"name": "Plain", "file": "plain.json"}, {"name": "Carded", "file": "carded.json"}]})",
        {{"plain.json", R"({"objects": [)" + canvas + "]}"},
         {"carded.json", R"({"objects": [)" + canvas + R"(,
            {"name": "Turn", "components": [{"type": "Canvas", "sortOrder": 100}, {"type": "TurnPhoneCard", "Card": "Turn/Card"}],
             "children": [{"name": "Card", "active": false, "components": [
               {"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}, {"type": "Image"}]}]}]})"}});
    // The plain scene is the control: it shows that the pair is reported when there is no card,
    // and the bracket closing after 720x1280 shows that no other screen is listed.
    EXPECT_NE(
        all.find(
            "plain.json: UI/Left: UIRect.anchoredPosition: this button overlaps UI/Right, and both can be on "
            "the screen at once (at 720x1280)"),
        std::string::npos)
        << all;
    // A finding starts with its file's name, so the name's absence means the carded scene gave
    // none, neither for the pair nor for the card.
    EXPECT_EQ(all.find("carded.json"), std::string::npos) << all;
}

} // namespace
} // namespace gorvo
