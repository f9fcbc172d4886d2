/*
 * Writes messages to a replaceable sink, or to stderr when none is set. logOnce drops repeats by
 * site, then passes on to logMessage, which adds the current context and picks the output. Sink,
 * context and seen sites are process-wide statics built on first use.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <unordered_set>

namespace gorvo {

namespace {
LogSink& sink() {
    static LogSink s;
    return s;
}
struct Context {
    std::string prefix, name, file;
};
Context& context() {
    static Context c;
    return c;
}
std::unordered_set<std::string>& seen() {
    static std::unordered_set<std::string> s;
    return s;
}
} // namespace

void logMessage(LogLevel level, std::string_view message) {
    const Context& c = context();
    std::string withContext;
    // Skips the prefix when the message already contains the context's name or file.
    if (!c.prefix.empty() && (c.name.empty() || message.find(c.name) == std::string_view::npos) &&
        (c.file.empty() || message.find(c.file) == std::string_view::npos)) {
        withContext = c.prefix + ": ";
        withContext += message;
        // The view now points into withContext, which therefore lives outside this block.
        message = withContext;
    }
    if (sink()) {
        sink()(level, message);
        return;
    }
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "gorvo: %s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
}

void logOnce(const std::string& site, LogLevel level, std::string_view message) {
    if (seen().insert(site).second) logMessage(level, message);
}

LogSink setLogSink(LogSink s) {
    // Hands back the previous sink so the caller can restore it.
    LogSink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

void resetLogOnce() {
    seen().clear();
}

void setLogContext(std::string prefix, std::string name, std::string file) {
    context() = Context{std::move(prefix), std::move(name), std::move(file)};
}

} // namespace gorvo
