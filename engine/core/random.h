#pragma once
// The runtime's one seeded generator (xoshiro256**). The same seed gives the same numbers on
// every machine; each function's name says whether its range ends are included.
#include "engine/core/math.h"

#include <cstdint>

namespace gorvo {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { reseed(seed); }
    void reseed(std::uint64_t seed);

    std::uint64_t next();
    // An integer in lo..hi, both included (lo when hi < lo).
    int intInclusive(int lo, int hi);
    // An index in 0..n-1 (0 when n <= 0).
    int indexBelow(int n);
    // A float in [lo, hi], both ends included.
    float floatInclusive(float lo, float hi);
    // A float in [0, 1).
    float unit();
    // A direction of length 1, uniform over the sphere.
    Vec3 unitVector();

private:
    std::uint64_t s_[4];
};

} // namespace gorvo
