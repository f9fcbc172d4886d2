/*
 * Collects samples of processor time, real time and drawing counts for each scene and prints them
 * as tables. A frame goes through beginFrame, then drawn, then endFrame, which files its numbers
 * under the scene's name. drawn_ and counting_ carry the drawing figures between those calls and
 * are cleared by beginFrame, so a frame without them adds no GPU samples. The samples are kept
 * whole, and medians and percentiles are worked out only in print.
 */
#include "app/budget.h"

#include "engine/platform/web_page.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace gorvo {

double threadCpuSeconds() {
#ifdef __EMSCRIPTEN__
    // A browser keeps no processor clock per thread; the game's one thread is busy for the
    // whole of its frame, so the page's clock measures the same.
    return page::nowSeconds();
#endif
    // This clock stands still while the thread sleeps or waits, and belongs to the calling thread,
    // so two readings may be subtracted only if both came from the same thread.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

namespace {

// Milliseconds since the process began (its start time in /proc, to the kernel's clock tick).
double msSinceProcessStart() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name stands in parentheses and may itself hold spaces or a closing parenthesis,
    // so the last one marks its end. An unreadable file gives an empty string and ends in -1
    // below.
    auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    // Fields after the command name start at the third; the start time is the 22nd.
    for (int i = 3; i < 22 && fields >> f;) ++i;
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return -1;
    timespec boot{};
    // The start time is counted from boot with suspended time included, so the clock it is
    // compared with must include that time too.
    clock_gettime(CLOCK_BOOTTIME, &boot);
    double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    double now = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) * 1e-9;
    // With 100 ticks a second, a start at tick 12345 is 123.45 s after boot; at 125 s the result
    // is 1550 ms.
    return (now - static_cast<double>(startTicks) / ticks) * 1000.0;
}

// Takes the nearest rank, without averaging neighbours. For ten values, q = 0.5 gives rank 5,
// index 4, and q = 0.99 gives rank 10, the largest. The vector is a copy, so sorting leaves the
// caller's samples in order. No values give 0.
double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, i == 0 ? 0 : i - 1)];
}

} // namespace

// print measures the run's real time from this moment and labels it "after main", so the object
// has to be made as the program starts.
FrameBudget::FrameBudget() : wallStart_(std::chrono::steady_clock::now()) {}

// Finds the scene's record or adds an empty one. Adding may move the vector's storage, so a
// reference returned earlier must not be used after a call with a new name.
FrameBudget::PerScene& FrameBudget::of(const std::string& name) {
    for (PerScene& s : scenes_)
        if (s.name == name) return s;
    scenes_.push_back(PerScene{});
    scenes_.back().name = name;
    return scenes_.back();
}

void FrameBudget::beginFrame() {
    frameStart_ = threadCpuSeconds();
    wallFrameStart_ = std::chrono::steady_clock::now();
    drawn_.reset();
    counting_ = 0;
}

void FrameBudget::drawn(const RenderStats* stats, double countingSeconds) {
    // The figures are copied, so stats need not outlive this call. The counting time is stored
    // even when nothing was drawn.
    if (stats)
        drawn_ =
            RenderStatsCopy{static_cast<double>(stats->drawCalls), static_cast<double>(stats->triangles),
                            static_cast<double>(stats->passes), stats->shadedPixels, stats->textureBytes};
    counting_ = countingSeconds;
}

void FrameBudget::endFrame(const std::string& scene, double simulatedSeconds, double loadSeconds,
                           double loadWallSeconds, const std::string& loaded) {
    double spent = threadCpuSeconds() - frameStart_;
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallFrameStart_).count();
    PerScene& s = of(scene);
    // With 50 ms spent, 40 ms of loading and 1 ms of counting, the frame is charged 9 ms. The
    // floor at zero covers separately measured parts that add up to slightly more than the whole.
    s.frames.push_back(std::max(0.0, spent - loadSeconds - counting_));
    if (loaded.empty()) s.wall.push_back(wall);
    if (drawn_) {
        s.drawCalls.push_back(drawn_->drawCalls);
        s.triangles.push_back(drawn_->triangles);
        s.passes.push_back(drawn_->passes);
        s.pixels.push_back(drawn_->pixels);
        s.counting.push_back(counting_);
        s.textureBytes = std::max(s.textureBytes, drawn_->textureBytes);
    }
    // The build belongs to the scene that was loaded, not to the one the frame ran in. It comes
    // after the last use of s, which this call could leave dangling.
    if (!loaded.empty()) of(loaded).builds.push_back(loadWallSeconds);
    // Overwritten and not added up, so the caller passes the total simulated so far.
    simulated_ = simulatedSeconds;
}

void FrameBudget::firstLoad(const std::string& scene, double loadWallSeconds) {
    of(scene).builds.push_back(loadWallSeconds);
}

void FrameBudget::firstFrameShown() {
    // Only the first call counts; a negative value means that no frame has been shown yet.
    if (firstShownMs_ >= 0) return;
    firstShownMs_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart_).count();
    firstShownSinceStartMs_ = msSinceProcessStart();
}

// Scenes appear in the order they were first recorded. snprintf cuts a row that is longer than the
// buffer, so a long scene name cannot run past it.
void FrameBudget::print(std::ostream& out) const {
    char line[256];
    std::snprintf(line, sizeof line, "%-16s %7s %9s %9s %9s %9s\n", "scene", "frames", "median ms", "p99 ms",
                  "worst ms", "build ms");
    out << "frame budget (processor time of a whole frame)\n" << line;
    for (const PerScene& s : scenes_) {
        double worstBuild = s.builds.empty() ? 0 : *std::max_element(s.builds.begin(), s.builds.end());
        double worst = s.frames.empty() ? 0 : *std::max_element(s.frames.begin(), s.frames.end());
        std::snprintf(line, sizeof line, "%-16s %7zu %9.3f %9.3f %9.3f %9.1f\n", s.name.c_str(),
                      s.frames.size(), quantile(s.frames, 0.5) * 1e3, quantile(s.frames, 0.99) * 1e3,
                      worst * 1e3, worstBuild * 1e3);
        out << line;
    }
    bool anyDrawn =
        std::any_of(scenes_.begin(), scenes_.end(), [](const PerScene& s) { return !s.drawCalls.empty(); });
    if (anyDrawn) {
        auto worstOf = [](const std::vector<double>& v) {
            return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
        };
        // A shown frame means there is a window, and the last column then holds real time per
        // frame; otherwise it holds the time spent counting.
        bool window = firstShownMs_ >= 0;
        out << "GPU per frame (median / worst; passes: the shadow maps and the cameras; shaded: the pixels\n"
               "the meshes in view cover, overlaps counted, an estimate)\n";
        std::snprintf(line, sizeof line, "%-16s %11s %17s %7s %15s %8s %s\n", "scene", "draw calls",
                      "triangles", "passes", "shaded Mpx", "tex MB",
                      window ? "  real ms a frame" : "  counted in ms");
        out << line;
        for (const PerScene& s : scenes_) {
            // A scene may have frames or a build without any drawing figures; it is left out of
            // this table.
            if (s.drawCalls.empty()) continue;
            char last[64];
            if (window)
                std::snprintf(last, sizeof last, "%7.1f / %.1f", quantile(s.wall, 0.5) * 1e3,
                              worstOf(s.wall) * 1e3);
            else
                std::snprintf(last, sizeof last, "%7.3f", quantile(s.counting, 0.5) * 1e3);
            std::snprintf(line, sizeof line,
                          "%-16s %5.0f / %-4.0f %7.0f / %-7.0f %3.0f / %-2.0f %6.1f / %-6.1f %8.1f %s\n",
                          s.name.c_str(), quantile(s.drawCalls, 0.5), worstOf(s.drawCalls),
                          quantile(s.triangles, 0.5), worstOf(s.triangles), quantile(s.passes, 0.5),
                          worstOf(s.passes), quantile(s.pixels, 0.5) * 1e-6, worstOf(s.pixels) * 1e-6,
                          static_cast<double>(s.textureBytes) / (1024.0 * 1024.0), last);
            out << line;
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart_).count();
    // 120 simulated seconds in 4 real ones print as 30x. A zero real time prints 0 instead of
    // dividing.
    std::snprintf(line, sizeof line, "simulated %.1f s in %.2f s of real time: %.0fx real time\n", simulated_,
                  wall, wall > 0 ? simulated_ / wall : 0.0);
    out << line;
    if (firstShownMs_ >= 0) {
        std::snprintf(line, sizeof line,
                      "first frame shown %.0f ms after the process started (%.0f ms after main)\n",
                      firstShownSinceStartMs_, firstShownMs_);
        out << line;
    }
}

} // namespace gorvo
