#pragma once
// The engine's log: one line per message on stderr unless a sink is installed (tests do).
#include <functional>
#include <string>
#include <string_view>

namespace gorvo {

enum class LogLevel { Info, Warning, Error };

void logMessage(LogLevel level, std::string_view message);
inline void logInfo(std::string_view m) {
    logMessage(LogLevel::Info, m);
}
inline void logWarning(std::string_view m) {
    logMessage(LogLevel::Warning, m);
}
inline void logError(std::string_view m) {
    logMessage(LogLevel::Error, m);
}
// Logs `message` only the first time `site` is seen in this process.
void logOnce(const std::string& site, LogLevel level, std::string_view message);

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Installs a sink and returns the previous one (an empty sink means stderr).
LogSink setLogSink(LogSink sink);
// Forgets the sites logOnce has seen.
void resetLogOnce();

// What the messages of the running game are about: the runtime names the scene it loads
// ("House1Floor (house1.json)"), and every message that does not name it already begins with it,
// so "BoxCollider on OwnerRoom has a negative size" says which scene's OwnerRoom. Empty: none.
void setLogContext(std::string context, std::string name = {}, std::string file = {});

} // namespace gorvo
