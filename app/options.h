#pragma once
// The game's command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gorvo {

struct Options {
    bool headless = false;
    std::optional<long long> frames;
    std::optional<double> seconds;
    double fixedDt = 1.0 / 60.0;
    std::uint64_t seed = 1;
    bool seedGiven = false; // --seed was on the command line (a route's "seed" gives way to it)
    std::optional<std::filesystem::path> dataDir;
    std::string scene; // index or name; empty: the menu
    std::optional<std::filesystem::path> scenesDir;
    std::optional<std::filesystem::path> script;
    std::optional<std::filesystem::path> trace;
    std::optional<std::filesystem::path> bot;          // --bot ROUTE: the playtest bot plays it
    std::optional<std::filesystem::path> recordScript; // --record-script FILE: the run's input, as a script
    bool dumpPrefs = false;
    bool dumpScene = false;
    bool dumpPhysics = false;
    bool budget = false; // --budget: each scene's frame times, build time and the run's speed
    bool checkScenes = false;
    bool formatScenes = false; // --format-scenes: rewrite the scene files in the house style
    bool checkFormat = false;  // --check-format: list the scene files that are not in it
    int screenWidth = 1280, screenHeight = 720;
    std::optional<bool> ads;                         // --ads on|off
    std::optional<double> adLength;                  // --ad-length S
    std::optional<double> adReadyAfter;              // --ad-ready-after S
    std::optional<std::filesystem::path> screenshot; // --screenshot FILE: the last frame, as PNG
    std::optional<int> fpsCap;                       // --fps-cap N (0: none)
    std::optional<std::filesystem::path> settingsFile; // --settings FILE: the device's settings
    bool gles = false;                                 // --gl es
    std::optional<std::string> lang;                 // --lang en|es|ru: the device language
    bool help = false;
};

// Parses argv; false with a message naming the bad flag or value in `error`.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);
// The --help text.
const char* usage();

} // namespace gorvo
