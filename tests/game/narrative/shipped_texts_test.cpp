// The story's texts as shipped: every note and comment on the route opens in the language
// chosen, and the trace's text_shown says what the player read.
#include "engine/platform/device_language.h"
#include "engine/ui/ui.h"
#include "game/locale_audio/localisation.h"
#include "game/narrative/messages.h"
#include "tests/support/files.h"
#include "tests/support/shipped_game.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace gorvo {
namespace {

struct ShippedTexts : ::testing::Test {
    DeviceLanguage device{"ru"}; // outlives the game, which reads it
    testsupport::ShippedGame game{testsupport::ShippedGame::Adverts::Supported};
    Runtime& rt = game.rt;
    std::filesystem::path trace = testsupport::testPath("texts", ".jsonl");
    void SetUp() override { rt.provide<DeviceLanguage>(&device); }
    void TearDown() override { std::filesystem::remove(trace); }
    // What text_shown reported for objects under `prefix`.
    std::vector<std::string> shownUnder(const std::string& prefix) {
        rt.trace().close();
        std::vector<std::string> out;
        for (auto& j : testsupport::traceEvents(trace, "text_shown"))
            if (j["object"].get<std::string>().rfind(prefix, 0) == 0) out.push_back(j["text"]);
        return out;
    }
};

TEST_F(ShippedTexts, EveryNoteAndCommentOnTheRouteReadsInTheChosenLanguage) {
    int notes = 0, comments = 0;
    for (int sceneIndex : {2, 3, 4}) {
        SCOPED_TRACE(sceneIndex);
        ASSERT_TRUE(game.open(sceneIndex));
        ASSERT_TRUE(rt.trace().open(trace));
        rt.frame(1.0 / 60);
        GameObject* texts = rt.scene()->findPath("StoryTexts");
        ASSERT_NE(texts, nullptr);
        for (GameObject* spot : texts->transform().children()) {
            const std::string path = spot->path();
            if (auto* n = spot->get<Notes>()) {
                ++notes;
                n->Active = true; // the player's view at the note
                n->DoSmthng();
                rt.frame(1.0 / 60);
                GameObject* text = spot->transform().find("Panel/Page/Text");
                auto* loc = text->get<Localisation>();
                EXPECT_TRUE(text->activeInHierarchy()) << path;
                EXPECT_EQ(text->get<Label>()->text, loc->RussianText) << path;
                EXPECT_FALSE(loc->SpanishText.empty()) << path;
                EXPECT_EQ(spot->transform().find("Paper")->activeSelf(), !n->brickNote) << path;
                spot->transform().find("Panel/Page/Close")->get<Button>()->click();
                EXPECT_FALSE(text->activeInHierarchy()) << path;
            }
            if (auto* c = spot->get<Comments>()) {
                ++comments;
                c->Active = true;
                c->DoSmthng();
                rt.frame(1.0 / 60);
                GameObject* text = spot->transform().find("Panel/Comment");
                EXPECT_TRUE(text->activeInHierarchy()) << path;
                EXPECT_EQ(text->get<Label>()->text, text->get<Localisation>()->RussianText) << path;
                c->HideComment();
            }
        }
        auto read = shownUnder("StoryTexts/");
        ASSERT_FALSE(read.empty());
        for (const std::string& t : read)
            EXPECT_TRUE(t.find("\xd0") != std::string::npos || t.find("\xd1") != std::string::npos)
                << "not Russian: " << t;
    }
    EXPECT_GE(notes, 7);
    EXPECT_GE(comments, 7);
}

// A note stays open until its own Close: opening another leaves it as it is (the notes' volumes
// lie apart, so one press never opens two; the press test over the scenes' spawn points shows it).
TEST_F(ShippedTexts, ANoteStaysOpenUntilItsOwnClose) {
    for (int sceneIndex : {2, 3, 4}) {
        SCOPED_TRACE(sceneIndex);
        ASSERT_TRUE(game.open(sceneIndex));
        rt.frame(1.0 / 60);
        std::vector<GameObject*> notes;
        for (GameObject* spot : rt.scene()->findPath("StoryTexts")->transform().children())
            if (spot->get<Notes>()) notes.push_back(spot);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            auto* n = notes[i]->get<Notes>();
            n->Active = true;
            n->DoSmthng();
            rt.frame(1.0 / 60);
            n->Active = false; // walked on to the next one, the page left open
            for (std::size_t j = 0; j < notes.size(); ++j)
                EXPECT_EQ(notes[j]->transform().find("Panel/Page/Text")->activeInHierarchy(), j <= i)
                    << notes[i]->path() << " opened, " << notes[j]->path();
        }
    }
}

} // namespace
} // namespace gorvo
