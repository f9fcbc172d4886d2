// A long bonus match, to show that nothing grows: the shipped arena played headless for MINUTES
// of simulated time (60 by default) with the Gorvos respawning as they are killed, the cannon firing
// at the nearest one twice a second and a crate's remains falling every two seconds; when a Gorvo
// gets to the player after all (the late ones run very fast), the next match starts, as Play again
// does. Every ten
// simulated minutes it prints the resident memory and what is live; at the end, the memory at the
// last report against the one at 10 minutes. Run it under AddressSanitizer with leak checks
// through tools/bonus_soak.sh; it is not part of ./gorvo test.
//
//   bonus_soak [MINUTES] [GORVOS]      GORVOS 0 (default): the arena's own limit
#include "tools/bonus_match.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

long residentKiB() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    using namespace gorvo::bonusmatch;
    int minutes = argc > 1 ? std::atoi(argv[1]) : 60;
    int gorvos = argc > 2 ? std::atoi(argv[2]) : 0;
    if (minutes < 10 || gorvos < 0) {
        std::fprintf(stderr, "usage: bonus_soak [MINUTES >= 10] [GORVOS]\n");
        return 2;
    }
    long atTen = 0, last = 0;
    int kills = 0;
    auto start = std::chrono::steady_clock::now();
    {
        Match m(gorvos);
        long frames = static_cast<long>(minutes) * 3600;
        for (long f = 1; f <= frames; ++f) {
            m.step(30, 120);
            if (m.lost()) {
                kills += m.score();
                m.start(); // Play again
            }
            if (f % (10 * 3600) == 0) {
                Counts c = m.counts();
                last = residentKiB();
                if (f == 10 * 3600) atTen = last;
                double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                std::printf("%3ld min  rss %7ld KiB  objects %5d  gorvos %3d  shots %3d  debris %3d  steps %4d  "
                            "effects %3d  killed %d in %d matches  (%.0f s of wall time)\n",
                            f / 3600, last, c.objects, c.gorvos, c.shots, c.debris, c.steps, c.effects,
                            kills + m.score(), m.matches(), wall);
                std::fflush(stdout);
            }
        }
    }
    double ratio = atTen > 0 ? static_cast<double>(last) / static_cast<double>(atTen) : 0;
    std::printf("resident memory at %d min is %.1f %% of that at 10 min\n", minutes, ratio * 100);
    return ratio > 1.05 ? 1 : 0;
}
