// The game as shipped, on a first run: the device language comes from the system's locale (or
// --lang), decides the stored language once, and a later run keeps the player's choice.
#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    pclose(p);
    return out;
}

TEST(FirstRun, TheSystemLocaleOrLangFlagDecidesTheFirstLanguageOnly) {
    fs::path dir = fs::temp_directory_path() / ("gorvo-first-run-" + std::to_string(::getpid()));
    struct Case {
        const char* env;
        const char* flags;
        const char* stored;
    };
    // Each case is a fresh device; the second column runs again on the same store.
    for (Case c : {Case{"LANG=ru_RU.UTF-8", "", "Language\tint\t3"}, Case{"LANG=es_ES.UTF-8", "", "Language\tint\t2"},
                   Case{"LANG=de_DE.UTF-8", "", "Language\tint\t1"}, Case{"LANG=C", "", "Language\tint\t1"},
                   Case{"LANG=ru_RU.UTF-8", "--lang es", "Language\tint\t2"}}) {
        SCOPED_TRACE(std::string(c.env) + " " + c.flags);
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string game = std::string("env -u LANGUAGE -u LC_ALL ") + c.env + " " + GORVO_GAME_BINARY +
                           " --headless --frames 3 --dump-prefs --data-dir " + dir.string() + " " + c.flags;
        std::string out = run(game);
        EXPECT_NE(out.find(c.stored), std::string::npos) << out;
        EXPECT_NE(out.find("checkDeviceLanguage\tint\t1"), std::string::npos) << out;
        // Later runs keep it, whatever the device or the flag says now.
        out = run(std::string("env -u LANGUAGE LANG=en_GB.UTF-8 ") + GORVO_GAME_BINARY +
                  " --headless --frames 3 --dump-prefs --lang ru --data-dir " + dir.string());
        EXPECT_NE(out.find(c.stored), std::string::npos) << out;
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace gorvo
