#pragma once
// The run's trace: one JSON object a line, {"t": SECONDS, "event": NAME, ...}, with t in unscaled
// simulated seconds since the start. The same seed and input script give the same trace.
#include <cstdio>
#include <filesystem>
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
    bool enabled() const { return out_ != nullptr; }
    void close();

    // `fields` must be an object; its members follow "t" and "event" in their order.
    void emit(std::string_view event,
              const nlohmann::ordered_json& fields = nlohmann::ordered_json::object());
    void setClock(double unscaledSeconds) { clock_ = unscaledSeconds; }

private:
    std::FILE* out_ = nullptr;
    double clock_ = 0;
};

} // namespace gorvo
