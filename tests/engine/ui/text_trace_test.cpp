// The "text_shown" trace event: a label is reported when it comes into view and when its text
// changes while in view, never while it is hidden.
#include "tests/engine/ui/ui_fixture.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace gorvo {
namespace {

using uitest::Lines;

struct TextTrace : uitest::UiFixture {
    // The process id in the name keeps test processes that run at the same time from writing to
    // one another's trace.
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("gorvo-text-trace-" + std::to_string(::getpid()) + ".jsonl");
    void SetUp() override {
        UiFixture::SetUp();
        ASSERT_TRUE(rt.trace().open(file));
    }
    void TearDown() override {
        // Closed first, so that nothing is still writing to the file when it is deleted.
        rt.trace().close();
        std::filesystem::remove(file);
        UiFixture::TearDown();
    }
    // The box is made without an Image, so the Label is the only graphic on the object.
    Label& label(GameObject& parent, const std::string& name, const std::string& text) {
        Label& l = box(parent, name, {0, 0, 300, 40}, false).add<Label>();
        l.text = text;
        return l;
    }
    // "object: text" for every text_shown so far.
    Lines shown() {
        // Each call reads the file from its start, so the result is cumulative and later checks
        // repeat the lines expected earlier. The trace is still open here, so the checks count on
        // events having reached the file by the time frame() returns.
        Lines out;
        std::ifstream in(file);
        std::string line;
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line);
            if (j["event"] == "text_shown")
                out.push_back(j["object"].get<std::string>() + ": " + j["text"].get<std::string>());
        }
        return out;
    }
};

TEST_F(TextTrace, ALabelIsReportedWhenItComesIntoViewAndWhenItsTextChangesThere) {
    GameObject& root = canvas();
    Label& hint = label(root, "Hint", "Locked.");
    Label& panel = label(root, "Panel", "Loading…");
    panel.object().setActive(false);
    frame();
    frame();
    EXPECT_EQ(shown(), (Lines{"Canvas/Hint: Locked."})) << "once, not every frame";

    hint.text = "Locked. Maybe a key is somewhere in the house.";
    // Panel is reported with the text it holds when it comes into view, so "Loading…" never shows
    // up in the expected lines.
    panel.text = "Loading… 50%"; // hidden: not seen
    frame();
    panel.object().setActive(true);
    frame();
    // Hint keeps its text through this, so the fourth expected line comes from its return to view
    // alone.
    hint.object().setActive(false);
    frame();
    hint.object().setActive(true); // back in view: seen again
    frame();
    EXPECT_EQ(shown(), (Lines{"Canvas/Hint: Locked.", "Canvas/Hint: Locked. Maybe a key is somewhere in the house.",
                              "Canvas/Panel: Loading… 50%",
                              "Canvas/Hint: Locked. Maybe a key is somewhere in the house."}));
}

TEST_F(TextTrace, EmptyTransparentDisabledOrUnderAHiddenCanvasIsNotInView) {
    GameObject& root = canvas();
    label(root, "Empty", "");
    label(root, "Clear", "invisible").color.a = 0;
    label(root, "Off", "disabled").setEnabled(false);
    GameObject& hidden = canvas("Hidden", 1);
    label(hidden, "Text", "under a hidden canvas");
    // Only the Canvas component is turned off here; its object and the label under it stay active.
    hidden.get<Canvas>()->setEnabled(false);
    frame();
    EXPECT_EQ(shown(), Lines{});
    // The text stays the same: alpha going from 0 to 1 is enough to count as coming into view.
    root.transform().find("Clear")->get<Label>()->color.a = 1; // faded in
    frame();
    EXPECT_EQ(shown(), (Lines{"Canvas/Clear: invisible"}));
}

} // namespace
} // namespace gorvo
