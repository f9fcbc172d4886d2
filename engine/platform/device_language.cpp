#include "engine/platform/device_language.h"

#include <SDL.h>

#include <cctype>

namespace gorvo {

std::string DeviceLanguage::normalise(const std::string& locale) {
    std::string code;
    for (char c : locale) {
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        if (!std::isalpha(static_cast<unsigned char>(c))) return {};
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Language codes have two or three letters; "C" and "POSIX" name no language.
    if (code.size() < 2 || code.size() > 3) return {};
    return code;
}

DeviceLanguage DeviceLanguage::fromSystem() {
    // SDL answers this without being initialised, so the headless game asks the same way.
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return DeviceLanguage();
    std::string code = locales[0].language ? locales[0].language : "";
    SDL_free(locales);
    return DeviceLanguage(code);
}

} // namespace gorvo
