// The scene-file formatter: short things on one line, objects that hold objects one element a
// line, and never a change of meaning.
#include "engine/scene/scene_format.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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

} // namespace
} // namespace gorvo
