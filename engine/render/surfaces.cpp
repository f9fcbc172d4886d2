/*
 * Computes the floor textures from arithmetic alone, so the same kind and size give the same
 * texels on each run. A hash feeds wrapping value noise, the material functions turn that noise
 * into a colour at a point of the tile, and each finished image is halved repeatedly into a mip
 * chain. The chains are made once per process behind one mutex. prepareSurfaceSet may start the
 * work early on other threads, and surfaceSet starts it if nobody has, then waits for the result.
 */
#include "engine/render/surfaces.h"

#include "engine/core/threads.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <mutex>
#include <system_error>

namespace gorvo {

namespace {

// Relies on unsigned arithmetic wrapping around; in signed ints these products would overflow,
// which is undefined. Multiplication binds tighter than ^, so the three products are mixed
// together afterwards.
std::uint32_t hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed) {
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// 0..1 from a lattice point.
float rnd(int x, int y, std::uint32_t seed) {
    return static_cast<float>(hash(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), seed) &
                              0xffffu) /
           65535.0f;
}

float smooth(float t) {
    return t * t * (3 - 2 * t);
}

// Value noise on a lattice of cu by cv cells per tile, wrapping so the tile repeats.
float noise(float u, float v, int cu, int cv, std::uint32_t seed) {
    float x = u * static_cast<float>(cu), y = v * static_cast<float>(cv);
    int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
    // The remainder is taken twice because % keeps the sign in C++: with cu = 4, -1 gives -1, then
    // 3. The right-hand neighbour of cell 3 wraps to 0, which joins the tile's edges.
    auto at = [&](int i, int j) { return rnd(((i % cu) + cu) % cu, ((j % cv) + cv) % cv, seed); };
    float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float noise(float u, float v, int cells, std::uint32_t seed) {
    return noise(u, v, cells, cells, seed);
}

// Each octave doubles the cells and halves the weight. Cell counts stay whole, so the sum still
// repeats with the tile, and dividing by the total weight (0.875 for three octaves) keeps it
// within 0..1. At least one octave is needed, or this is 0 / 0.
float fbm(float u, float v, int cu, int cv, int octaves, std::uint32_t seed) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += noise(u, v, cu << o, cv << o, seed + static_cast<std::uint32_t>(o) * 17u) * amp;
        norm += amp;
        amp *= 0.5f;
    }
    return sum / norm;
}

float fbm(float u, float v, int cells, int octaves, std::uint32_t seed) {
    return fbm(u, v, cells, cells, octaves, seed);
}

struct Rgb {
    float r, g, b;
};
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb scale(Rgb a, float k) {
    return {a.r * k, a.g * k, a.b * k};
}

// Floors rather than truncates, so -0.25 gives 0.75. stone() depends on this, as its bent
// coordinates can fall slightly below zero.
float fract(float x) {
    return x - std::floor(x);
}

// Eight planks across the tile (25 cm each over 2 m), running along u, each of two lengths with
// staggered joints, grain along the plank and dark gaps between them.
Rgb wood(float u, float v) {
    const int planks = 8;
    float pv = v * planks;
    int row = static_cast<int>(std::floor(pv)) % planks;
    float across = fract(pv);
    float shift = rnd(row, 0, 11);
    float pu = fract(u * 2 + shift);
    int piece = static_cast<int>(std::floor(u * 2 + shift));
    // With a shift of 0.3, piece runs 0, 1, 2 as u crosses the tile. Piece 2 is the same board as
    // piece 0, continued over the tile's edge, so only the lowest bit may choose the tone.
    float tone = rnd(row, piece & 1, 12);
    Rgb base = mix(Rgb{0.42f, 0.27f, 0.15f}, Rgb{0.58f, 0.40f, 0.24f}, tone);
    float grain = fbm(u, v, 2, 32, 3, 13 + static_cast<std::uint32_t>(row));
    float rings = 0.5f + 0.5f * std::sin((grain * 9.0f + across * 2.0f) * 6.2831853f);
    Rgb c = scale(base, 0.82f + 0.22f * rings);
    // The two factors give gaps and joints the same width: 1/40 of a 25 cm plank and 1/160 of a 1
    // m board are both 6.25 mm.
    float gap = std::min(std::min(across, 1 - across) * 40.0f, 1.0f);
    float joint = std::min(std::min(pu, 1 - pu) * 160.0f, 1.0f);
    return scale(c, 0.35f + 0.65f * std::min(gap, joint));
}

Rgb grass(float u, float v) {
    float patches = fbm(u, v, 4, 3, 21);
    float blades = noise(u, v, 128, 22) * 0.6f + noise(u, v, 64, 23) * 0.4f;
    Rgb dark{0.10f, 0.22f, 0.07f}, light{0.28f, 0.45f, 0.14f}, dry{0.42f, 0.42f, 0.18f};
    Rgb c = mix(dark, light, blades);
    c = mix(c, dry, std::clamp((patches - 0.55f) * 2.5f, 0.0f, 0.6f));
    return scale(c, 0.75f + 0.5f * patches);
}

// Flagstones in four staggered rows, their edges bent by noise, grey stone with a tint each
// and dark joints.
Rgb stone(float u, float v) {
    const int rows = 4;
    float wu = u + (fbm(u, v, 8, 2, 31) - 0.5f) * 0.04f;
    float wv = v + (fbm(u, v, 8, 2, 32) - 0.5f) * 0.04f;
    float pv = fract(wv) * rows;
    int row = static_cast<int>(std::floor(pv));
    float offs = (row & 1) ? 0.5f : 0.0f;
    float pu = fract(wu + offs / 3) * 3;
    int col = static_cast<int>(std::floor(pu));
    // Dividing by the stones per row and by the rows brings both distances back to tile units, so
    // joints are equally wide in both directions. The joint colour is solid below 0.006 and has
    // faded out at about 0.0143.
    float du = std::min(fract(pu), 1 - fract(pu)) / 3, dv = std::min(fract(pv), 1 - fract(pv)) / rows;
    float edge = std::min(du, dv);
    float tone = rnd(col, row, 33);
    Rgb base = mix(Rgb{0.36f, 0.36f, 0.37f}, Rgb{0.52f, 0.50f, 0.47f}, tone);
    float grit = fbm(u, v, 32, 3, 34);
    Rgb c = scale(base, 0.75f + 0.45f * grit);
    float joint = std::clamp((edge - 0.006f) * 120.0f, 0.0f, 1.0f);
    return mix(Rgb{0.12f, 0.12f, 0.12f}, c, joint);
}

Rgb earth(float u, float v) {
    float n = fbm(u, v, 8, 5, 41);
    Rgb c = mix(Rgb{0.20f, 0.13f, 0.08f}, Rgb{0.38f, 0.27f, 0.17f}, n);
    float pebbles = noise(u, v, 96, 42);
    // The blend starts from 0 at the threshold, so pebbles have no hard rim, and reaches at most
    // (1 - 0.82) * 5 = 0.9.
    if (pebbles > 0.82f) c = mix(c, Rgb{0.50f, 0.46f, 0.40f}, (pebbles - 0.82f) * 5.0f);
    float damp = fbm(u, v, 2, 2, 43);
    return scale(c, 0.7f + 0.5f * damp);
}

} // namespace

SurfaceImage makeSurfaceTexture(SurfaceKind kind, int size) {
    SurfaceImage img;
    img.size = size;
    img.rgba.resize(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Samples at texel centres: a size of 2 reads 0.25 and 0.75, so no texel lies on the
            // seam and the spacing stays even across it.
            float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Rgb c{0.5f, 0.5f, 0.5f};
            switch (kind) {
            case SurfaceKind::WoodFloor:
                c = wood(u, v);
                break;
            case SurfaceKind::GrassFloor:
                c = grass(u, v);
                break;
            case SurfaceKind::StoneFloor:
                c = stone(u, v);
                break;
            case SurfaceKind::GroundFloor:
                c = earth(u, v);
                break;
            case SurfaceKind::Plain:
                break;
            }
            std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                                         static_cast<std::size_t>(x)) *
                                        4];
            p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
            p[3] = 255;
        }
    return img;
}

// Averages each 2x2 block into one texel, with + 2 so that the division rounds to nearest: a sum
// of 2 becomes 1, not 0. An odd size drops its last row and column, so 5 becomes 2. A 1x1 image
// stays 1x1, and there the clamps in at() keep the reads inside it.
SurfaceImage halveSurface(const SurfaceImage& image) {
    SurfaceImage out;
    int n = image.size;
    out.size = std::max(1, n / 2);
    int m = out.size;
    out.rgba.resize(static_cast<std::size_t>(m) * static_cast<std::size_t>(m) * 4);
    auto at = [&](int x, int y, int c) {
        return static_cast<unsigned>(
            image.rgba[(static_cast<std::size_t>(std::min(y, n - 1)) * static_cast<std::size_t>(n) +
                        static_cast<std::size_t>(std::min(x, n - 1))) *
                           4 +
                       static_cast<std::size_t>(c)]);
    };
    for (int y = 0; y < m; ++y)
        for (int x = 0; x < m; ++x)
            for (int c = 0; c < 4; ++c) {
                unsigned sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) + at(2 * x, 2 * y + 1, c) +
                               at(2 * x + 1, 2 * y + 1, c);
                out.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m) +
                          static_cast<std::size_t>(x)) *
                             4 +
                         static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return out;
}

namespace {

std::vector<SurfaceImage> chainOf(SurfaceKind kind) {
    std::vector<SurfaceImage> levels;
    levels.push_back(makeSurfaceTexture(kind, kSurfaceSize));
    while (levels.back().size > 1) levels.push_back(halveSurface(levels.back()));
    return levels;
}

// The mutex guards every other field. started keeps the work from being launched twice, and done
// keeps the futures from being read twice, since get() works only once on each.
struct Making {
    std::mutex mutex;
    bool started = false;
    std::vector<std::future<std::vector<SurfaceImage>>> parts;
    bool done = false;
    SurfaceSet set;
};

Making& making() {
    static Making m;
    return m;
}

// The caller must hold m.mutex. Parts are added in the order of the enum's values from 1 up, and
// surfaceSet collects them in that order, so the result does not depend on which chain finishes
// first. A deferred part does nothing until get(), and then runs on the thread that called
// surfaceSet.
void startLocked(Making& m) {
    if (m.started) return;
    m.started = true;
    for (int k = 0; k < kFloorSurfaces; ++k) {
        auto kind = static_cast<SurfaceKind>(k + 1);
        if (!kHelperThreads) {
            m.parts.push_back(std::async(std::launch::deferred, chainOf, kind));
            continue;
        }
        try {
            m.parts.push_back(std::async(std::launch::async, chainOf, kind));
        } catch (const std::system_error&) {
            m.parts.push_back(std::async(std::launch::deferred, chainOf, kind)); // made when asked for
        }
    }
}

} // namespace

void prepareSurfaceSet() {
    Making& m = making();
    std::lock_guard<std::mutex> lock(m.mutex);
    startLocked(m);
}

// The first call can block for as long as the chains take and holds the mutex throughout, so other
// callers wait, prepareSurfaceSet included. Once done is set, nothing here changes the set again,
// which is why the returned reference can be read after the lock is released.
const SurfaceSet& surfaceSet() {
    Making& m = making();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!m.done) {
        startLocked(m);
        for (auto& p : m.parts) m.set.kinds.push_back(p.get());
        m.parts.clear();
        m.done = true;
    }
    return m.set;
}

} // namespace gorvo
