#pragma once
// The run's trace: one JSON object a line, {"t": SECONDS, "event": NAME, ...}, with t in unscaled
// simulated seconds since the start. The same seed and input script give the same trace.
#include "engine/core/trace_event.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace gorvo {

class Trace {
public:
    Trace() = default;
    Trace(const Trace&) = delete;
    ~Trace();

    // Starts writing to `file`; false (with a message on stderr) when it cannot be opened.
    bool open(const std::filesystem::path& file);
    // Something hears the events: a file, or an observer (the playtest bot).
    bool enabled() const { return out_ != nullptr || observer_ != nullptr; }
    void close();
    // Hears every event as it is emitted, whether or not a file is written. One at a time; an
    // empty function stops it.
    void setObserver(std::function<void(const TraceEvent& event)> observer) {
        observer_ = std::move(observer);
    }

    // `fields` must be an object; its members follow "t" and "event" in their order.
    void emit(std::string_view event,
              const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());
    void setClock(double unscaledSeconds) { clock_ = unscaledSeconds; }

private:
    std::FILE* out_ = nullptr;
    std::function<void(const TraceEvent&)> observer_;
    double clock_ = 0;
};

} // namespace gorvo
