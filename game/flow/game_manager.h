#pragma once
// Carries the player through the scenes: the spawn point, saved progress, new game and
// continue, the next level, restart, the menu and quitting; and the UI side: pause, the menu
// panels, the saved camera sensitivity, the makers' web pages and the adverts.
#include "engine/core/behaviour.h"

#include <vector>

namespace gorvo {

class GameManager : public Behaviour {
public:
    Ref<GameObject> PauseButton; // no operation reads it
    Ref<GameObject> pauseMenu;
    Ref<GameObject> Controls;
    Ref<GameObject> Loading;
    Ref<GameObject> NoAdButton; // no operation reads it
    Ref<GameObject> ContinueButton;
    Ref<GameObject> newGamePanel;
    int levelmanager = 0;
    int thisLevelNumber = 0; // no operation reads it
    Ref<GameObject> winPan;  // no operation reads it
    Ref<GameObject> losePan; // no operation reads it
    int maxLevels = 7;       // no operation reads it
    Ref<GameObject> Credits;
    Ref<GameObject> Settings;
    Ref<GameObject> SensSlider;
    float looksens = 0;
    Ref<GameObject> News;
    Ref<GameObject> AdBlocker;
    bool noAd = false;
    bool thisisMenuObject = false; // no operation reads it
    bool ThisisMainMenu = false;   // no operation reads it
    int PortalIndex = 0;
    std::vector<Ref<GameObject>> SpawnPoint;
    Ref<GameObject> Player;
    int newGameStarted = 0;
    bool paused = false;

    // Start and progression.
    void newGame();
    void newGameYes();
    void newGameNo();
    void clickStart();
    void nextLevel();
    void AreaLevel();
    void LevelManagerSave();
    void PortalIndexSave();
    void LevelRestore();
    void Restart();
    void ToMenu();
    void Exit();
    Sequence startDelay();
    Sequence nextDelay();
    Sequence AreaDelay();
    Sequence restartDelay();

    // Pause, panels, settings, links, adverts.
    void Pause();
    void Resume();
    void ShowAd();
    void OnAdLoaded() {}
    void CreditsOn();
    void CreditsOff();
    void SettingsOn();
    void SettingsOff();
    void NewsOn();
    void NewsOff();
    void AdBlockerOn();
    void AdBlockerOff();
    void PrivacyPolicy();
    void Twitter();
    void Reddit();
    void Facebook();
    void Vk();
    void TikTok();
    void Instagram();
    void MoreGamesAndroid();
    void MoreGamesIOS();

protected:
    void onCreate() override;
    void onStart() override;
    void onFrame() override;

private:
    void clearStoreForNewGame();
    // A progress that opens no scene a game continues in is reported and becomes a new start.
    void checkProgress();
    void advertCheck();
    float sliderValue() const;
    void openAddress(const std::string& address);
};

} // namespace gorvo
