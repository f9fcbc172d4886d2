#pragma once
// Files a test writes for itself: a path in the temporary folder named after the process and the
// running test, a folder there that is gone again after the test; and what a run of the game
// wrote: the events of a trace file, the rows of a scene dump.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace gorvo::testsupport {

// "gorvo-WHAT-PID-TEST" + `suffix` in the temporary folder; TEST is the running test's name, each
// character that is not a letter or a digit made "_".
std::filesystem::path testPath(const std::string& what, const std::string& suffix = "");

// A fresh, empty folder at testPath(what) for as long as it lives.
struct ScratchFolder {
    explicit ScratchFolder(const std::string& what);
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();
    std::filesystem::path path;
};

// The events of one kind in a trace file, in order (every event with an empty kind). A line that
// is not JSON fails the read (the parser throws) unless `skipBroken`, for a trace still being
// written.
std::vector<nlohmann::json> traceEvents(const std::filesystem::path& file, const std::string& kind = "",
                                        bool skipBroken = false);

// The lines of the game's --dump-scene listing by their first column, the object's path: each
// line's tab-separated columns ("FPSController", "active", "Player", "x,y,z", ...).
std::map<std::string, std::vector<std::string>> dumpRows(const std::string& listing);

} // namespace gorvo::testsupport
