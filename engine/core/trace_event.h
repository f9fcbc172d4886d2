#pragma once
// What the trace's observers hear, in the engine's own terms (no JSON library needed to read it).
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gorvo {

// One event of the trace as its observers hear it: its clock, its name, its fields as text (a
// string field's own text, any other value as the trace writes it, 3 or true) and the whole line
// as the trace file has it.
struct TraceEvent {
    double t = 0;
    std::string event;
    std::vector<std::pair<std::string, std::string>> fields;
    std::string line;

    // The field's text, or null when the event has no such field.
    const std::string* field(std::string_view key) const {
        for (auto& [k, v] : fields)
            if (k == key) return &v;
        return nullptr;
    }
};

} // namespace gorvo
