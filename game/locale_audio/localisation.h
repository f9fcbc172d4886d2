#pragma once
// Every label the player reads carries one of these with its English, Spanish and Russian texts
// and picks one of them when it is first activated. The choice is the stored "Language" (1
// English, 2 Spanish, 3 Russian): taken from the device language on the very first run (and
// again after the store is cleared), and changed by the three buttons of the language panel.
// A label already showing keeps its text when the language changes; it takes the new one the
// next time its scene opens or its object is first switched on.
#include "engine/core/behaviour.h"

#include <string>

namespace gorvo {

class Label;

class Localisation : public Behaviour {
public:
    std::string EnglishText;
    std::string SpanishText;
    std::string RussianText;
    // Where the label named "NewsText" takes its text from, one label a language.
    Ref<Label> english;
    Ref<Label> spanish;
    Ref<Label> russian;
    // 1 English, 2 Spanish, 3 Russian; the scene value is what a first run falls back to when the
    // device speaks none of the three.
    int Language = 0;
    // The marks beside the three language buttons (all three or none).
    Ref<GameObject> EnglishMark;
    Ref<GameObject> SpanishMark;
    Ref<GameObject> RussianMark;

    void EnglishButton() { choose(1); }
    void SpanishButton() { choose(2); }
    void RussianButton() { choose(3); }
    // Every label of the scene takes the stored language now. The pause menu's language buttons
    // call it after choosing: a scene under way cannot be opened again to show the new language
    // without losing what was taken since the last door, as the menu does.
    void ShowChosenLanguage();

    // 1, 2 or 3 for a device language the game speaks ("en", "es", "ru"), else 0.
    static int languageOf(const std::string& deviceCode);
    // The text for `language` (1..3), or nullptr for any other value.
    const std::string* textFor(int language) const;

protected:
    void onCreate() override;
    void onStart() override;

private:
    void choose(int language);
    void pick(); // the label's text and the marks for the stored language
    void showMarks();
    int checkDeviceLanguage = 0;
};

} // namespace gorvo
