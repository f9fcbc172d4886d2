#pragma once
// The device's system language, as the platform reports it: the first of SDL's preferred
// locales (on Linux, LANG and then LANGUAGE), reduced to its language code.
// Testers can set it by hand (--lang); behaviours reach it through the runtime by type.
#include <string>

namespace gorvo {

class DeviceLanguage {
public:
    // "" : the language is not known.
    explicit DeviceLanguage(std::string code = {}) : code_(normalise(code)) {}
    // What the system says now.
    static DeviceLanguage fromSystem();

    // The ISO 639 language code in lower case ("en", "es", "ru", "de"...), "" when unknown.
    const std::string& code() const { return code_; }
    bool is(const char* code) const { return code_ == code; }

    // "ru_RU.UTF-8", "es-ES", "EN" -> "ru", "es", "en"; "C", "POSIX" and "" -> "".
    static std::string normalise(const std::string& locale);

private:
    std::string code_;
};

} // namespace gorvo
