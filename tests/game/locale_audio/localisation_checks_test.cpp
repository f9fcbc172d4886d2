// The scene checker on labels: every readable label has its three texts, and a Localisation is
// set up so that it can work.
#include "engine/core/runtime.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/scene/scene_checks.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

// Loads small scenes written as text, runs the scene checks on them without playing a frame, and
// returns the formatted findings about labels and localisation. Tests compare the number of
// findings and a piece of each message. label() builds the usual one-object scene, while the cases
// about marks and news labels spell out their own objects. Load errors are kept apart from
// findings and fail the test, so a malformed scene cannot pass as one without warnings.
std::vector<std::string> check(const std::string& objects, bool isTemplate = false) {
    auto store = PrefsStore::inMemory();
    Runtime rt;
    rt.setPrefs(store.get());
    Scene scene(rt, 0, "Checked");
    std::vector<LoadError> errors;
    EXPECT_TRUE(loadSceneText(scene, R"({"objects": [)" + objects + "]}", "checked.json", errors))
        << (errors.empty() ? "" : errors[0].format());
    std::vector<LoadError> out;
    std::vector<BuildListEntry> list;
    SceneCheckReport report(scene, "checked.json", list, isTemplate, out);
    runSceneChecks(report);
    std::vector<std::string> lines;
    for (auto& e : out)
        if (e.cls == "Label" || e.cls == "Localisation") lines.push_back(e.format());
    return lines;
}

// The strings are pasted in unescaped, so a quote in name or text would break the JSON. loc is a
// bare list of fields; left empty, the Localisation component is missing altogether, which the
// checker treats differently from one without texts.
std::string label(const std::string& name, const std::string& text, const std::string& loc = "") {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Label", "text": ")" + text + "\"}" +
           (loc.empty() ? "" : R"(, {"type": "Localisation", )" + loc + "}") + "]}";
}

TEST(LocalisationChecks, EveryReadableLabelNeedsItsThreeTexts) {
    // Language is set because a scene's first Localisation without it draws the fallback warning
    // tested further down, which would upset the counts here.
    const std::string all = R"("EnglishText": "Open", "SpanishText": "Abrir", "RussianText": "Открыть", "Language": 1)";
    struct Case {
        std::string object;
        const char* warning; // a piece of it; nullptr: none
    };
    // Words in either alphabet need translations. Numbers, punctuation, empty text and the game's
    // own name, in capitals or not and with a number beside it, do not.
    for (const Case& c : std::vector<Case>{
             {label("Door", "Open"), "checked.json: Door: Label.text: \"Open\" has no Localisation"},
             {label("Sign", "Закрыто"), "\"Закрыто\" has no Localisation"},
             {label("Count", "42"), nullptr},
             {label("Title", "GORVO"), nullptr},
             {label("Score", "3 Gorvo"), nullptr},
             {label("Empty", ""), nullptr},
             {label("Dots", "…"), nullptr},
             {label("Door", "Open", all), nullptr},
             {label("Door", "Open", R"("EnglishText": "Open", "SpanishText": "Abrir", "Language": 1)"),
              "Door: Localisation: \"Open\" has no Russian text"},
             {label("Door", "Open", R"("EnglishText": "Close", "SpanishText": "Cerrar", "RussianText": "Закрыть", "Language": 1)"),
              "the label shows \"Open\" but its English text is \"Close\""},
             {label("Button", "", R"("Language": 1)"), nullptr}, // a template's button before it has words
             {label("Button", "Open", R"("Language": 1)"), "\"Open\" has no English, Spanish, Russian text"},
         }) {
        auto w = check(c.object);
        SCOPED_TRACE(c.object);
        if (!c.warning) {
            // The message is evaluated only on failure, when w has at least one entry.
            EXPECT_TRUE(w.empty()) << w[0];
            continue;
        }
        // Exactly one: a label lacking all three texts gets a single warning that names them
        // together, not three.
        ASSERT_EQ(w.size(), 1u);
        EXPECT_NE(w[0].find(c.warning), std::string::npos) << w[0];
    }
}

TEST(LocalisationChecks, MarksNewsAndTheScenesFallback) {
    // The first label a scene creates decides what a device in another language sees.
    auto w = check(label("A", "Open", R"("EnglishText": "Open", "SpanishText": "Abrir", "RussianText": "Открыть")"));
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("falls back to Language 0"), std::string::npos) << w[0];
    EXPECT_TRUE(check(label("A", "Open", R"("EnglishText": "Open", "SpanishText": "Abrir", "RussianText": "Открыть")"),
                      true)
                    .empty()); // a template is not a scene

    // Two marks of three are set, which is the first finding. The Language object has no Label
    // either, yet only Stray, which sets nothing, is reported for that.
    w = check(R"({"name": "Language", "components": [{"type": "Localisation", "Language": 1, "EnglishMark": "M1", "SpanishMark": "M2"}]},
                 {"name": "M1"}, {"name": "M2"}, {"name": "Stray", "components": [{"type": "Localisation"}]})");
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NE(w[0].find("set all three marks or none"), std::string::npos) << w[0];
    EXPECT_NE(w[1].find("Stray: Localisation: sits on an object without a Label"), std::string::npos) << w[1];

    // The news label's source labels are the translations; the news label needs all three.
    w = check(R"({"name": "Language", "components": [{"type": "Localisation", "Language": 1}]},
                 {"name": "En", "components": [{"type": "Label", "text": "News"}]},
                 {"name": "Es", "components": [{"type": "Label", "text": "Novedades"}]},
                 {"name": "NewsText", "components": [{"type": "Label", "text": "News"},
                   {"type": "Localisation", "english": "En", "spanish": "Es"}]})");
    // Only the missing Russian source is reported. En and Es have no Localisation of their own,
    // but being named as sources by NewsText spares them the usual warning.
    ASSERT_EQ(w.size(), 1u);
    EXPECT_NE(w[0].find("NewsText: Localisation.english: the news label needs its three source labels"),
              std::string::npos)
        << w[0];
}

} // namespace
} // namespace gorvo
