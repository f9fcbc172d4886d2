// The scene checker finds buttons that lie over each other on a phone's screen while both can
// show: always-visible ones, a panel's own, a hidden one that something shows, and a pair that
// meets only on a tablet's 4:3 screen.
#include "engine/scene/loader.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

std::string button(const std::string& name, const std::string& rect, bool active = true) {
    return R"({"name": ")" + name + R"(", "active": )" + (active ? "true" : "false") +
           R"(, "components": [{"type": "UIRect", )" + rect + R"(}, {"type": "Button"}]})";
}

TEST(ButtonOverlapCheck, FindsButtonsThatCanShowTogetherAndLieOverEachOther) {
    fs::path dir = fs::temp_directory_path() / ("gorvo-overlap-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "templates");
    const std::string topLeft = R"("anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [200, 80])";
    const std::string corner =
        R"("anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "size": [520, 80], "anchoredPosition": [-20, 20])";
    const std::string middle =
        R"("anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "size": [100, 80], "anchoredPosition": [0, 20])";
    std::ofstream(dir / "build.json") << R"({"scenes": [{"name": "Buttons", "file": "buttons.json"}]})";
    std::ofstream(dir / "buttons.json")
        << R"({"objects": [
        {"name": "UI", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [)"
        << button("A", topLeft) << ",\n"
        << button("B", topLeft) << ",\n"
        << button("Lone", topLeft, false) << ",\n"
        << button("Held", topLeft, false) << ",\n"
        << R"({"name": "Panel", "active": false, "children": [)" << button("X", topLeft) << ", "
        << button("Y", topLeft) << "]},\n"
        << button("Corner", corner) << ",\n"
        << button("Middle", middle) << R"(]},
        {"name": "Shows", "components": [{"type": "TriggerAction", "Obj1": "UI/Held"}]}]})";

    std::vector<LoadError> errors;
    checkScenes({dir, dir / "assets"}, errors);
    fs::remove_all(dir);
    std::string all;
    for (auto& e : errors) all += e.format() + "\n";

    const char* const expected[] = {
        "UI/A: UIRect.anchoredPosition: this button overlaps UI/B, and both can be on the screen at once "
        "(at 2400x1080, 1600x720, 2732x2048, 1280x720)",
        "UI/A: UIRect.anchoredPosition: this button overlaps UI/Held",
        "UI/Panel/X: UIRect.anchoredPosition: this button overlaps UI/Panel/Y",
        "UI/Corner: UIRect.anchoredPosition: this button overlaps UI/Middle, and both can be on the screen at "
        "once (at 2732x2048)",
    };
    for (const char* e : expected) EXPECT_NE(all.find(e), std::string::npos) << e << "\n" << all;
    // The hidden button that nothing shows, and the panel's buttons against the others, pass.
    EXPECT_EQ(all.find("Lone"), std::string::npos) << all;
    EXPECT_EQ(all.find("overlaps UI/Panel/X"), std::string::npos) << all;
    EXPECT_EQ(all.find("UI/Panel/X: UIRect.anchoredPosition: this button overlaps UI/A"), std::string::npos)
        << all;
    EXPECT_EQ(errors.size(), 5u) << all; // and B over Held
}

} // namespace
} // namespace gorvo
