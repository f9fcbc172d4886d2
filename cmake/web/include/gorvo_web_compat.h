// Forced into every source of the web build: what the web compiler's C++ library lacks.
#pragma once
#ifdef __cplusplus
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {

// Floating-point to_chars, as the standard has it with no format: the shortest text that reads
// back as the same number. Only the web build has these (its library has the integer forms only).
namespace gorvo_web {
template <class F>
inline to_chars_result shortest(char* first, char* last, F v, int most) {
    // The fewest significant digits that read back as the same number...
    int digits = most;
    char buf[64];
    for (int d = 1; d <= most; ++d) {
        std::snprintf(buf, sizeof buf, "%.*e", d - 1, static_cast<double>(v));
        if (static_cast<F>(std::strtod(buf, nullptr)) == v) {
            digits = d;
            break;
        }
    }
    // ...written plain or with an exponent, whichever is shorter (plain on a tie), as the
    // standard's to_chars does: 50, 0.25, 1e+20.
    char sci[64], fixed[400];
    int ns = std::snprintf(sci, sizeof sci, "%.*e", digits - 1, static_cast<double>(v));
    const char* e = std::strchr(sci, 'e');
    int exponent = e ? std::atoi(e + 1) : 0;
    int decimals = digits - 1 - exponent;
    if (decimals < 0) decimals = 0;
    int nf = std::snprintf(fixed, sizeof fixed, "%.*f", decimals, static_cast<double>(v));
    // The exponent's form without a mantissa's trailing zeros: 1e+20, 2.5e-07.
    if (e) {
        std::string mantissa(sci, static_cast<size_t>(e - sci)), tail(e);
        if (mantissa.find('.') != std::string::npos) {
            while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
            if (!mantissa.empty() && mantissa.back() == '.') mantissa.pop_back();
        }
        std::string t = mantissa + tail;
        ns = static_cast<int>(t.size());
        std::memcpy(sci, t.c_str(), t.size() + 1);
    }
    const char* out = nf > 0 && nf <= ns ? fixed : sci;
    int n = out == fixed ? nf : ns;
    if (n < 0 || n > last - first) return {last, errc::value_too_large};
    std::memcpy(first, out, static_cast<size_t>(n));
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
