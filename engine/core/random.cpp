/*
 * Draws every random value from one 256-bit state, so results depend on the seed and on the order
 * of calls. Adding or removing a draw shifts all later values.
 */
#include "engine/core/random.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
} // namespace

void Random::reseed(std::uint64_t seed) {
    // splitmix advances the local seed on each call, giving four different words, so the state is
    // never all zero, which next() could not leave.
    for (auto& s : s_) s = splitmix(seed);
}

std::uint64_t Random::next() {
    std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
}

int Random::intInclusive(int lo, int hi) {
    if (hi <= lo) return lo;
    // 64-bit arithmetic holds the full int range, whose span of 2^32 would overflow an int.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    // Rejection keeps every value equally likely.
    std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    // For 1..6 the span is 6 and the top four 64-bit values are redrawn, leaving a whole number of
    // sixes.
    std::uint64_t v;
    do v = next();
    while (v >= limit);
    return static_cast<int>(lo + static_cast<std::int64_t>(v % span));
}

int Random::indexBelow(int n) {
    return n <= 0 ? 0 : intInclusive(0, n - 1);
}

float Random::unit() {
    // Keeps 24 bits, which a float holds exactly, so the largest result stays below 1.
    return static_cast<float>((next() >> 40) * (1.0 / 16777216.0));
}

float Random::floatInclusive(float lo, float hi) {
    // 2^24 + 1 equally spaced values from lo to hi, both ends reachable.
    double t = static_cast<double>(next() % 16777217ULL) / 16777216.0;
    return static_cast<float>(lo + (static_cast<double>(hi) - lo) * t);
}

Vec3 Random::unitVector() {
    // Uniform height and angle give a uniform point on the sphere (Archimedes).
    float z = floatInclusive(-1.0f, 1.0f);
    float a = unit() * 6.283185307179586f;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

} // namespace gorvo
