#pragma once
// Files a test writes for itself: a path in the temporary folder named after the process and the
// running test, a folder there that is gone again after the test, and the events of a trace file.
#include <filesystem>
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

} // namespace gorvo::testsupport
