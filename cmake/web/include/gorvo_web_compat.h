// Forced into every source of the web build: what the web compiler's C++ library lacks.
#pragma once
#ifdef __cplusplus
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace std {

// Floating-point to_chars, as the standard has it with no format: the shortest text that reads
// back as the same number. Only the web build has these (its library has the integer forms only).
namespace gorvo_web {
template <class F>
inline to_chars_result shortest(char* first, char* last, F v, int most) {
    char buf[64];
    int n = 0;
    for (int precision = 1; precision <= most; ++precision) {
        n = std::snprintf(buf, sizeof buf, "%.*g", precision, static_cast<double>(v));
        if (static_cast<F>(std::strtod(buf, nullptr)) == v) break;
    }
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buf, static_cast<size_t>(n));
    return {first + n, errc()};
}
} // namespace gorvo_web

inline to_chars_result to_chars(char* first, char* last, float v) {
    return gorvo_web::shortest(first, last, v, 9);
}
inline to_chars_result to_chars(char* first, char* last, double v) {
    return gorvo_web::shortest(first, last, v, 17);
}

} // namespace std
#endif
