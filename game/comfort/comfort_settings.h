#pragma once
// The settings panel's pieces for the device's settings (engine/platform/device_settings.h):
//
//  - ComfortSetting, one row: a slider for a number, or a button that steps through a flag's or
//    a choice's values; a label shows the value in the player's language.
//  - ComfortPanel opens and closes the panel; closing it keeps the settings in their file.
//  - BrightnessCheck, the first-run screen: a dark symbol drawn as the picture would draw it at
//    the chosen brightness, shown until the player says it is barely visible.
#include "engine/core/behaviour.h"

#include <string>
#include <vector>

namespace gorvo {

class Image;
class Label;

class ComfortSetting : public Behaviour {
public:
    // The entry's name in the settings file ("brightness", "headBob", "fpsCap"...).
    std::string setting;
    // A number's slider; the row keeps it and the setting together.
    Ref<GameObject> Slider;
    // Where the value is shown.
    Ref<Label> Value;
    // What a flag (off, on) or a choice (in the file's order) is called, in each language.
    std::vector<std::string> EnglishChoices;
    std::vector<std::string> SpanishChoices;
    std::vector<std::string> RussianChoices;
    // After a number: "°", "×", "%"; numbers with a unit of degrees show no decimals, and with "%"
    // a value of 0..1 shows as a percentage.
    std::string unit;

    // A flag or a choice: on to the next value, round again after the last (a button's click).
    void Next();
    // The value as the row shows it.
    std::string valueText() const;

protected:
    void onEnable() override;
    void onFrame() override;

private:
    void show();
    float sliderValue_ = -1;
};

class ComfortPanel : public Behaviour {
public:
    Ref<GameObject> Panel;

    void Open();
    // Hides the panel and saves the settings if they changed. Escape does too.
    void Close();

protected:
    void onFrame() override;
};

class BrightnessCheck : public Behaviour {
public:
    // The first-run screen, shown when the device's brightness has never been chosen.
    Ref<GameObject> Panel;
    // The dark symbol (a glyph) and the shade it has at brightness 1, 0..1 of grey.
    Ref<Label> Symbol;
    float shade = 0.035f;

    // The player is done: brightness chosen, kept in the file, the screen hidden.
    void Done();

protected:
    void onStart() override;
    void onFrame() override;
};

} // namespace gorvo
