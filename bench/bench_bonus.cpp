// The bonus level's whole headless frame on the shipped arena.
//
//   BonusFrame/N   N Gorvos hunting the player (who stands on a post out of their reach, moved
//                  every 8 s so that they keep walking), the cannon firing three times a second at
//                  the nearest one, and a crate's remains falling every second. Every frame of the
//                  run is timed; the counters give the median and 95th percentile frame in
//                  milliseconds and how many Gorvos, projectiles and fragments were live.
#include "tools/bonus_match.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using namespace gorvo;
using namespace gorvo::bonusmatch;

void BM_BonusFrame(benchmark::State& state) {
    const int enemies = static_cast<int>(state.range(0));
    Match m(enemies);
    // Until the arena is full (one Gorvo a frame after the first 3 s), then a little longer.
    for (int f = 0; f < 60 * 60 && m.counts().gorvos < enemies; ++f) m.step(20, 60);
    for (int f = 0; f < 120; ++f) m.step(20, 60);
    std::vector<double> ms;
    Counts seen;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        m.step(20, 60);
        auto t1 = std::chrono::steady_clock::now();
        double s = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1000);
        if (ms.size() % 60 == 0) {
            Counts c = m.counts();
            seen.gorvos = std::max(seen.gorvos, c.gorvos);
            seen.shots = std::max(seen.shots, c.shots);
            seen.debris = std::max(seen.debris, c.debris);
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    state.counters["gorvos"] = seen.gorvos;
    state.counters["shots"] = seen.shots;
    state.counters["debris"] = seen.debris;
}
BENCHMARK(BM_BonusFrame)->Arg(10)->Arg(50)->Arg(200)->UseManualTime()->Iterations(getenv("BENCH_ITER") ? atoi(getenv("BENCH_ITER")) : 1800)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
