#include "game/locale_audio/localisation.h"

#include "engine/core/runtime.h"
#include "engine/platform/device_language.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/core/names.h"

namespace gorvo {

namespace {
constexpr const char* kLanguageKey = "Language";
constexpr const char* kCheckKey = "checkDeviceLanguage";
} // namespace

int Localisation::languageOf(const std::string& code) {
    if (code == "en") return 1;
    if (code == "es") return 2;
    if (code == "ru") return 3;
    return 0;
}

const std::string* Localisation::textFor(int language) const {
    switch (language) {
    case 1:
        return &EnglishText;
    case 2:
        return &SpanishText;
    case 3:
        return &RussianText;
    default:
        return nullptr;
    }
}

void Localisation::onCreate() {
    PrefsStore& store = prefs();
    if (store.hasKey(kCheckKey)) checkDeviceLanguage = store.getInt(kCheckKey);
    if (checkDeviceLanguage != 1) {
        // The first label of a first run (or of the first scene after the store was cleared)
        // asks the device; a language the game does not speak keeps this label's scene value.
        // The language and the flag go to the store together, in one save. Every later label
        // finds the flag set and writes nothing: a scene opens without a save per label.
        const DeviceLanguage* device = runtime().service<DeviceLanguage>();
        if (int lang = device ? languageOf(device->code()) : 0) Language = lang;
        // "Language" holds 1, 2 or 3: a label whose scene value is none of them stores English,
        // the language its labels show anyway.
        if (Language < 1 || Language > 3) Language = 1;
        store.setInt(kLanguageKey, Language);
        store.setInt(kCheckKey, 1);
        store.save();
    }
    checkDeviceLanguage = 1;
    // First activations run at the start of the next frame; an object switched on in the middle
    // of a frame would show its scene text for that one frame. Its label picks now as well.
    pick();
}

void Localisation::onStart() {
    pick();
}

void Localisation::pick() {
    PrefsStore& store = prefs();
    if (store.hasKey(kLanguageKey)) Language = store.getInt(kLanguageKey);

    Label* label = object().get<Label>();
    if (object().name() != names::kLanguageLabel && label) {
        // An empty translation keeps what the scene wrote rather than blanking the label.
        const std::string* text = textFor(Language);
        if (text && !text->empty()) label->setText(*text);
    }
    showMarks();
    if (object().name() == names::kNewsText && label) {
        const Ref<Label>* source = Language == 1   ? &english
                                   : Language == 2 ? &spanish
                                   : Language == 3 ? &russian
                                                   : nullptr;
        if (source && *source) label->setText((*source)->text);
    }
}

void Localisation::showMarks() {
    if (Language < 1 || Language > 3) return;
    const Ref<GameObject>* marks[] = {&EnglishMark, &SpanishMark, &RussianMark};
    for (int i = 0; i < 3; ++i)
        if (*marks[i]) (*marks[i])->setActive(i + 1 == Language);
}

void Localisation::choose(int language) {
    Language = language;
    prefs().setInt(kLanguageKey, language);
    prefs().save();
    // Only the marks change now; the labels showing keep their text until their scene opens again.
    showMarks();
}

void Localisation::ShowChosenLanguage() {
    scene().forEach([](GameObject& o) {
        for (Localisation* l : o.getAll<Localisation>()) l->pick();
        return true;
    });
}

GORVO_REGISTER(Localisation) {
    c.field("EnglishText", &Localisation::EnglishText)
        .field("SpanishText", &Localisation::SpanishText)
        .field("RussianText", &Localisation::RussianText)
        .field("english", &Localisation::english)
        .field("spanish", &Localisation::spanish)
        .field("russian", &Localisation::russian)
        .field("Language", &Localisation::Language)
        .field("EnglishMark", &Localisation::EnglishMark)
        .field("SpanishMark", &Localisation::SpanishMark)
        .field("RussianMark", &Localisation::RussianMark);
    c.op("EnglishButton", &Localisation::EnglishButton)
        .op("SpanishButton", &Localisation::SpanishButton)
        .op("RussianButton", &Localisation::RussianButton)
        .op("ShowChosenLanguage", &Localisation::ShowChosenLanguage);
}

} // namespace gorvo
