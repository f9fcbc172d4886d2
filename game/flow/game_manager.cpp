#include "game/flow/game_manager.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/ads.h"
#include "engine/platform/config.h"
#include "engine/platform/links.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/core/keys.h"
#include "game/core/names.h"

namespace gorvo {

namespace {
// Makes no null test of its own, so a reference that may be empty has to be tested by the caller,
// as Resume does with Controls.
void show(const Ref<GameObject>& o, bool on) {
    o->setActive(on);
}
} // namespace

// Reads the stored portal index first, because it selects the SpawnPoint entry; without a stored
// key the field keeps its value. PortalIndex is updated even when no player is found, and
// FallRespawn reads it later.
void GameManager::onCreate() {
    PrefsStore& store = prefs();
    if (store.hasKey(keys::kPortalIndex)) PortalIndex = store.getInt(keys::kPortalIndex);
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    if (!Player) return;
    // Off while it moves, so that its body is placed afresh at the spawn point.
    Player->setActive(false);
    // Indices 0 to 4 count, and only if the list is long enough: with three spawn points index 2
    // passes (3 > 2), but index 3 does not and the player stays where the scene put them.
    if (PortalIndex >= 0 && PortalIndex <= 4 && static_cast<int>(SpawnPoint.size()) > PortalIndex) {
        GameObject& spawn = *SpawnPoint[static_cast<std::size_t>(PortalIndex)];
        Player->transform().setPosition(spawn.transform().position());
        Player->transform().setRotation(spawn.transform().rotation());
    }
    Player->setActive(true);
}

void GameManager::onStart() {
    if (auto* ads = runtime().service<AdsService>(); ads && ads->isSupported()) {
        const GameConfig* config = runtime().service<GameConfig>();
        ads->initialize(config ? config->adsGameId : std::string(), false);
    }
    PrefsStore& store = prefs();
    if (store.hasKey(keys::kLevelManager)) {
        levelmanager = store.getInt(keys::kLevelManager);
        checkProgress();
    }
    if (store.hasKey(keys::kNewGameStarted)) newGameStarted = store.getInt(keys::kNewGameStarted);
    looksens = sliderValue();
    if (store.hasKey(keys::kLookSens)) looksens = store.getFloat(keys::kLookSens);
    if (Slider* s = SensSlider->get<Slider>()) s->setValue(looksens);
    if (ContinueButton) ContinueButton->setActive(newGameStarted == 1);
}

void GameManager::onFrame() {
    if (input().keyDown(Key::L)) prefs().deleteAll();
    // Escape (and the pad's Start, which the window turns into Escape) opens and closes the
    // pause menu on the desktop, as the on-screen pause button and Resume do.
    if (pauseMenu && input().keyDown(Key::Escape)) {
        if (paused) {
            SettingsOff(); // as the Resume button does: the sensitivity set in the menu is kept
            Resume();
        } else {
            Pause();
        }
    }
    if (!paused) advertCheck();
}

float GameManager::sliderValue() const {
    return SensSlider->require<Slider>("SensSlider").value;
}

// ---------------------------------------------------------------- start and progression

void GameManager::clearStoreForNewGame() {
    prefs().deleteAll();
    // The progress read from the store when the menu opened is gone with it: a new game begins
    // at the intro, not in the level the cleared progress named.
    levelmanager = 0;
    newGameStarted = 1;
    prefs().setInt(keys::kNewGameStarted, 1);
    prefs().save();
    show(Loading, true);
    startSequence(startDelay());
}

void GameManager::newGame() {
    // Once a game has been started, nothing is erased here: the panel asks first, and the store is
    // cleared only if newGameYes follows.
    if (newGameStarted != 0) {
        show(newGamePanel, true);
        return;
    }
    clearStoreForNewGame();
}

void GameManager::newGameYes() {
    clearStoreForNewGame();
}

void GameManager::newGameNo() {
    show(newGamePanel, false);
}

void GameManager::clickStart() {
    show(Loading, true);
    startSequence(startDelay());
    // Asks for an advert only with progress above 0, so a start from the very beginning has none.
    if (levelmanager > 0) ShowAd();
}

Sequence GameManager::startDelay() {
    co_await wait(0.1);
    // Progress 0..18 opens scene index progress + 1; any other value, or one naming a scene the
    // build list lacks, would leave the loading panel up for ever.
    checkProgress();
    scenes().load(levelmanager + 1);
}

void GameManager::checkProgress() {
    int target = levelmanager + 1;
    const SceneEntry* e = levelmanager >= 0 && levelmanager <= 18 ? scenes().entry(target) : nullptr;
    if (e && e->continuable) return;
    std::string why =
        e ? "scene " + std::to_string(target) + " (" + e->name + ") is not one a game continues in"
          : "there is no scene " + std::to_string(target) + " a continue can open (the build list has " +
                std::to_string(scenes().count()) + ")";
    std::string file = prefs().file().empty() ? std::string() : " in " + prefs().file().string();
    logOnce("progress|" + std::to_string(levelmanager), LogLevel::Warning,
            "the saved progress \"levelmanager\" = " + std::to_string(levelmanager) + file + ": " + why +
                "; the game starts anew");
    levelmanager = 0;
}

void GameManager::nextLevel() {
    if (!noAd) ShowAd();
    show(Controls, false);
    show(Loading, true);
    startSequence(nextDelay());
}

Sequence GameManager::nextDelay() {
    co_await wait(0.1);
    // Progress is stored before the load, so that the next scene's manager finds it in onStart.
    // The target comes from the current scene's index, not from progress: in scene 3 with progress
    // 2 this stores 3 and loads 4, the same scene that startDelay opens for progress 3.
    levelmanager += 1;
    prefs().setInt(keys::kLevelManager, levelmanager);
    prefs().save();
    scenes().load(scenes().currentIndex() + 1);
}

void GameManager::AreaLevel() {
    show(Controls, false);
    show(Loading, true);
    startSequence(AreaDelay());
}

Sequence GameManager::AreaDelay() {
    co_await wait(0.1);
    // Sets progress instead of adding to it, so repeated calls store the same value. A stored 1
    // makes a later clickStart open index 1 + 1 = 2, which is kAreaScene, the scene loaded here.
    levelmanager = 1;
    prefs().setInt(keys::kLevelManager, 1);
    prefs().save();
    scenes().load(names::kAreaScene);
}

// Writes the field as it stands; a caller that wants other progress saved has to set levelmanager
// first.
void GameManager::LevelManagerSave() {
    prefs().setInt(keys::kLevelManager, levelmanager);
    prefs().save();
}

// Takes effect when a manager is next created, as onCreate reads the key. PortalIndex has to be
// set before the call.
void GameManager::PortalIndexSave() {
    prefs().setInt(keys::kPortalIndex, PortalIndex);
    prefs().save();
}

// Resets both the field and the store, since clickStart works from the field and a later scene's
// manager from the store. No scene is loaded here.
void GameManager::LevelRestore() {
    levelmanager = 0;
    prefs().setInt(keys::kLevelManager, 0);
    prefs().save();
    ShowAd();
}

void GameManager::Restart() {
    show(Loading, true);
    startSequence(restartDelay());
    ShowAd();
}

Sequence GameManager::restartDelay() {
    co_await wait(0.1);
    // The index is read after the wait, so the scene current at that moment is the one reloaded.
    // No progress is written.
    scenes().load(scenes().currentIndex());
}

void GameManager::ToMenu() {
    // Pause leaves time stopped, so the scale goes back to 1 before the menu scene is loaded.
    time().setTimeScale(1);
    scenes().load(names::kMenuScene);
}

void GameManager::Exit() {
    scenes().quit();
}

// ---------------------------------------------------------------- pause, panels, links, adverts

void GameManager::Pause() {
    paused = true;
    if (Controls) Controls->setActive(false);
    show(pauseMenu, true);
    time().setTimeScale(0);
}

// Reverses Pause. Clearing `paused` also lets advertCheck run again from the next onFrame that
// follows.
void GameManager::Resume() {
    paused = false;
    time().setTimeScale(1);
    show(pauseMenu, false);
    if (Controls) Controls->setActive(true);
}

// Does nothing without a service or a ready advert, so callers carry on with no result to check.
void GameManager::ShowAd() {
    AdsService* ads = runtime().service<AdsService>();
    if (ads && ads->isReady(names::kVideoPlacement)) ads->show(names::kVideoPlacement);
}

// Makes the pause menu and time follow the advert: while one shows, the menu is on and the scale
// 0; otherwise the menu is off and the scale 1. Any other time scale set while not paused is
// therefore overwritten at the next check. A scene without a pauseMenu is left alone.
void GameManager::advertCheck() {
    AdsService* ads = runtime().service<AdsService>();
    bool showing = ads && ads->isShowing();
    if (!pauseMenu) return;
    pauseMenu->setActive(showing);
    time().setTimeScale(showing ? 0 : 1);
}

void GameManager::CreditsOn() {
    show(Credits, true);
}
void GameManager::CreditsOff() {
    show(Credits, false);
}
void GameManager::SettingsOn() {
    show(Settings, true);
}

void GameManager::SettingsOff() {
    // The pause menu carries the sensitivity slider itself, with no settings panel of its own:
    // its buttons store the sensitivity through this with Settings unset.
    if (Settings) show(Settings, false);
    looksens = sliderValue();
    prefs().setFloat(keys::kLookSens, looksens);
    prefs().save();
}

void GameManager::NewsOn() {
    show(News, true);
}
void GameManager::NewsOff() {
    show(News, false);
}
void GameManager::AdBlockerOn() {
    show(AdBlocker, true);
}
void GameManager::AdBlockerOff() {
    show(AdBlocker, false);
}

void GameManager::openAddress(const std::string& address) {
    if (WebLinks* links = runtime().service<WebLinks>()) links->open(address);
}

namespace {
// The fallback is static because a reference to it is returned and has to outlive the call. With
// it the link operations below need no null test of their own.
const GameConfig& config(Runtime& rt) {
    static const GameConfig none;
    const GameConfig* c = rt.service<GameConfig>();
    return c ? *c : none;
}
} // namespace

void GameManager::PrivacyPolicy() {
    openAddress(config(runtime()).privacyPolicy);
}
void GameManager::Twitter() {
    openAddress(config(runtime()).twitter);
}
void GameManager::Reddit() {
    openAddress(config(runtime()).reddit);
}
void GameManager::Facebook() {
    openAddress(config(runtime()).facebook);
}
void GameManager::Vk() {
    openAddress(config(runtime()).vk);
}
void GameManager::TikTok() {
    openAddress(config(runtime()).tiktok);
}
void GameManager::Instagram() {
    openAddress(config(runtime()).instagram);
}
void GameManager::MoreGamesAndroid() {
    openAddress("");
}
void GameManager::MoreGamesIOS() {
    openAddress("");
}

// The quoted names stand apart from the C++ members: renaming a member leaves them valid, while
// changing a text has to be matched wherever it is used.
GORVO_REGISTER(GameManager) {
    c.field("PauseButton", &GameManager::PauseButton)
        .field("pauseMenu", &GameManager::pauseMenu)
        .field("Controls", &GameManager::Controls)
        .field("Loading", &GameManager::Loading)
        .field("NoAdButton", &GameManager::NoAdButton)
        .field("ContinueButton", &GameManager::ContinueButton)
        .field("newGamePanel", &GameManager::newGamePanel)
        .field("levelmanager", &GameManager::levelmanager)
        .field("thisLevelNumber", &GameManager::thisLevelNumber)
        .field("winPan", &GameManager::winPan)
        .field("losePan", &GameManager::losePan)
        .field("maxLevels", &GameManager::maxLevels)
        .field("Credits", &GameManager::Credits)
        .field("Settings", &GameManager::Settings)
        .field("SensSlider", &GameManager::SensSlider)
        .field("looksens", &GameManager::looksens)
        .field("News", &GameManager::News)
        .field("AdBlocker", &GameManager::AdBlocker)
        .field("noAd", &GameManager::noAd)
        .field("thisisMenuObject", &GameManager::thisisMenuObject)
        .field("ThisisMainMenu", &GameManager::ThisisMainMenu)
        .field("PortalIndex", &GameManager::PortalIndex)
        .field("SpawnPoint", &GameManager::SpawnPoint)
        .field("Player", &GameManager::Player)
        .field("newGameStarted", &GameManager::newGameStarted)
        .field("paused", &GameManager::paused);
    // The delay sequences are registered beside the methods that start them; running one directly
    // goes past the loading panel its starter shows.
    c.op("newGame", &GameManager::newGame)
        .op("newGameYes", &GameManager::newGameYes)
        .op("newGameNo", &GameManager::newGameNo)
        .op("clickStart", &GameManager::clickStart)
        .op("nextLevel", &GameManager::nextLevel)
        .op("AreaLevel", &GameManager::AreaLevel)
        .op("LevelManagerSave", &GameManager::LevelManagerSave)
        .op("PortalIndexSave", &GameManager::PortalIndexSave)
        .op("LevelRestore", &GameManager::LevelRestore)
        .op("Restart", &GameManager::Restart)
        .op("ToMenu", &GameManager::ToMenu)
        .op("Exit", &GameManager::Exit)
        .op("startDelay", &GameManager::startDelay)
        .op("nextDelay", &GameManager::nextDelay)
        .op("AreaDelay", &GameManager::AreaDelay)
        .op("restartDelay", &GameManager::restartDelay)
        .op("Pause", &GameManager::Pause)
        .op("Resume", &GameManager::Resume)
        .op("ShowAd", &GameManager::ShowAd)
        .op("OnAdLoaded", &GameManager::OnAdLoaded)
        .op("CreditsOn", &GameManager::CreditsOn)
        .op("CreditsOff", &GameManager::CreditsOff)
        .op("SettingsOn", &GameManager::SettingsOn)
        .op("SettingsOff", &GameManager::SettingsOff)
        .op("NewsOn", &GameManager::NewsOn)
        .op("NewsOff", &GameManager::NewsOff)
        .op("AdBlockerOn", &GameManager::AdBlockerOn)
        .op("AdBlockerOff", &GameManager::AdBlockerOff)
        .op("PrivacyPolicy", &GameManager::PrivacyPolicy)
        .op("Twitter", &GameManager::Twitter)
        .op("Reddit", &GameManager::Reddit)
        .op("Facebook", &GameManager::Facebook)
        .op("Vk", &GameManager::Vk)
        .op("TikTok", &GameManager::TikTok)
        .op("Instagram", &GameManager::Instagram)
        .op("MoreGamesAndroid", &GameManager::MoreGamesAndroid)
        .op("MoreGamesIOS", &GameManager::MoreGamesIOS);
}

} // namespace gorvo
