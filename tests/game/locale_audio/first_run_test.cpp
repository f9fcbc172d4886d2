// The game as shipped, on a first run: the device language comes from the system's locale (or
// --lang), decides the stored language once, and a later run keeps the player's choice.
#include "engine/core/runtime.h"
#include "engine/platform/device_language.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "tests/support/files.h"
#include "tests/support/shell.h"
#include "tests/support/shipped_game.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// What the command printed, its stderr with its stdout.
std::string run(const std::string& command) {
    return testshell::shell(command).output;
}

TEST(FirstRun, TheSystemLocaleOrLangFlagDecidesTheFirstLanguageOnly) {
    struct Case {
        const char* env;
        const char* flags;
        const char* stored;
    };
    // Each case is a fresh device; the second column runs again on the same store.
    for (Case c :
         {Case{"LANG=ru_RU.UTF-8", "", "Language\tint\t3"}, Case{"LANG=es_ES.UTF-8", "", "Language\tint\t2"},
          Case{"LANG=de_DE.UTF-8", "", "Language\tint\t1"}, Case{"LANG=C", "", "Language\tint\t1"},
          Case{"LANG=ru_RU.UTF-8", "--lang es", "Language\tint\t2"}}) {
        SCOPED_TRACE(std::string(c.env) + " " + c.flags);
        testsupport::ScratchFolder device{"first-run"};
        const fs::path& dir = device.path;
        std::string game = std::string("env -u LANGUAGE -u LC_ALL ") + c.env + " " + GORVO_GAME_BINARY +
                           " --headless --frames 3 --dump-prefs --data-dir " + dir.string() + " " + c.flags;
        std::string out = run(game);
        EXPECT_NE(out.find(c.stored), std::string::npos) << out;
        EXPECT_NE(out.find("checkDeviceLanguage\tint\t1"), std::string::npos) << out;
        // Later runs keep it, whatever the device or the flag says now.
        out = run(std::string("env -u LANGUAGE LANG=en_GB.UTF-8 ") + GORVO_GAME_BINARY +
                  " --headless --frames 3 --dump-prefs --lang ru --data-dir " + dir.string());
        EXPECT_NE(out.find(c.stored), std::string::npos) << out;
    }
    // What the player reads on a first run, menu and intro, from the trace's text_shown.
    struct Shown {
        const char* env;
        const char* scene;
        const char* text;
    };
    for (Shown c : {Shown{"LANG=es_ES.UTF-8", "0", "\"text\":\"Nueva partida\""},
                    Shown{"LANG=ru_RU.UTF-8", "0", "\"text\":\"Новая игра\""},
                    Shown{"LANG=es_ES.UTF-8", "1", "El motor tosió y se paró."},
                    Shown{"LANG=ru_RU.UTF-8", "1", "Мотор чихнул и заглох."}}) {
        SCOPED_TRACE(std::string(c.env) + " scene " + c.scene);
        testsupport::ScratchFolder device{"first-run"};
        const fs::path& dir = device.path;
        fs::path trace = dir / "t.jsonl";
        run(std::string("env -u LANGUAGE -u LC_ALL ") + c.env + " " + GORVO_GAME_BINARY +
            " --headless --frames 3 --scene " + c.scene + " --data-dir " + dir.string() + " --trace " +
            trace.string());
        std::ifstream in(trace);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(all.find(c.text), std::string::npos) << all.substr(0, 2000);
    }
}

} // namespace
} // namespace gorvo

// The shipped menu, in process: a first run in each language shows its texts, and a language
// button moves the mark at once and reopens the menu in the new language.

namespace gorvo {
namespace {

struct ShippedMenu : ::testing::Test {
    DeviceLanguage device; // outlives the game, which reads it
    testsupport::ShippedGame game;
    Runtime& rt = game.rt;
    std::unique_ptr<PrefsStore>& store = game.store;
    void SetUp() override { rt.provide<DeviceLanguage>(&device); }
    void open(int index) {
        ASSERT_TRUE(game.open(index));
        rt.frame(1.0 / 60);
    }
    std::string text(const std::string& path) {
        GameObject* o = rt.scene()->findPath(path);
        return o && o->get<Label>() ? o->get<Label>()->text : "<no label at " + path + ">";
    }
    bool shown(const std::string& path) { return rt.scene()->findPath(path)->activeInHierarchy(); }
};

TEST_F(ShippedMenu, AFirstRunSpeaksTheDevicesLanguageAndTheButtonsSwitchIt) {
    struct Case {
        const char* device;
        const char* newGame;
        const char* news;
    };
    for (Case c : {Case{"es", "Nueva partida", "Novedades: "}, Case{"ru", "Новая игра", "Новости: "},
                   Case{"de", "New game", "News: "}}) {
        SCOPED_TRACE(c.device);
        store->deleteAll();
        device = DeviceLanguage(c.device);
        open(0);
        EXPECT_EQ(text("Canvas/Menu/NewGame/Text"), c.newGame);
        rt.scene()->findPath("Canvas/NewsPanel")->setActive(true); // the news label picks on opening
        rt.frame(1.0 / 60);
        EXPECT_EQ(text("Canvas/NewsPanel/NewsText").rfind(c.news, 0), 0u)
            << text("Canvas/NewsPanel/NewsText");
    }

    // The settings' Spanish button: the mark moves, and the menu opens again in Spanish.
    open(0);
    rt.scene()->findPath("Canvas/SettingsPanel")->setActive(true);
    rt.frame(1.0 / 60);
    const std::string panel = "Canvas/SettingsPanel/LanguagePanel/";
    EXPECT_TRUE(shown(panel + "EnglishMark"));
    EXPECT_EQ(text("Canvas/SettingsPanel/LanguageTitle"), "Language");
    rt.scene()->findPath(panel + "SpanishButton")->get<Button>()->click();
    EXPECT_TRUE(shown(panel + "SpanishMark"));
    EXPECT_FALSE(shown(panel + "EnglishMark"));
    EXPECT_EQ(text("Canvas/SettingsPanel/LanguageTitle"), "Language"); // showing: unchanged this frame
    rt.frame(1.0 / 60); // the menu opens again at the end of this frame
    rt.frame(1.0 / 60);
    EXPECT_EQ(text("Canvas/Menu/NewGame/Text"), "Nueva partida");
    EXPECT_EQ(store->getInt("Language"), 2);
    open(2); // and the game's scenes follow
    EXPECT_EQ(text("GameManager/Canvas/Controls/JumpButton/Text"), "Saltar");
}

} // namespace
} // namespace gorvo
