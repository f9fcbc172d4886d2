#pragma once
// Limits on the JSON the game reads (scenes, templates, the build list, animation controllers,
// the configuration and the device's settings), and short descriptions of values for messages.
//
// The JSON library works through nesting by recursion (printing, copying, comparing), and so does
// the scene loader; a file nested thousands deep would overflow the stack. Every file is looked
// over before it is parsed, and refused past kMaxJsonDepth with the line where it went too deep.
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace gorvo {

// The shipped files nest at most 17 deep.
inline constexpr int kMaxJsonDepth = 128;

// The byte offset of the bracket at which `text` first nests deeper than `maxDepth` arrays and
// objects, or npos when it never does. Brackets inside strings do not count.
inline std::size_t jsonTooDeepAt(std::string_view text, int maxDepth = kMaxJsonDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return std::string_view::npos;
}

// The 1-based line of byte `offset`.
inline int jsonLineOf(std::string_view text, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

// "nested deeper than 128 arrays and objects at line 12", or "" when `text` is within the limit.
inline std::string jsonDepthProblem(std::string_view text) {
    std::size_t at = jsonTooDeepAt(text);
    if (at == std::string_view::npos) return {};
    return "nested deeper than " + std::to_string(kMaxJsonDepth) + " arrays and objects at line " +
           std::to_string(jsonLineOf(text, at));
}

// A value for a message, never printed whole: numbers, true, false and null as written, a text
// quoted (cut when long), an array or an object by its size.
template <class J>
std::string describeJson(const J& v) {
    if (v.is_array())
        return "an array of " + std::to_string(v.size()) + (v.size() == 1 ? " value" : " values");
    if (v.is_object())
        return "an object of " + std::to_string(v.size()) + (v.size() == 1 ? " entry" : " entries");
    if (v.is_string()) {
        const std::string& s = v.template get_ref<const typename J::string_t&>();
        if (s.size() > 40)
            return J(s.substr(0, 37) + "...").dump(-1, ' ', false, J::error_handler_t::replace);
        return v.dump(-1, ' ', false, J::error_handler_t::replace);
    }
    return v.dump();
}

} // namespace gorvo
