// Game start, continue, spawn points, scene progression, pause, adverts and the level triggers.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "engine/platform/quit.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_triggers.h"
#include "tests/support/drive.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

// One scene of the fixture's build list: everything GameManager reaches, plus what a test adds.
std::string sceneText(int spawnPoints, const std::string& extraObjects, bool pauseMenu) {
    // Spawn point i stands at x = 10 * (i + 1), turned 90 degrees about y, and is listed by its
    // path: Spawn1 is at x = 20. The multiples of ten tell a spawned player from one left at the
    // scene's own x of 1.
    std::string spawns, spawnList;
    for (int i = 0; i < spawnPoints; ++i) {
        spawns += R"({"name": "Spawn)" + std::to_string(i) + R"(", "position": [)" +
                  std::to_string(10 * (i + 1)) + R"(, 0, 0], "rotation": [0, 90, 0]},)";
        spawnList += std::string(i ? ", " : "") + "\"Spawns/Spawn" + std::to_string(i) + "\"";
    }
    // Each object leaves a comma behind it, and the last one must go for the JSON to parse. With
    // no spawn points there is nothing to take off, and pop_back on an empty string is undefined.
    if (!spawns.empty()) spawns.pop_back();
    // With pauseMenu false only the manager's reference is left out. UI/Pause itself stays in the
    // scene, so a test can still check that nothing switched it on.
    std::string gm = R"({"type": "GameManager", "Loading": "UI/Loading", "Controls": "UI/Controls",
        "SensSlider": "UI/Slider", "newGamePanel": "UI/NewGame", "ContinueButton": "UI/Continue",
        "Settings": "UI/Settings", "SpawnPoint": [)" +
                     spawnList + "]" + (pauseMenu ? R"(, "pauseMenu": "UI/Pause")" : "") + "}";
    return R"({"objects": [
        {"name": "Manager", "tag": "GameManager", "components": [)" +
           gm + R"(]},
        {"name": "FPSController", "tag": "Player", "position": [1, 2, 3]},
        {"name": "Spawns", "children": [)" +
           spawns + R"(]},
        {"name": "UI", "components": [{"type": "Canvas"}], "children": [
            {"name": "Loading", "active": false}, {"name": "Controls"}, {"name": "Pause", "active": false},
            {"name": "NewGame", "active": false}, {"name": "Continue"}, {"name": "Settings", "active": false},
            {"name": "Slider", "components": [{"type": "UIRect"}, {"type": "Slider", "min": 0, "max": 100, "value": 30}]}
        ]})" +
           (extraObjects.empty() ? "" : "," + extraObjects) + "]}";
}

struct FlowFixture : ::testing::Test, testsupport::Driving {
    // store and ads are declared above rt, so they are destroyed after it and the raw pointers it
    // was given hold until it is gone.
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    // The waits in the tests are tuned to these settings: an advert is expected to be ready after
    // 0.6 s and gone 1 s after it opens.
    AdsSettings adSettings{true, 1.0, 0.5, 0.5};
    std::unique_ptr<AdsService> ads;
    Runtime rt;
    int spawnPoints = 5;
    bool pauseMenu = true;
    std::string extra; // more objects for every scene

    // The base is built before the member rt, so its constructor may keep the reference but must
    // not use the runtime yet.
    FlowFixture() : Driving(rt) {}

    void SetUp() override {
        ads = std::make_unique<AdsService>(adSettings);
        rt.setPrefs(store.get());
        rt.provide<AdsService>(ads.get());
        for (int i = 0; i < 21; ++i)
            // The text is made when the scene opens, so a test can change what the scenes hold.
            rt.scenes().add({"Scene" + std::to_string(i), [this](Scene& s, std::vector<std::string>& errs) {
                                 return sceneFromText(sceneText(spawnPoints, extra, pauseMenu),
                                                      "flow.json")(s, errs);
                             }});
    }
    void open(int index) {
        std::vector<std::string> errors;
        // A failed assertion here leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(rt.loadNow(index, &errors)) << (errors.empty() ? "" : errors[0]);
        frames(1);
    }
    // The advert service's clock runs with the game's.
    void tick() override {
        // The service is stepped first, so the frame already sees an advert that ended in the same
        // step. The step has a fixed length whatever the time scale is, so adverts run out while
        // the game is frozen.
        ads->update(testsupport::kFrame);
        rt.frame(testsupport::kFrame);
    }
    // Looked up afresh in the current scene at each call; a reference kept across a scene change
    // would point into the scene that was left.
    GameManager& gm() { return *rt.scene()->findObjectOfType<GameManager>(); }
    GameObject& ui(const char* name) { return *rt.scene()->findPath(std::string("UI/") + name); }
    int scene() { return rt.scenes().currentIndex(); }
};

TEST_F(FlowFixture, FirstNewGameStartsAtOnceAndASecondAsksFirst) {
    // A leftover key that the new game has to clear. newGameStarted must be written after the
    // clearing, or it would be lost with the rest.
    store->setInt("recordCounter", 40);
    open(0);
    EXPECT_FALSE(ui("Continue").activeSelf()); // no game started on this device
    gm().newGame();
    EXPECT_TRUE(ui("Loading").activeSelf());
    EXPECT_FALSE(store->hasKey("recordCounter"));
    EXPECT_EQ(store->getInt("newGameStarted"), 1);
    frames(6);
    EXPECT_EQ(scene(), 1);
    EXPECT_FALSE(ads->isShowing()); // a new game never shows an advert

    store->setInt("levelmanager", 3);
    store->setFloat("looksens", 7);
    open(0);
    EXPECT_TRUE(ui("Continue").activeSelf());
    gm().newGame();
    EXPECT_TRUE(ui("NewGame").activeSelf());
    EXPECT_TRUE(store->hasKey("levelmanager")); // nothing cleared yet
    gm().newGameNo();
    EXPECT_FALSE(ui("NewGame").activeSelf());
    EXPECT_EQ(scene(), 0);
    gm().newGameYes();
    // The one entry left is newGameStarted, so the saved progress and the sensitivity are both
    // gone before the scene changes.
    EXPECT_EQ(store->entries().size(), 1u);
    EXPECT_EQ(store->getInt("newGameStarted"), 1);
    frames(6);
    EXPECT_EQ(scene(), 1) << "a new game over saved progress begins at the intro, with progress 0";
    EXPECT_EQ(gm().levelmanager, 0);
    EXPECT_FALSE(store->hasKey("levelmanager"));
}

// A continue opens the saved progress plus one: 5 opens 6, 18 opens 19. In this table 19 starts
// anew although entry 20 is in the list, and -1 must not lead to scene 0, the menu. The new starts
// come without an advert, and so does progress 0.
TEST_F(FlowFixture, ContinueOpensTheSceneAfterTheSavedProgress) {
    struct Case {
        int saved;
        int opens;
        bool advert;
    };
    // Progress that names no scene a continue can open is reported and starts the game anew.
    for (Case c : {Case{0, 1, false}, Case{5, 6, true}, Case{18, 19, true}, Case{19, 1, false},
                   Case{-1, 1, false}, Case{1 << 30, 1, false}}) {
        SCOPED_TRACE(c.saved);
        // A new service for each case keeps one case's advert out of the next. The assignment
        // destroys the service rt still points to, so the new one is provided before another frame
        // runs.
        ads = std::make_unique<AdsService>(adSettings);
        rt.provide<AdsService>(ads.get());
        store->setInt("levelmanager", c.saved);
        open(0);
        seconds(0.6); // the advert is ready
        gm().clickStart();
        EXPECT_EQ(ads->isShowing(), c.advert);
        // Six frames are enough for the change when no advert shows, so being still in scene 0
        // after them is the advert's doing.
        frames(6);
        if (c.advert) {
            EXPECT_EQ(scene(), 0); // the advert holds the scene change back
            seconds(1.1);
        }
        EXPECT_EQ(scene(), c.opens);
    }
}

TEST_F(FlowFixture, AProgressNoGameContinuesInIsReportedAndStartsAnew) {
    // Scene 5 is one no saved progress opens, as the bonus level and the test ground are.
    std::vector<SceneEntry> list;
    // The entries are copied out before clear() drops them. Seven are kept, 0 to 6: a saved 6
    // would need scene 7 and 18 would need 19, both past the end, while 4 leads to the barred
    // entry 5.
    for (int i = 0; i < 7; ++i) list.push_back(*rt.scenes().entry(i));
    list[5].continuable = false;
    rt.scenes().clear();
    for (auto& e : list) rt.scenes().add(e);
    std::vector<std::string> said;
    testsupport::LogCapture capture(said);
    for (int saved : {4, 6, 18, -5}) {
        SCOPED_TRACE(saved);
        // Both resets belong to the round: the count of one below must come from this saved value
        // alone, and a report already made must not silence the next.
        said.clear();
        resetLogOnce();
        store->setInt("levelmanager", saved);
        open(0);
        gm().clickStart();
        frames(6);
        EXPECT_EQ(scene(), 1) << "a new start, never the loading panel for ever";
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find("\"levelmanager\" = " + std::to_string(saved)), std::string::npos) << said[0];
        EXPECT_NE(said[0].find(saved == 4 ? "(Scene5) is not one a game continues in" : "build list has 7"),
                  std::string::npos)
            << said[0];
    }
    capture.stop();
}

// PortalIndex p moves the player to x = 10 * (p + 1) if that point exists: 3 of 4 points gives 40,
// 3 of 3 leaves him at 1. The highest index that moves him here is 4, since 5 leaves him in place
// even with six points.
TEST_F(FlowFixture, SpawnPointTable) {
    struct Case {
        int portal, points;
        float x; // where the player ends up: 1 is where the scene put it
    };
    for (Case c :
         {Case{0, 5, 10}, Case{3, 3, 1}, Case{3, 4, 40}, Case{4, 5, 50}, Case{5, 6, 1}, Case{-1, 5, 1}}) {
        SCOPED_TRACE(testing::Message() << "PortalIndex " << c.portal << ", " << c.points << " spawn points");
        spawnPoints = c.points;
        store->setInt("PortalIndex", c.portal);
        open(2);
        GameObject* player = rt.scene()->findWithTag("Player");
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->activeSelf());
        EXPECT_FLOAT_EQ(player->transform().position().x, c.x);
        if (c.x != 1) {
            // A moved player takes over the spawn point's turn as well as its position.
            EXPECT_NEAR(player->transform().eulerAngles().y, 90, 1e-3);
        }
    }
    // No key at all: the field's scene value (0) picks the first spawn point.
    store->deleteAll();
    spawnPoints = 2;
    open(2);
    EXPECT_FLOAT_EQ(rt.scene()->findWithTag("Player")->transform().position().x, 10);
}

TEST_F(FlowFixture, NextLevelRestartAndMenu) {
    store->setInt("levelmanager", 3);
    store->setInt("GarageKey", 1);
    open(4);
    gm().noAd = true;
    gm().nextLevel();
    EXPECT_FALSE(ui("Controls").activeSelf());
    EXPECT_TRUE(ui("Loading").activeSelf());
    // The change lands on the sixth frame exactly. The stored progress is then 4, the scene just
    // left, which fits a continue opening progress plus one.
    frames(5);
    EXPECT_EQ(scene(), 4);
    frames(1);
    EXPECT_EQ(scene(), 5);
    EXPECT_EQ(store->getInt("levelmanager"), 4);

    auto before = store->entries();
    gm().Restart();
    frames(6);
    EXPECT_EQ(scene(), 5);
    EXPECT_EQ(store->entries().size(), before.size());
    EXPECT_EQ(store->getInt("GarageKey"), 1);

    // ToMenu has to set the time scale back, or the menu would open frozen. It changes the scene
    // after one frame, without nextLevel's longer wait.
    gm().Pause();
    EXPECT_EQ(rt.time().timeScale(), 0);
    gm().ToMenu();
    EXPECT_EQ(rt.time().timeScale(), 1);
    frames(1);
    EXPECT_EQ(scene(), 0);
    EXPECT_FALSE(gm().paused);
}

TEST_F(FlowFixture, TheLKeyEmptiesTheStoreInAnyScene) {
    for (int index : {0, 3}) {
        store->setInt("levelmanager", 2);
        store->setInt("newGameStarted", 1);
        open(index);
        rt.input().queueKey(Key::L, true);
        frames(1);
        EXPECT_TRUE(store->entries().empty());
        EXPECT_EQ(gm().levelmanager, 2); // the fields keep their values until the next scene
        // The release gets a frame of its own, so that the next round's L counts as a new press.
        rt.input().queueKey(Key::L, false);
        frames(1);
    }
}

TEST_F(FlowFixture, AnAdvertFreezesTheGameBehindThePauseMenu) {
    open(3);
    seconds(0.6);
    gm().ShowAd();
    frames(1);
    EXPECT_TRUE(ui("Pause").activeSelf());
    EXPECT_EQ(rt.time().timeScale(), 0);
    // This second passes on the advert's clock, although the game's time scale is 0.
    seconds(1.0);
    EXPECT_FALSE(ads->isShowing());
    frames(1);
    EXPECT_FALSE(ui("Pause").activeSelf());
    EXPECT_EQ(rt.time().timeScale(), 1);

    // Paused before the advert: the pause stays until Resume.
    seconds(0.6);
    // The pause comes before the advert here, so the advert's end must not undo it; in the block
    // above the advert itself had caused the pause.
    gm().Pause();
    gm().ShowAd();
    seconds(1.2);
    EXPECT_TRUE(ui("Pause").activeSelf());
    EXPECT_EQ(rt.time().timeScale(), 0);

    // Resumed while an advert shows: the next frame freezes it again.
    seconds(0.6);
    // The game is still paused from the block above. Resume takes effect at once, but as the
    // advert is still showing, the manager's next frame pauses again.
    gm().ShowAd();
    frames(1);
    gm().Resume();
    EXPECT_EQ(rt.time().timeScale(), 1);
    frames(1);
    EXPECT_TRUE(ui("Pause").activeSelf());
    EXPECT_EQ(rt.time().timeScale(), 0);
}

TEST_F(FlowFixture, AnAdvertHoldsBackTheSceneChangeItCameWith) {
    store->setInt("levelmanager", 3);
    open(4);
    seconds(0.6);
    gm().nextLevel(); // noAd is false: an advert shows
    EXPECT_TRUE(ads->isShowing());
    // 0.9 s is just short of the advert's end; the further 0.3 s outlasts it and leaves room for
    // the frames the change takes.
    seconds(0.9);
    EXPECT_EQ(scene(), 4);
    seconds(0.3);
    EXPECT_EQ(scene(), 5);
}

TEST_F(FlowFixture, WithoutAPauseMenuAnAdvertChangesNothing) {
    pauseMenu = false;
    open(3);
    seconds(0.6);
    gm().ShowAd();
    frames(2);
    EXPECT_TRUE(ads->isShowing());
    EXPECT_EQ(rt.time().timeScale(), 1);
    EXPECT_FALSE(ui("Pause").activeSelf());
}

TEST_F(FlowFixture, SettingsOffStoresTheSensitivityAsAFloat) {
    open(0);
    EXPECT_FLOAT_EQ(gm().looksens, 30); // the slider's scene value
    gm().SettingsOn();
    // A value with a fraction: stored as an integer it would come back as 2.
    ui("Slider").get<Slider>()->setValue(2.5f);
    gm().SettingsOff();
    EXPECT_FALSE(ui("Settings").activeSelf());
    ASSERT_TRUE(store->hasKey("looksens"));
    EXPECT_EQ(store->entries().at("looksens").type, PrefValue::Float);
    EXPECT_FLOAT_EQ(store->getFloat("looksens"), 2.5f);
    // The new scene's slider is written with 30, so 2.5 can only have come from the store.
    open(1);
    EXPECT_FLOAT_EQ(ui("Slider").get<Slider>()->value, 2.5f);
}

TEST_F(FlowFixture, LevelRestarterWaitsItsDelayInGameTime) {
    extra = R"({"name": "Restarter", "components": [{"type": "LevelRestarter", "TimerDelay": 3}]})";
    adSettings.enabled = false; // no advert holds the restart back here
    // The fixture made its service before this body ran, so SetUp is called again to make one from
    // the changed settings.
    SetUp();
    open(3);
    auto* r = rt.scene()->findPath("Restarter")->get<LevelRestarter>();
    r->Restart();
    // Running time adds up to 1 + 1.9 = 2.9 s before the first check, short of the delay of 3; the
    // 5 s spent paused do not count. The last 0.15 s brings it to 3.05.
    seconds(1);
    gm().Pause(); // time stands still
    seconds(5);
    gm().Resume();
    seconds(1.9);
    EXPECT_FALSE(ui("Loading").activeSelf());
    seconds(0.15); // 3 s of running time have passed: the restart begins
    EXPECT_TRUE(ui("Loading").activeSelf());
    // The index is 3 before and after, so it cannot show a reload. The Ref can: it turns false
    // once the object it names is gone.
    Ref<GameObject> before = rt.scene()->findPath("Restarter")->ref();
    seconds(0.1);
    EXPECT_EQ(scene(), 3);
    EXPECT_FALSE(before); // a fresh scene
}

TEST_F(FlowFixture, AnActiveLevelSwitcherOpensTheArea) {
    extra =
        R"({"name": "Switcher", "active": false, "components": [{"type": "LevelSwitcher", "Manager": "Manager"}]})";
    open(1);
    // Thirty idle frames show that an inactive switcher does nothing; it acts only once its object
    // is switched on. The progress stored then is 1, the scene being left.
    frames(30);
    EXPECT_EQ(scene(), 1);
    rt.scene()->findPath("Switcher")->setActive(true);
    frames(8);
    EXPECT_EQ(scene(), 2);
    EXPECT_EQ(store->getInt("levelmanager"), 1);
}

TEST_F(FlowFixture, EscapeOpensAndClosesThePauseMenu) {
    // Key down and key up each get a frame; without the release the second call would not be a new
    // press.
    auto press = [&] {
        rt.input().queueKey(Key::Escape, true);
        frames(1);
        rt.input().queueKey(Key::Escape, false);
        frames(1);
    };
    open(3);
    press();
    EXPECT_TRUE(gm().paused);
    EXPECT_TRUE(ui("Pause").activeSelf());
    EXPECT_FALSE(ui("Controls").activeSelf());
    EXPECT_EQ(rt.time().timeScale(), 0);
    press();
    EXPECT_FALSE(gm().paused);
    EXPECT_FALSE(ui("Pause").activeSelf());
    EXPECT_TRUE(ui("Controls").activeSelf());
    EXPECT_EQ(rt.time().timeScale(), 1);

    // A scene without a pause menu (the menu) has nothing to open.
    pauseMenu = false;
    open(0);
    press();
    EXPECT_FALSE(gm().paused);
    EXPECT_EQ(rt.time().timeScale(), 1);
}

TEST_F(FlowFixture, AScreenTallerThanWideShowsTheTurnCardAndPausesTheGame) {
    extra = R"({"name": "Turn", "components": [{"type": "Canvas", "sortOrder": 100},
        {"type": "TurnPhoneCard", "Card": "Turn/Card"}], "children": [{"name": "Card", "active": false}]})";
    // rt is given the address of this local, so assigning to screen is enough to turn the device.
    // It is withdrawn at the end because rt outlives the test body.
    Screen screen{1280, 720};
    rt.provide<Screen>(&screen);
    open(3);
    GameObject& card = *rt.scene()->findPath("Turn/Card");
    EXPECT_FALSE(card.activeSelf());
    screen = {720, 1280};
    frames(1);
    EXPECT_TRUE(card.activeSelf());
    EXPECT_TRUE(gm().paused);
    EXPECT_EQ(rt.time().timeScale(), 0);
    // Turned back, the card goes and the pause menu waits for the player.
    screen = {1280, 720};
    frames(1);
    EXPECT_FALSE(card.activeSelf());
    EXPECT_TRUE(gm().paused);
    EXPECT_TRUE(ui("Pause").activeSelf());
    // Resumed while still upright, the game pauses again at once.
    screen = {1080, 2400};
    frames(1);
    // Resume clears the pause, but the screen is still taller than wide, so the next frame sets it
    // again.
    gm().Resume();
    frames(1);
    EXPECT_TRUE(gm().paused);
    rt.provide<Screen>(nullptr);
}

TEST_F(FlowFixture, QuitButtonsGoWhereThePlatformCannotQuit) {
    extra = R"({"name": "Quit", "components": [{"type": "QuitButton"}]})";
    open(0);
    // With no QuitSupport provided the button stays, so a missing service counts as being able to
    // quit.
    EXPECT_TRUE(rt.scene()->findPath("Quit")->activeSelf());
    QuitSupport none{false};
    rt.provide<QuitSupport>(&none);
    // The scene is opened again because the button settles whether to show as its scene starts.
    open(0);
    EXPECT_FALSE(rt.scene()->findPath("Quit")->activeSelf());
    // none is a local, so its address is taken back before it goes out of scope.
    rt.provide<QuitSupport>(nullptr);
}

} // namespace
} // namespace gorvo
