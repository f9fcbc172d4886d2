#pragma once
// What the engine logs while a test runs, kept for the test to read in place of going to stderr.
// The sink that was there before comes back when the capture stops or goes out of scope, so an
// assertion that leaves a test early never leaves a sink pointing into a finished test.
#include "engine/core/log.h"

#include <string>
#include <vector>

namespace gorvo::testsupport {

class LogCapture {
public:
    enum class Keep { Everything, WarningsAndErrors };

    // Idle until start().
    LogCapture() = default;
    // Starts at once, each message a line of `lines`.
    explicit LogCapture(std::vector<std::string>& lines, Keep keep = Keep::Everything) { start(lines, keep); }
    // Starts at once, each message followed by a newline in `text`.
    explicit LogCapture(std::string& text) { start(text); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    ~LogCapture() { stop(); }

    void start(std::vector<std::string>& lines, Keep keep = Keep::Everything);
    void start(std::string& text);
    // The previous sink back; nothing when it is not capturing.
    void stop();

private:
    void install(LogSink sink);

    LogSink previous_;
    bool capturing_ = false;
};

} // namespace gorvo::testsupport
