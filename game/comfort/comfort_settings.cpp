/*
 * Ties the settings panel's widgets to the device settings service. A ComfortSetting row finds its
 * entry by name and changes it in memory, so the new value is there for other readers at once; the
 * file is written only when ComfortPanel closes or BrightnessCheck is done. Rows refresh their
 * label each frame and so also follow changes made elsewhere. Without the service the rows show no
 * value and changes do nothing.
 */
#include "game/comfort/comfort_settings.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/core/keys.h"

#include <cmath>
#include <cstdio>

namespace gorvo {

namespace {

DeviceSettingsFile* settingsOf(Runtime& rt) {
    return rt.service<DeviceSettingsFile>();
}

// Gives nullptr for an unknown name; Next then does nothing and valueText returns an empty string.
const DeviceSettingInfo* infoOf(const std::string& name) {
    for (const DeviceSettingInfo& i : deviceSettingInfos())
        if (name == i.name) return &i;
    return nullptr;
}

void keep(Runtime& rt) {
    DeviceSettingsFile* s = settingsOf(rt);
    std::string error;
    // A failed save is logged and goes no further, so the panel still closes.
    if (s && !s->saveIfChanged(error)) logWarning("settings: not kept: " + error);
}

} // namespace

// ---------------------------------------------------------------- ComfortSetting

void ComfortSetting::onEnable() {
    sliderValue_ = -1;
    DeviceSettingsFile* s = settingsOf(runtime());
    float v = 0;
    if (s && s->get(setting, v) && Slider)
        if (gorvo::Slider* slider = Slider->get<gorvo::Slider>()) {
            // Loading the stored value must not look like a move by the player, hence no
            // notification. The slider's own value is read back rather than v, so that if the
            // slider adjusted it, onFrame does not write the difference to the setting.
            slider->setValueWithoutNotify(v);
            sliderValue_ = slider->value;
        }
    show();
}

void ComfortSetting::onFrame() {
    DeviceSettingsFile* s = settingsOf(runtime());
    if (!s) return;
    // The slider is polled: a value other than the one last seen is a move, and is stored once.
    if (Slider)
        if (gorvo::Slider* slider = Slider->get<gorvo::Slider>(); slider && slider->value != sliderValue_) {
            sliderValue_ = slider->value;
            s->set(setting, slider->value);
        }
    show();
}

void ComfortSetting::Next() {
    DeviceSettingsFile* s = settingsOf(runtime());
    const DeviceSettingInfo* info = infoOf(setting);
    float v = 0;
    if (!s || !info || !s->get(setting, v)) return;
    // A flag steps through two values, 0 and 1; a choice through as many as its info lists.
    int count = info->kind == DeviceSettingInfo::Flag ? 2 : static_cast<int>(info->choices.size());
    // Numbers have no next value, and an empty choice list would make the remainder below divide
    // by zero.
    if (info->kind == DeviceSettingInfo::Number || count < 1) return;
    // With three choices, 1 goes to 2 and 2 goes to (2 + 1) % 3 = 0.
    s->set(setting, static_cast<float>((static_cast<int>(v) + 1) % count));
    show();
}

std::string ComfortSetting::valueText() const {
    DeviceSettingsFile* s = settingsOf(runtime());
    const DeviceSettingInfo* info = infoOf(setting);
    float v = 0;
    if (!s || !info || !s->get(setting, v)) return "";
    if (info->kind == DeviceSettingInfo::Number) {
        char buf[32];
        // A volume (0..1) reads as a percentage.
        if (unit == "%") v *= 100;
        // A stored 0.35 with unit "%" reads "35%"; 1.5 with "×" reads "1.5×".
        std::snprintf(buf, sizeof buf, unit == "°" || unit == "%" ? "%.0f" : "%.1f", static_cast<double>(v));
        return buf + unit;
    }
    int language = prefs().hasKey(keys::kLanguage) ? prefs().getInt(keys::kLanguage) : 1;
    const std::vector<std::string>* names = language == 2   ? &SpanishChoices
                                            : language == 3 ? &RussianChoices
                                                            : &EnglishChoices;
    // A language with no names at all borrows the English ones.
    if (names->empty()) names = &EnglishChoices;
    auto i = static_cast<std::size_t>(v);
    // For flags and choices the stored number is the index of the name.
    if (i < names->size()) return (*names)[i];
    // Reached when the row lists fewer names than the setting has values; the setting's own choice
    // name, or plain on/off, stands in. A partly filled translation therefore does not fall back
    // to English.
    return info->kind == DeviceSettingInfo::Flag ? (v > 0 ? "on" : "off") : info->choices[i];
}

void ComfortSetting::show() {
    if (!Value) return;
    std::string text = valueText();
    // The label is touched only when its text differs, since this runs every frame.
    if (Value->text != text) Value->setText(text);
}

// ---------------------------------------------------------------- ComfortPanel

void ComfortPanel::Open() {
    Panel->setActive(true);
}

void ComfortPanel::Close() {
    Panel->setActive(false);
    keep(runtime());
}

void ComfortPanel::onFrame() {
    // Escape counts only while the panel is open, so it does not trigger a save at other times.
    if (Panel && Panel->activeSelf() && input().keyDown(Key::Escape)) Close();
}

// ---------------------------------------------------------------- BrightnessCheck

void BrightnessCheck::onStart() {
    DeviceSettingsFile* s = settingsOf(runtime());
    // Opens the screen only if the service asks for the check and no brightness has been chosen
    // yet.
    if (s && s->askBrightness && !s->values.brightnessChosen && Panel) Panel->setActive(true);
}

void BrightnessCheck::onFrame() {
    DeviceSettingsFile* s = settingsOf(runtime());
    if (!s || !Symbol) return;
    // The UI is drawn as it is; the symbol is shaded as the 3D picture would be.
    float v = std::pow(std::clamp(shade, 0.0f, 1.0f), 1.0f / std::clamp(s->values.brightness, 0.25f, 4.0f));
    // Raising to 1 / brightness lightens the grey as brightness grows: a shade of 0.25 at
    // brightness 2 becomes 0.5, and at brightness 1 it is unchanged. The clamp keeps the divisor
    // above zero, and the symbol's own alpha is kept.
    Symbol->color = {v, v, v, Symbol->color.a};
}

void BrightnessCheck::Done() {
    // Set before keep so that the same save records the choice; onStart then leaves the screen
    // closed from the next time on.
    if (DeviceSettingsFile* s = settingsOf(runtime())) s->set("brightnessChosen", 1);
    if (Panel) Panel->setActive(false);
    keep(runtime());
}

GORVO_REGISTER(ComfortSetting) {
    c.field("setting", &ComfortSetting::setting)
        .field("Slider", &ComfortSetting::Slider)
        .field("Value", &ComfortSetting::Value)
        .field("EnglishChoices", &ComfortSetting::EnglishChoices)
        .field("SpanishChoices", &ComfortSetting::SpanishChoices)
        .field("RussianChoices", &ComfortSetting::RussianChoices)
        .field("unit", &ComfortSetting::unit)
        .op("Next", &ComfortSetting::Next);
}

GORVO_REGISTER(ComfortPanel) {
    c.field("Panel", &ComfortPanel::Panel).op("Open", &ComfortPanel::Open).op("Close", &ComfortPanel::Close);
}

GORVO_REGISTER(BrightnessCheck) {
    c.field("Panel", &BrightnessCheck::Panel)
        .field("Symbol", &BrightnessCheck::Symbol)
        .field("shade", &BrightnessCheck::shade)
        .op("Done", &BrightnessCheck::Done);
}

} // namespace gorvo
