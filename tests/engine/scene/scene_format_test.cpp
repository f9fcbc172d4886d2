// The scene-file formatter: short things on one line, objects that hold objects one element a
// line, and never a change of meaning.
#include "engine/core/files.h"
#include "engine/scene/scene_format.h"
#include "tests/support/files.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace gorvo {
namespace {

using OJson = nlohmann::ordered_json;

TEST(SceneFormat, KeepsMeaningAndOrderAndIsStable) {
    const std::string text = R"({"settings": {"ambient": [0.04, 0.04, 0.06], "fog": {"density": 0.04}},
      "objects": [{"name": "Spawn1", "position": [10, 0, 20.5], "rotation": [0, 180, 0]},
                  {"name": "Ж \"quoted\"", "children": [{"name": "Kid", "active": false}],
                   "components": [{"type": "Label", "text": "Hola, ¿qué tal?", "size": 1.0}]},
                  {"name": "Long", "keys": [)" +
                             [] {
                                 std::string s;
                                 for (int i = 0; i < 60; ++i) s += (i ? ", " : "") + std::to_string(i * 0.25);
                                 return s;
                             }() +
                             R"(]}]})";
    std::string error;
    auto once = formatSceneJson(text, error);
    ASSERT_TRUE(once) << error;
    // Same keys, same order, same values and number kinds (1.0 stays a float).
    EXPECT_EQ(OJson::parse(*once), OJson::parse(text));
    EXPECT_EQ(OJson::parse(*once).dump(), OJson::parse(text).dump());
    auto twice = formatSceneJson(*once, error);
    ASSERT_TRUE(twice);
    EXPECT_EQ(*twice, *once);
    // A spawn point is one line; an object with children is spread out; no line is too long.
    EXPECT_NE(once->find(R"({"name": "Spawn1", "position": [10, 0, 20.5], "rotation": [0, 180, 0]})"),
              std::string::npos);
    EXPECT_EQ(once->find("{\"name\": \"Ж"), std::string::npos);
    std::size_t start = 0;
    while (start < once->size()) {
        std::size_t end = once->find('\n', start);
        EXPECT_LE(end - start, 100u) << once->substr(start, end - start);
        start = end + 1;
    }
}

TEST(SceneFormat, BrokenTextIsReportedNotFormatted) {
    std::string error;
    EXPECT_FALSE(formatSceneJson("{\"objects\": [", error));
    EXPECT_FALSE(error.empty());
}

// The animation controllers keep the scenes' style: one run checks and formats both, and names an
// animation file as a scene's Animator names it. Other assets' JSON is not the formatter's.
TEST(SceneFormat, DataFilesAreTheScenesAndTheAnimations) {
    namespace fs = std::filesystem;
    testsupport::ScratchFolder scratch("format");
    fs::path dir = scratch.path;
    const std::string loose = "{\"parameters\":   [{\"name\": \"Open\", \"type\": \"trigger\"}]}";
    const std::string tidy = "{\"parameters\": [{\"name\": \"Open\", \"type\": \"trigger\"}]}\n";
    auto put = [&](const fs::path& file, const std::string& text) {
        fs::create_directories((dir / file).parent_path());
        std::ofstream(dir / file, std::ios::binary) << text;
    };
    put("scenes/menu.json", tidy);
    put("scenes/templates/Door.json", loose);
    put("assets/anim/door.json", loose);
    put("assets/anim/clips/walk.json", tidy);
    put("assets/anim/broken.json", "{\"clips\": ");
    put("assets/sounds/notes.json", loose);

    FormatResult check = formatDataFiles(dir / "scenes", dir / "assets", false);
    EXPECT_EQ(check.changed, (std::vector<std::string>{"templates/Door.json", "anim/door.json"}));
    ASSERT_EQ(check.broken.size(), 1u);
    EXPECT_EQ(check.broken[0].rfind("anim/broken.json: ", 0), 0u) << check.broken[0];
    std::string text;
    ASSERT_TRUE(readWholeFile(dir / "assets/anim/door.json", text));
    EXPECT_EQ(text, loose) << "a check writes nothing";

    FormatResult wrote = formatDataFiles(dir / "scenes", dir / "assets", true);
    EXPECT_EQ(wrote.changed, check.changed);
    ASSERT_TRUE(readWholeFile(dir / "assets/anim/door.json", text));
    EXPECT_EQ(text, tidy);
    ASSERT_TRUE(readWholeFile(dir / "assets/sounds/notes.json", text));
    EXPECT_EQ(text, loose);
    EXPECT_TRUE(formatDataFiles(dir / "scenes", dir / "assets", false).changed.empty());
}

} // namespace
} // namespace gorvo
