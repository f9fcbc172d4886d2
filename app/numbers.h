#pragma once
// Numbers written on the command line and in input scripts.
#include <charconv>
#include <cmath>
#include <string>

namespace gorvo {

// The whole text is one integer.
template <class Int>
bool parseWhole(const std::string& s, Int& out) {
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The whole text is one finite number.
inline bool parseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

} // namespace gorvo
