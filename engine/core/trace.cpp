/*
 * Turns each event into one line of JSON stamped with the clock last set, then hands it to the
 * observer first and the open file second. Either may be absent; with neither, emitting returns
 * before building anything.
 */
#include "engine/core/trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace gorvo {

Trace::~Trace() {
    close();
}

bool Trace::open(const std::filesystem::path& file) {
    close();
    out_ = std::fopen(file.c_str(), "w");
    if (!out_) {
        std::fprintf(stderr, "gorvo: cannot write the trace to %s: %s\n", file.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

void Trace::close() {
    if (out_) std::fclose(out_);
    // Null makes a repeated close harmless, as when the destructor follows an explicit one.
    out_ = nullptr;
}

void Trace::emit(std::string_view event, const nlohmann::ordered_json& fields) {
    if (!enabled()) return;
    nlohmann::ordered_json line = nlohmann::ordered_json::object();
    // Microseconds are plenty and keep the printed clock free of summation noise.
    line["t"] = std::round(clock_ * 1e6) / 1e6;
    line["event"] = event;
    if (fields.is_object())
        for (auto& [k, v] : fields.items()) line[k] = v;
    // Invalid UTF-8 is replaced instead of throwing.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (observer_) {
        TraceEvent e;
        e.t = line["t"].get<double>();
        e.event = std::string(event);
        // Strings pass unquoted, other values as JSON text: the number 3 arrives as "3".
        if (fields.is_object())
            for (auto& [k, v] : fields.items())
                e.fields.emplace_back(
                    k, v.is_string()
                           ? v.get<std::string>()
                           : v.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        e.line = text;
        observer_(e);
    }
    if (!out_) return;
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), out_);
    // Flushed per event, so lines already emitted survive a crash of the process.
    std::fflush(out_);
}

} // namespace gorvo
