#pragma once
// Finding where a value stands in a JSON text, for messages: nlohmann-json keeps no positions,
// so the text is walked again only when a message needs a line.
#include <nlohmann/json.hpp>
#include <string_view>

namespace gorvo {

struct TextPosition {
    int line = 0; // 1-based; 0 when the value was not found
    int column = 0;
};

// The position of the value at `pointer` in `text` (a valid JSON document).
TextPosition positionOf(std::string_view text, const nlohmann::json::json_pointer& pointer);
// The line and column of byte `offset`.
TextPosition positionOfOffset(std::string_view text, std::size_t offset);

} // namespace gorvo
