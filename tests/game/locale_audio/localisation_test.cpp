// Labels in three languages: the first run asks the device, the buttons change the stored choice
// and the marks, labels already showing keep their text until their scene opens again.
#include "engine/core/runtime.h"
#include "engine/platform/device_language.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "game/locale_audio/localisation.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace gorvo {
namespace {

// A menu in miniature: the language panel with its marks (on the object named "Language"), a
// title, a panel that is switched on later, and the news label with its three sources.
std::string menuText(int firstValue) {
    return R"({"objects": [
  {"name": "Language", "components": [{"type": "Label", "text": "Language"}, {"type": "Localisation", "Language": )" +
           std::to_string(firstValue) + R"(, "EnglishText": "never shown",
     "EnglishMark": "Marks/En", "SpanishMark": "Marks/Es", "RussianMark": "Marks/Ru"}]},
  {"name": "Marks", "children": [{"name": "En", "active": false}, {"name": "Es", "active": false},
                                 {"name": "Ru", "active": false}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Title", "components": [{"type": "UIRect"}, {"type": "Label", "text": "scene text"},
       {"type": "Localisation", "EnglishText": "New game", "SpanishText": "Nueva partida", "RussianText": "Новая игра"}]},
    {"name": "Later", "active": false, "components": [{"type": "UIRect"}, {"type": "Label", "text": "scene text"},
       {"type": "Localisation", "EnglishText": "Close", "SpanishText": "Cerrar", "RussianText": "Закрыть"}]},
    {"name": "NewsEn", "components": [{"type": "Label", "text": "The bonus level is open."}]},
    {"name": "NewsEs", "components": [{"type": "Label", "text": "El nivel extra está abierto."}]},
    {"name": "NewsRu", "components": [{"type": "Label", "text": "Бонусный уровень открыт."}]},
    {"name": "NewsText", "components": [{"type": "UIRect"}, {"type": "Label", "text": "scene text"},
       {"type": "Localisation", "EnglishText": "own", "SpanishText": "propio", "RussianText": "свой",
        "english": "Canvas/NewsEn", "spanish": "Canvas/NewsEs", "russian": "Canvas/NewsRu"}]}]}
]})";
}

struct LocalisationFixture : ::testing::Test {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    DeviceLanguage device{"ru"};
    Runtime rt;
    int firstValue = 0;

    void SetUp() override {
        rt.setPrefs(store.get());
        rt.provide<DeviceLanguage>(&device);
        rt.scenes().add({"Menu", [this](Scene& s, std::vector<std::string>& errs) {
                             return sceneFromText(menuText(firstValue), "menu.json")(s, errs);
                         }});
    }
    void open() {
        std::vector<std::string> errors;
        ASSERT_TRUE(rt.loadNow(0, &errors)) << (errors.empty() ? "" : errors[0]);
        rt.frame(1.0 / 60);
    }
    std::string text(const char* path) { return find(path)->get<Label>()->text; }
    GameObject* find(const char* path) { return rt.scene()->findPath(path); }
    std::string marks() {
        std::string m;
        for (const char* p : {"Marks/En", "Marks/Es", "Marks/Ru"}) m += find(p)->activeSelf() ? "1" : "0";
        return m;
    }
    Localisation& panel() { return *find("Language")->get<Localisation>(); }
};

TEST_F(LocalisationFixture, FirstRunTakesTheDeviceLanguageOrTheFirstLabelsSceneValue) {
    struct Case {
        const char* device;
        int firstValue;
        int stored;
        const char* title;
        const char* marks;
    };
    for (Case c : {Case{"ru", 0, 3, "Новая игра", "001"}, Case{"es", 1, 2, "Nueva partida", "010"},
                   Case{"en", 3, 1, "New game", "100"}, Case{"de", 1, 1, "New game", "100"},
                   // No language the game speaks, and a first label with none either: English.
                   Case{"", 0, 1, "New game", "100"}, Case{"de", 0, 1, "New game", "100"}}) {
        SCOPED_TRACE(c.device);
        store->deleteAll();
        device = DeviceLanguage(c.device);
        firstValue = c.firstValue;
        open();
        EXPECT_EQ(store->getInt("Language", -1), c.stored);
        EXPECT_EQ(store->getInt("checkDeviceLanguage"), 1);
        EXPECT_EQ(text("Canvas/Title"), c.title);
        EXPECT_EQ(marks(), c.marks);
    }
}

TEST_F(LocalisationFixture, LaterRunsKeepTheStoredChoiceWhateverTheDeviceSays) {
    store->setInt("checkDeviceLanguage", 1);
    store->setInt("Language", 2);
    open();
    EXPECT_EQ(store->getInt("Language"), 2);
    EXPECT_EQ(text("Canvas/Title"), "Nueva partida");
}

TEST_F(LocalisationFixture, AButtonMovesTheMarkAtOnceAndTheLabelsAtTheirNextActivation) {
    device = DeviceLanguage("en");
    open();
    ASSERT_EQ(text("Canvas/Title"), "New game");
    panel().SpanishButton();
    EXPECT_EQ(store->getInt("Language"), 2);
    EXPECT_EQ(marks(), "010");
    EXPECT_EQ(text("Canvas/Title"), "New game"); // already showing: stays until the scene opens again
    find("Canvas/Later")->setActive(true);
    EXPECT_EQ(text("Canvas/Later"),
              "Cerrar"); // first switched on after the choice: at once, not a frame late
    rt.frame(1.0 / 60);
    EXPECT_EQ(text("Canvas/Later"), "Cerrar");
    open();
    EXPECT_EQ(text("Canvas/Title"), "Nueva partida");
    EXPECT_EQ(marks(), "010");
    panel().RussianButton();
    EXPECT_EQ(marks(), "001");
    panel().EnglishButton();
    EXPECT_EQ(marks(), "100");
    EXPECT_EQ(store->getInt("Language"), 1);
}

TEST_F(LocalisationFixture, ShowingTheChosenLanguageRelabelsTheWholeSceneAtOnce) {
    // The pause menu's buttons: a scene under way takes the new language without opening again.
    device = DeviceLanguage("en");
    open();
    panel().RussianButton();
    ASSERT_EQ(text("Canvas/Title"), "New game");
    panel().ShowChosenLanguage();
    EXPECT_EQ(text("Canvas/Title"), "Новая игра");
    EXPECT_EQ(marks(), "001");
    find("Canvas/Later")->setActive(true);
    EXPECT_EQ(text("Canvas/Later"), "Закрыть");
}

TEST_F(LocalisationFixture, TheLanguageObjectKeepsItsTextAndNewsTakesItsSourceLabel) {
    for (int lang : {1, 2, 3}) {
        store->setInt("checkDeviceLanguage", 1);
        store->setInt("Language", lang);
        open();
        const char* news[] = {"The bonus level is open.", "El nivel extra está abierto.",
                              "Бонусный уровень открыт."};
        EXPECT_EQ(text("Canvas/NewsText"), news[lang - 1]);
        // A label on the "Language" object itself is never replaced, even with its English text filled.
        EXPECT_EQ(text("Language"), "Language");
    }
}

// A scene full of labels writes the store once on a first run and not at all after that (each
// save is a transaction on the player's SQLite file).
TEST_F(LocalisationFixture, OpeningASceneSavesTheStoreOnceOnAFirstRunAndNeverAfter) {
    int saves = 0, sets = 0;
    store->setObserver([&](const PrefEvent& e) {
        saves += e.kind == PrefEvent::Save;
        sets += e.kind == PrefEvent::Set;
    });
    open();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(sets, 2); // the language and the flag
    EXPECT_EQ(store->getInt("Language"), 3);
    saves = sets = 0;
    open();
    find("Canvas/Later")->setActive(true);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(sets, 0);
    EXPECT_EQ(text("Canvas/Title"), "Новая игра");
    store->setObserver(nullptr);
}

TEST_F(LocalisationFixture, ClearingTheStoreMakesTheNextSceneAskTheDeviceAgain) {
    device = DeviceLanguage("ru");
    open();
    panel().EnglishButton(); // the player's choice
    open();
    EXPECT_EQ(text("Canvas/Title"), "New game");
    store->deleteAll(); // a new game, or the L key
    open();
    EXPECT_EQ(store->getInt("Language"), 3);
    EXPECT_EQ(text("Canvas/Title"), "Новая игра");
}

TEST(LocalisationRules, AMissingMarkOrTranslationLeavesTheRestWorking) {
    // One mark missing: the two that are set follow the choice and the news label still reads
    // its source. An empty translation keeps the label's scene text rather than blanking it.
    auto store = PrefsStore::inMemory();
    store->setInt("checkDeviceLanguage", 1);
    store->setInt("Language", 2);
    Runtime rt;
    rt.setPrefs(store.get());
    rt.scenes().add({"M", sceneFromText(R"({"objects": [
      {"name": "A", "active": false}, {"name": "B"},
      {"name": "NewsText", "components": [{"type": "Label", "text": "x"},
        {"type": "Localisation", "EnglishMark": "A", "SpanishMark": "B", "spanish": "Src"}]},
      {"name": "Src", "components": [{"type": "Label", "text": "Noticias"}]},
      {"name": "Half", "components": [{"type": "Label", "text": "Hint"}, {"type": "Localisation", "EnglishText": "Hint"}]}
    ]})",
                                        "m.json")});
    ASSERT_TRUE(rt.loadNow(0));
    rt.frame(1.0 / 60);
    Scene& s = *rt.scene();
    EXPECT_FALSE(s.findPath("A")->activeSelf());
    EXPECT_TRUE(s.findPath("B")->activeSelf());
    EXPECT_EQ(s.findPath("NewsText")->get<Label>()->text, "Noticias");
    EXPECT_EQ(s.findPath("Half")->get<Label>()->text, "Hint");
}

TEST(DeviceLanguage, LocaleNamesComeDownToTheirLanguageCode) {
    struct Case {
        const char* locale;
        const char* code;
    };
    for (Case c : {Case{"ru_RU.UTF-8", "ru"}, Case{"es-ES", "es"}, Case{"EN", "en"}, Case{"de_DE@euro", "de"},
                   Case{"C", ""}, Case{"POSIX", ""}, Case{"", ""}, Case{"C.UTF-8", ""}, Case{"ast_ES", "ast"},
                   Case{"r1", ""}}) {
        EXPECT_EQ(DeviceLanguage::normalise(c.locale), c.code) << c.locale;
    }
}

TEST(DeviceLanguage, TheSystemsPreferredLocaleFollowsLang) {
    const char* oldLang = std::getenv("LANG");
    const char* oldLanguage = std::getenv("LANGUAGE");
    std::string savedLang = oldLang ? oldLang : "", savedLanguage = oldLanguage ? oldLanguage : "";
    ::unsetenv("LANGUAGE");
    ::setenv("LANG", "ru_RU.UTF-8", 1);
    EXPECT_EQ(DeviceLanguage::fromSystem().code(), "ru");
    ::setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(DeviceLanguage::fromSystem().code(), "de");
    oldLang ? ::setenv("LANG", savedLang.c_str(), 1) : ::unsetenv("LANG");
    if (oldLanguage) ::setenv("LANGUAGE", savedLanguage.c_str(), 1);
}

} // namespace
} // namespace gorvo
