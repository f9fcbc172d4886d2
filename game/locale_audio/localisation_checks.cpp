// Every label the player can read carries its three texts; --check-scenes names the ones that
// do not, and the Localisation components that cannot work as written.
#include "engine/scene/scene_checks.h"
#include "engine/ui/ui.h"
#include "game/core/names.h"
#include "game/locale_audio/localisation.h"

#include <cctype>
#include <set>
#include <string>

namespace gorvo {

namespace {

// Tests the character that starts at byte i of a UTF-8 text. Setting bit 0x20 folds ASCII capitals
// onto small letters; otherwise a lead byte and its follower are joined: bytes D0 AF give (0x10 <<
// 6) | 0x2f = 0x42f, inside the Cyrillic range. The signs 0xd7 and 0xf7 lie among the Latin
// letters and are left out, and a lead byte that ends the text is no letter.
bool isLetter(const std::string& text, std::size_t i) {
    auto c = static_cast<unsigned char>(text[i]);
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    if (c < 0xc0 || i + 1 >= text.size()) return false;
    char32_t cp = (static_cast<char32_t>(c & 0x1f) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3f);
    return (cp >= 0xc0 && cp <= 0x24f && cp != 0xd7 && cp != 0xf7) || (cp >= 0x400 && cp <= 0x4ff);
}

// Whether a text is language at all: it has letters (Latin, Spanish or Cyrillic) other than the
// game's and the neighbour's name. Numbers, counters ("3 Gorvo") and symbols need no translation.
bool isLanguage(const std::string& text) {
    std::string word;
    // Runs one step past the end so that a word closing the text is judged too: "3 Gorvo" collects
    // GORVO, which is dropped at i = 7, and the answer is false. A two-byte letter adds only its
    // lead byte; its second byte then ends the word, which already differs from the name.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && isLetter(text, i)) {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
            continue;
        }
        if (!word.empty() && word != "GORVO") return true;
        word.clear();
        // Skip the rest of a multi-byte character.
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xc0) == 0x80) ++i;
    }
    return false;
}

// Quotes the first line of a text. More than 48 bytes are cut to 45 plus three dots; if byte 45 is
// the second half of a letter, the cut moves back to 44 and the letter is dropped whole.
std::string shortQuote(const std::string& t) {
    std::string first = t.substr(0, t.find('\n'));
    if (first.size() > 48) {
        std::size_t cut = 45;
        while (cut > 0 && (static_cast<unsigned char>(first[cut]) & 0xc0) == 0x80) --cut; // whole characters
        first = first.substr(0, cut) + "...";
    }
    return "\"" + first + "\"";
}

} // namespace

GORVO_SCENE_CHECK(localisation) {
    const Scene& scene = report.scene();
    // The labels a news label reads from are the translations themselves.
    std::set<const Label*> sources;
    // A pass of its own, since a source label may be visited before the component that names it.
    scene.forEach([&](GameObject& o) {
        if (auto* l = o.get<Localisation>())
            for (const Ref<Label>* s : {&l->english, &l->spanish, &l->russian})
                if (*s) sources.insert(s->get());
        return true;
    });

    bool first = true;
    scene.forEach([&](GameObject& o) {
        auto* loc = o.get<Localisation>();
        auto* label = o.get<Label>();
        // Only the first component counts: on a first run it stores a language and the others read
        // that, so their own scene values do not matter.
        if (loc && first && !report.isTemplate()) {
            first = false;
            if (loc->Language < 1 || loc->Language > 3)
                report.warn(&o, "Localisation", "Language",
                            "the scene's first label falls back to Language " + std::to_string(loc->Language) +
                                " on a device in another language; give it 1, 2 or 3");
        }
        if (loc) {
            const bool isLanguageObject = o.name() == names::kLanguageLabel;
            if (!label && !isLanguageObject)
                report.warn(&o, "Localisation", "", "sits on an object without a Label");
            // showMarks() skips an unset mark, so with one or two set, some language would light
            // no mark when chosen.
            int marks = !!loc->EnglishMark + !!loc->SpanishMark + !!loc->RussianMark;
            if (marks != 0 && marks != 3)
                report.warn(&o, "Localisation", "EnglishMark", "set all three marks or none");
            if (o.name() == names::kNewsText && !(loc->english && loc->spanish && loc->russian))
                report.warn(&o, "Localisation", "english", "the news label needs its three source labels");
        }
        if (!label || sources.count(label) || o.name() == names::kLanguageLabel) return true;
        const std::string& text = label->text;
        if (!loc) {
            if (isLanguage(text))
                report.warn(&o, "Label", "text",
                            shortQuote(text) + " has no Localisation with its English, Spanish and Russian texts");
            return true;
        }
        // pick() fills this label from its source labels, which were checked above.
        if (o.name() == names::kNewsText) return true;
        std::string missing;
        for (auto [t, name] : {std::pair{&loc->EnglishText, "English"}, std::pair{&loc->SpanishText, "Spanish"},
                               std::pair{&loc->RussianText, "Russian"}})
            if (t->empty()) missing += std::string(missing.empty() ? "" : ", ") + name;
        bool untouched = text.empty() && loc->EnglishText.empty() && loc->SpanishText.empty() &&
                         loc->RussianText.empty();
        // A text such as "100" without translations passes, but once it has an English text the
        // other two are expected as well. The comparison below therefore meets an English text
        // only when none of the three is missing.
        if (!missing.empty() && !untouched && (isLanguage(text) || !loc->EnglishText.empty()))
            report.warn(&o, "Localisation", "", shortQuote(text.empty() ? loc->EnglishText : text) + " has no " +
                                                    missing + " text");
        else if (!text.empty() && !loc->EnglishText.empty() && text != loc->EnglishText)
            report.warn(&o, "Localisation", "EnglishText",
                        "the label shows " + shortQuote(text) + " but its English text is " + shortQuote(loc->EnglishText));
        return true;
    });
}

} // namespace gorvo
