// Synthesises the game's sounds into assets/sounds/ as small WAV files (mono, 22050 Hz, 16-bit).
// Nothing is recorded or downloaded: every sound is built from noise, filters and tones, from a
// fixed seed, so running it again gives the same files.
//
//   make_sounds [OUTPUT_DIR]     (default: assets/sounds under the current directory)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
using Wave = std::vector<double>;

struct Rng {
    std::uint32_t s;
    explicit Rng(std::uint32_t seed) : s(seed ? seed : 1) {}
    double next() { // -1..1
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<double>(s) / 2147483647.5 - 1.0;
    }
    double uniform(double lo, double hi) { return lo + (hi - lo) * (next() * 0.5 + 0.5); }
};

std::size_t samples(double seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

// Biquad filters (the usual audio cookbook forms).
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    static Biquad make(const char* kind, double freq, double q) {
        Biquad f;
        f.tune(kind, freq, q);
        return f;
    }
    // New coefficients, same state: a filter that sweeps.
    void tune(const char* kind, double freq, double q) {
        double w = 2 * kPi * std::clamp(freq, 10.0, kRate * 0.45) / kRate;
        double alpha = std::sin(w) / (2 * q), c = std::cos(w);
        double a0 = 1 + alpha;
        std::string k = kind;
        if (k == "low") {
            b0 = (1 - c) / 2, b1 = 1 - c, b2 = (1 - c) / 2;
        } else if (k == "high") {
            b0 = (1 + c) / 2, b1 = -(1 + c), b2 = (1 + c) / 2;
        } else { // band, unit peak
            b0 = alpha, b1 = 0, b2 = -alpha;
        }
        a1 = -2 * c;
        a2 = 1 - alpha;
        b0 /= a0, b1 /= a0, b2 /= a0, a1 /= a0, a2 /= a0;
    }
    double operator()(double x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Amplitude envelope: attack, then exponential decay with time constant `decay`.
double env(double t, double attack, double decay) {
    if (t < 0) return 0;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

void mix(Wave& into, const Wave& w, double at, double gain) {
    std::size_t start = samples(at);
    if (into.size() < start + w.size()) into.resize(start + w.size(), 0.0);
    for (std::size_t i = 0; i < w.size(); ++i) into[start + i] += w[i] * gain;
}

void normalise(Wave& w, double peak) {
    double m = 0;
    for (double x : w) m = std::max(m, std::abs(x));
    if (m > 0)
        for (double& x : w) x *= peak / m;
}

// Noise through a filter, shaped by an envelope.
Wave noiseHit(Rng& r, double seconds, const char* kind, double freq, double q, double attack, double decay) {
    Wave w(samples(seconds));
    Biquad f = Biquad::make(kind, freq, q);
    for (std::size_t i = 0; i < w.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        w[i] = f(r.next()) * env(t, attack, decay);
    }
    return w;
}

// A tone gliding from f0 to f1 (exponentially), shaped by an envelope.
Wave tone(double seconds, double f0, double f1, double attack, double decay, double harmonics = 0) {
    Wave w(samples(seconds));
    double phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = f0 * std::pow(f1 / f0, t / seconds);
        phase += 2 * kPi * f / kRate;
        double s =
            std::sin(phase) + harmonics * std::sin(2 * phase) * 0.5 + harmonics * std::sin(3 * phase) * 0.25;
        w[i] = s * env(t, attack, decay);
    }
    return w;
}

// ---------------------------------------------------------------- the sounds

Wave footstep(const std::string& floor, std::uint32_t seed, double weight) {
    Rng r(seed);
    Wave w;
    double v = r.uniform(0.85, 1.15); // each take a little different
    if (floor == "wood") {
        mix(w, tone(0.22, 150 * v, 95 * v, 0.002, 0.035 * weight), 0, 1.0);
        mix(w, tone(0.22, 310 * v, 290 * v, 0.001, 0.05 * weight), 0, 0.35); // the board rings
        mix(w, noiseHit(r, 0.08, "band", 1400 * v, 1.2, 0.001, 0.012), 0, 0.6);
    } else if (floor == "grass") {
        mix(w, noiseHit(r, 0.28 * weight, "high", 2500 * v, 0.7, 0.03, 0.05 * weight), 0, 0.8);
        for (int k = 0; k < 6; ++k)
            mix(w, noiseHit(r, 0.03, "band", r.uniform(3000, 6000), 4, 0.001, 0.006), r.uniform(0.0, 0.14),
                0.4);
        mix(w, tone(0.12, 90 * v, 70 * v, 0.005, 0.03 * weight), 0, 0.4);
    } else if (floor == "stone") {
        mix(w, noiseHit(r, 0.1, "band", 3200 * v, 2.0, 0.0005, 0.01), 0, 1.0);
        mix(w, noiseHit(r, 0.06, "band", 5200 * v, 3.0, 0.0005, 0.006), 0.012, 0.5); // heel then toe
        mix(w, tone(0.12, 120 * v, 90 * v, 0.001, 0.02 * weight), 0, 0.5);
    } else { // ground: packed earth and gravel
        mix(w, noiseHit(r, 0.25 * weight, "low", 450 * v, 0.8, 0.004, 0.05 * weight), 0, 1.0);
        mix(w, tone(0.2, 85 * v, 60 * v, 0.003, 0.04 * weight), 0, 0.7);
        for (int k = 0; k < 5; ++k)
            mix(w, noiseHit(r, 0.02, "band", r.uniform(1500, 3000), 3, 0.0005, 0.004), r.uniform(0.0, 0.08),
                0.3);
    }
    return w;
}

Wave jump(const std::string& floor, std::uint32_t seed) {
    Wave w = footstep(floor, seed, 0.8);
    Rng r(seed * 7u);
    // The push off: a short breath of air rising.
    Wave air(samples(0.25));
    Biquad f;
    for (std::size_t i = 0; i < air.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        if (i % 32 == 0) f.tune("band", 600 + 2400 * t / 0.25, 1.5);
        air[i] = f(r.next()) * env(t, 0.06, 0.06);
    }
    mix(w, air, 0.02, 0.5);
    return w;
}

Wave landing(const std::string& floor, std::uint32_t seed) {
    Wave w = footstep(floor, seed, 1.8);
    mix(w, footstep(floor, seed + 11u, 1.3), 0.06, 0.7); // the second foot
    mix(w, tone(0.3, 70, 45, 0.002, 0.08), 0, 0.8);      // the body's weight
    return w;
}

Wave doorOpen() {
    Rng r(4242);
    Wave w;
    mix(w, noiseHit(r, 0.06, "band", 2500, 4, 0.0005, 0.008), 0, 0.8); // the latch
    // The hinge creak: a buzzy tone whose pitch wanders, in stick-slip pulses.
    Wave creak(samples(1.1));
    double phase = 0;
    Biquad body = Biquad::make("band", 900, 2.0);
    for (std::size_t i = 0; i < creak.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 340 + 160 * std::sin(2 * kPi * 0.7 * t) + 40 * std::sin(2 * kPi * 5.3 * t);
        phase += 2 * kPi * f / kRate;
        double saw = std::fmod(phase / (2 * kPi), 1.0) * 2 - 1;
        double grip = 0.6 + 0.4 * std::sin(2 * kPi * 23 * t);
        double shape = std::min(1.0, t / 0.1) * std::min(1.0, (1.1 - t) / 0.25);
        creak[i] = body(saw * grip + 0.15 * r.next()) * shape;
    }
    mix(w, creak, 0.05, 1.0);
    normalise(w, 0.7);
    return w;
}

Wave doorClose() {
    Rng r(4343);
    Wave w;
    mix(w, tone(0.45, 110, 70, 0.002, 0.07, 0.4), 0, 1.0);
    mix(w, noiseHit(r, 0.25, "low", 700, 0.8, 0.001, 0.04), 0, 0.8);
    mix(w, noiseHit(r, 0.05, "band", 3000, 5, 0.0005, 0.006), 0.03, 0.5); // the latch catches
    normalise(w, 0.8);
    return w;
}

Wave pickup() {
    Wave w;
    mix(w, tone(0.3, 880, 880, 0.003, 0.12, 0.2), 0, 0.7);
    mix(w, tone(0.35, 1318.5, 1318.5, 0.003, 0.15, 0.2), 0.08, 0.7);
    normalise(w, 0.6);
    return w;
}

// A siren that loops: two seconds, two rising and falling sweeps, whole cycles at the seam.
Wave alarm() {
    Wave w(samples(2.0));
    double phase = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 800 + 250 * std::sin(2 * kPi * t);
        phase += 2 * kPi * f / kRate;
        double sq = std::tanh(3 * std::sin(phase));
        w[i] = sq;
    }
    Biquad lp = Biquad::make("low", 3000, 0.7);
    // Run the filter twice round so its state at the start matches its state at the end.
    for (double x : w) lp(x);
    for (double& x : w) x = lp(x);
    normalise(w, 0.5);
    return w;
}

double midi(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// A note of a loop: a tone with a soft attack and release, its length in seconds.
void note(Wave& w, double at, double len, double f, double gain, double bright, std::size_t loopLen) {
    std::size_t n = samples(len);
    std::size_t start = samples(at);
    double phase = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        phase += 2 * kPi * f / kRate;
        double s = std::sin(phase) + bright * (0.5 * std::sin(2 * phase) + 0.25 * std::sin(3 * phase));
        double e = std::min(1.0, t / 0.01) * std::min(1.0, (len - t) / 0.05) * std::exp(-t * 1.5);
        w[(start + i) % loopLen] += s * e * gain; // wraps round the seam, so the loop is seamless
    }
}

void drum(Wave& w, Rng& r, double at, const char* kind, double gain, std::size_t loopLen) {
    Wave hit;
    std::string k = kind;
    if (k == "kick")
        hit = tone(0.3, 120, 45, 0.001, 0.07);
    else if (k == "snare") {
        hit = noiseHit(r, 0.2, "band", 1800, 0.8, 0.001, 0.05);
        mix(hit, tone(0.1, 200, 180, 0.001, 0.03), 0, 0.5);
    } else
        hit = noiseHit(r, 0.06, "high", 7000, 0.7, 0.0005, 0.015); // hat
    std::size_t start = samples(at);
    for (std::size_t i = 0; i < hit.size(); ++i) w[(start + i) % loopLen] += hit[i] * gain;
}

// The level's music: a slow, uneasy drone with far-off bell notes. 8 s, loops.
Wave levelMusic() {
    const double len = 8.0;
    std::size_t n = samples(len);
    Wave w(n, 0.0);
    Rng r(777);
    // Pad voices at frequencies with whole cycles in 8 s, so the seam is clean.
    const double pads[] = {55.0, 82.375, 110.0, 130.875, 164.75};
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        double s = 0;
        for (int k = 0; k < 5; ++k) {
            double swell = 0.6 + 0.4 * std::sin(2 * kPi * (t / len) * (k % 2 + 1) + k);
            s += std::sin(2 * kPi * pads[k] * t) * swell / (k + 1.5);
        }
        w[i] = s;
    }
    const int bells[] = {81, 76, 79, 72};
    for (int k = 0; k < 4; ++k) note(w, 0.5 + k * 2.0 + r.uniform(0, 0.3), 1.8, midi(bells[k]), 0.25, 0.6, n);
    normalise(w, 0.55);
    return w;
}

// The chase: a driving bass figure at 150 beats a minute with drums and a shrill tremolo.
Wave chaseMusic() {
    const double beat = 0.4;
    std::size_t n = samples(16 * beat);
    Wave w(n, 0.0);
    Rng r(999);
    const int bass[] = {40, 40, 43, 40, 41, 40, 46, 45};
    for (int i = 0; i < 32; ++i) note(w, i * beat / 2, beat / 2 * 0.9, midi(bass[i % 8]), 0.8, 1.0, n);
    for (int i = 0; i < 16; ++i) {
        drum(w, r, i * beat, i % 2 ? "snare" : "kick", 0.9, n);
        drum(w, r, i * beat + beat / 2, "hat", 0.4, n);
    }
    for (std::size_t i = 0; i < n; ++i) {
        double t = static_cast<double>(i) / kRate;
        w[i] += 0.12 * std::sin(2 * kPi * 1245.0 * t) * (0.5 + 0.5 * std::sin(2 * kPi * 10.0 * t));
    }
    normalise(w, 0.6);
    return w;
}

// The bonus level's two tracks: brighter, 120 beats a minute, 8 s each.
Wave bonusMusic(int which) {
    const double beat = 0.5;
    std::size_t n = samples(16 * beat);
    Wave w(n, 0.0);
    Rng r(which == 1 ? 1201u : 1202u);
    const int tune1[] = {72, 76, 79, 76, 74, 77, 81, 77, 72, 76, 79, 84, 83, 79, 74, 71};
    const int tune2[] = {69, 72, 76, 72, 67, 71, 74, 71, 65, 69, 72, 69, 67, 71, 74, 79};
    const int bass1[] = {48, 48, 53, 55};
    const int bass2[] = {45, 43, 41, 43};
    const int* tune = which == 1 ? tune1 : tune2;
    const int* bass = which == 1 ? bass1 : bass2;
    for (int i = 0; i < 16; ++i) {
        note(w, i * beat, beat * 0.8, midi(tune[i]), 0.35, 0.5, n);
        note(w, i * beat, beat * 0.9, midi(bass[i / 4]), 0.6, 0.8, n);
        drum(w, r, i * beat, i % 2 ? "snare" : "kick", 0.7, n);
        drum(w, r, i * beat + beat / 2, "hat", 0.35, n);
        if (which == 2) drum(w, r, i * beat + beat / 4, "hat", 0.2, n);
    }
    normalise(w, 0.6);
    return w;
}

Wave cannonShot() {
    Rng r(31337);
    Wave w;
    mix(w, tone(0.9, 110, 35, 0.002, 0.18), 0, 1.0);
    mix(w, noiseHit(r, 0.7, "low", 900, 0.7, 0.001, 0.12), 0, 0.9);
    mix(w, noiseHit(r, 0.08, "high", 3000, 0.7, 0.0005, 0.015), 0, 0.4);
    normalise(w, 0.9);
    return w;
}

Wave hitBurst() {
    Rng r(5150);
    // Noise whose brightness falls away fast, like debris settling.
    Wave w(samples(0.55));
    Biquad f;
    for (std::size_t i = 0; i < w.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        if (i % 32 == 0) f.tune("low", 4000 * std::exp(-t * 6) + 200, 0.7);
        w[i] = f(r.next()) * env(t, 0.001, 0.09);
    }
    mix(w, tone(0.3, 90, 50, 0.001, 0.06), 0, 0.8);
    for (int k = 0; k < 8; ++k)
        mix(w, noiseHit(r, 0.05, "band", r.uniform(1200, 4000), 3, 0.0005, 0.01), r.uniform(0.02, 0.3), 0.35);
    normalise(w, 0.85);
    return w;
}

Wave goalCheer() {
    Rng r(2024);
    const double len = 2.2;
    Wave w(samples(len), 0.0);
    // A crowd: many voices of band-limited noise, each swelling at its own moment.
    for (int v = 0; v < 24; ++v) {
        double f = r.uniform(500, 1600), start = r.uniform(0.0, 0.3), rise = r.uniform(0.1, 0.3);
        Biquad bp = Biquad::make("band", f, 3);
        double wob = r.uniform(3, 7);
        for (std::size_t i = samples(start); i < w.size(); ++i) {
            double t = static_cast<double>(i) / kRate - start;
            double e = std::min(1.0, t / rise) * std::min(1.0, (len - start - t) / 0.8);
            w[i] += bp(r.next()) * std::max(0.0, e) * (0.8 + 0.2 * std::sin(2 * kPi * wob * t));
        }
    }
    mix(w, tone(0.6, 2200, 2600, 0.02, 0.25), 0.3, 0.15); // a whistle
    mix(w, tone(0.5, 2400, 2000, 0.02, 0.2), 1.0, 0.12);
    normalise(w, 0.7);
    return w;
}

Wave logRoll() {
    Rng r(808);
    const double len = 1.6;
    Wave w = noiseHit(r, len, "low", 220, 0.8, 0.15, 0.9);
    for (int k = 0; k < 9; ++k) {
        double at = 0.05 + k * 0.16 + r.uniform(-0.02, 0.02);
        mix(w, tone(0.2, 75, 55, 0.002, 0.05), at, 1.2 * std::exp(-k * 0.12));
        mix(w, noiseHit(r, 0.06, "band", 900, 2, 0.001, 0.015), at, 0.4);
    }
    normalise(w, 0.8);
    return w;
}

// ---------------------------------------------------------------- Gorvo
// His steps: the player's floors, but a heavy man's: lower, longer, with the thud of his weight
// and, on wood, the boards groaning under him.
Wave gorvoStep(const std::string& floor, std::uint32_t seed) {
    Rng r(seed);
    double v = r.uniform(0.9, 1.1);
    Wave w = footstep(floor, seed, 1.9);
    // Played back an octave down: the same step from a bigger body.
    Wave low(w.size() * 2);
    for (std::size_t i = 0; i < low.size(); ++i) {
        double x = static_cast<double>(i) / 2;
        std::size_t k = static_cast<std::size_t>(x);
        double f = x - static_cast<double>(k);
        low[i] = w[k] * (1 - f) + (k + 1 < w.size() ? w[k + 1] : 0.0) * f;
    }
    mix(low, tone(0.35, 62 * v, 38 * v, 0.003, 0.09), 0, 1.1); // the weight coming down
    if (floor == "wood") {
        // A board that gives under him: a short low creak after the heel.
        Wave creak(samples(0.25));
        double phase = 0;
        Biquad body = Biquad::make("band", 520 * v, 3.0);
        for (std::size_t i = 0; i < creak.size(); ++i) {
            double t = static_cast<double>(i) / kRate;
            phase += 2 * kPi * (180 * v + 60 * t) / kRate;
            double saw = std::fmod(phase / (2 * kPi), 1.0) * 2 - 1;
            creak[i] = body(saw) * env(t, 0.03, 0.06);
        }
        mix(low, creak, 0.05, 0.35);
    } else {
        mix(low, noiseHit(r, 0.4, "low", 900 * v, 0.7, 0.02, 0.1), 0, 0.5); // the grass pressed flat
    }
    normalise(low, 0.85);
    return low;
}

// The moment he has the player: a stab of low brass and a shriek that falls, over a boom.
Wave catchSting() {
    Rng r(6666);
    Wave w;
    mix(w, tone(1.6, 55, 38, 0.004, 0.5), 0, 1.0);
    mix(w, noiseHit(r, 0.9, "low", 600, 0.7, 0.002, 0.2), 0, 0.7);
    const double cluster[] = {110.0, 116.5, 155.6, 164.8};
    for (double f : cluster) mix(w, tone(1.8, f, f * 0.97, 0.01, 0.6, 0.9), 0.02, 0.35);
    Wave shriek(samples(1.2));
    Biquad bp = Biquad::make("band", 2600, 4);
    for (std::size_t i = 0; i < shriek.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        if (i % 32 == 0) bp.tune("band", 3200 * std::exp(-t * 1.4) + 400, 5);
        shriek[i] = bp(r.next()) * env(t, 0.02, 0.35);
    }
    mix(w, shriek, 0.05, 0.9);
    normalise(w, 0.9);
    return w;
}

bool writeWav(const std::filesystem::path& file, Wave w) {
    std::vector<std::int16_t> pcm(w.size());
    for (std::size_t i = 0; i < w.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(w[i], -1.0, 1.0) * 32767));
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make_sounds: cannot write %s\n", file.string().c_str());
        return false;
    }
    auto u32 = [&](std::uint32_t v) {
        unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](std::uint16_t v) {
        unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    std::uint32_t bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (std::int16_t s : pcm) u16(static_cast<std::uint16_t>(s));
    bool ok = std::fclose(f) == 0;
    std::printf("%-28s %6.2f s\n", file.filename().string().c_str(), static_cast<double>(w.size()) / kRate);
    return ok;
}

// --- The places' soundscapes: quiet loops placed in the scenes as 3D sources. ---

// Joins a loop's end into its start, so that it repeats without a seam.
Wave seamless(Wave w, double seconds) {
    std::size_t n = std::min(samples(seconds), w.size() / 2);
    for (std::size_t i = 0; i < n; ++i) {
        double g = static_cast<double>(i) / static_cast<double>(n);
        w[i] = w[i] * g + w[w.size() - n + i] * (1 - g);
    }
    w.resize(w.size() - n);
    return w;
}

// Wind: low rushing noise whose strength and brightness swell in slow gusts.
Wave wind(std::uint32_t seed, double brightness) {
    Rng r(seed);
    const double len = 8.0;
    Wave w(samples(len));
    Biquad lo, band;
    for (std::size_t i = 0; i < w.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double gust = 0.55 + 0.3 * std::sin(2 * kPi * t / len) + 0.15 * std::sin(2 * kPi * 3 * t / len + 1.3);
        if (i % 64 == 0) {
            lo.tune("low", 250 + 350 * gust * brightness, 0.7);
            band.tune("band", 700 + 900 * gust * brightness, 2.5);
        }
        double n = r.next();
        w[i] = (lo(n) + 0.35 * brightness * band(n)) * gust;
    }
    w = seamless(std::move(w), 1.0);
    normalise(w, 0.6);
    return w;
}

// A stream: a bed of bright noise with many small bubbling tones.
Wave stream() {
    Rng r(4242);
    const double len = 5.0;
    Wave w(samples(len));
    Biquad hp = Biquad::make("high", 500, 0.7), lp = Biquad::make("low", 3500, 0.7);
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = 0.35 * lp(hp(r.next()));
    for (int k = 0; k < 120; ++k) {
        double f = r.uniform(400, 1400);
        mix(w, tone(0.05, f, f * r.uniform(1.2, 1.8), 0.004, 0.015), r.uniform(0, len - 0.1), r.uniform(0.05, 0.15));
    }
    w.resize(samples(len));
    w = seamless(std::move(w), 0.6);
    normalise(w, 0.6);
    return w;
}

// A clock: one dry tick a second, the second a little lower (tick, tock).
Wave clockTick() {
    Rng r(61);
    Wave w(samples(2.0), 0.0);
    for (int k = 0; k < 2; ++k) {
        mix(w, noiseHit(r, 0.03, "band", k ? 2600 : 3200, 6, 0.0005, 0.004), k * 1.0, 0.8);
        mix(w, tone(0.04, k ? 1500 : 1900, k ? 1400 : 1800, 0.0005, 0.006), k * 1.0, 0.3);
    }
    w.resize(samples(2.0));
    normalise(w, 0.5);
    return w;
}

// A tap dripping: a falling drop's "plink" now and then, never quite in time.
Wave tapDrip() {
    Rng r(77);
    const double len = 6.0;
    Wave w(samples(len), 0.0);
    for (double at : {0.3, 1.9, 3.1, 4.8}) {
        double f = r.uniform(900, 1200);
        mix(w, tone(0.12, f, f * 1.9, 0.001, 0.03), at, 0.8);
        mix(w, noiseHit(r, 0.02, "band", 3000, 3, 0.0005, 0.003), at, 0.2);
    }
    w.resize(samples(len));
    normalise(w, 0.5);
    return w;
}

// Old boards settling: a long silence, then a slow creak, then a tick of wood.
Wave boardsCreak() {
    Rng r(909);
    const double len = 9.0;
    Wave w(samples(len), 0.0);
    Wave creak(samples(1.3));
    Biquad body = Biquad::make("band", 420, 4);
    double phase = 0;
    for (std::size_t i = 0; i < creak.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = 95 + 25 * std::sin(2 * kPi * 0.7 * t) + 8 * r.next();
        phase += f / kRate;
        double saw = 2 * (phase - std::floor(phase)) - 1;
        double grip = std::pow(std::max(0.0, std::sin(2 * kPi * 9 * t)), 3);
        double shape = std::sin(kPi * t / 1.3);
        creak[i] = body(saw * (0.4 + grip) + 0.1 * r.next()) * shape;
    }
    mix(w, creak, 2.5, 1.0);
    mix(w, noiseHit(r, 0.05, "band", 1800, 4, 0.0005, 0.01), 6.4, 0.5);
    w.resize(samples(len));
    normalise(w, 0.55);
    return w;
}

// A short fade at both ends keeps one-shots free of clicks; loops are left whole.
Wave faded(Wave w) {
    std::size_t n = std::min<std::size_t>(w.size() / 2, samples(0.0015));
    for (std::size_t i = 0; i < n; ++i) {
        double g = static_cast<double>(i) / static_cast<double>(n);
        w[i] *= g;
        w[w.size() - 1 - i] *= g;
    }
    return w;
}

} // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = argc > 1 ? argv[1] : "assets/sounds";
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    bool ok = true;
    auto save = [&](const std::string& name, Wave w, bool isLoop = false) {
        if (!isLoop) w = faded(std::move(w));
        ok = writeWav(out / (name + ".wav"), std::move(w)) && ok;
    };
    const char* floors[] = {"wood", "grass", "stone", "ground"};
    std::uint32_t seed = 100;
    for (const char* floor : floors) {
        for (int i = 1; i <= 3; ++i) {
            Wave w = footstep(floor, seed++, 1.0);
            normalise(w, 0.7);
            save(std::string("footstep_") + floor + "_" + std::to_string(i), w);
        }
        Wave j = jump(floor, seed++);
        normalise(j, 0.7);
        save(std::string("jump_") + floor, j);
        Wave l = landing(floor, seed++);
        normalise(l, 0.85);
        save(std::string("land_") + floor, l);
    }
    save("door_open", doorOpen());
    save("door_close", doorClose());
    save("pickup", pickup());
    save("alarm_loop", alarm(), true);
    save("music_level_loop", levelMusic(), true);
    save("music_chase_loop", chaseMusic(), true);
    save("music_bonus_1_loop", bonusMusic(1), true);
    save("music_bonus_2_loop", bonusMusic(2), true);
    save("cannon_shot", cannonShot());
    save("hit_burst", hitBurst());
    save("goal_cheer", goalCheer());
    save("log_roll", logRoll());
    // Gorvo.
    for (const char* floor : {"wood", "grass"})
        for (int i = 1; i <= 3; ++i)
            save(std::string("gorvo_step_") + floor + "_" + std::to_string(i), gorvoStep(floor, 700u + seed++));
    save("catch_sting", catchSting());
    // The places' soundscapes.
    save("wind_trees", wind(3131, 1.0), true);
    save("wind_house", wind(3232, 0.4), true);
    save("stream", stream(), true);
    save("clock_tick", clockTick(), true);
    save("tap_drip", tapDrip(), true);
    save("boards_creak", boardsCreak(), true);
    return ok ? 0 : 1;
}
