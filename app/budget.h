#pragma once
// --budget: what each frame of a run costs, scene by scene. Whole-frame processor time (the
// frame's input, the bot, the runtime's frame; a scene load is counted apart as the new scene's
// build time), its median, 99th percentile and worst, and the run's speed against real time.
// Then what each frame asks of the GPU: draw calls, triangles and passes (shadow maps included),
// median and worst, and the texture memory in use; in the window also each frame's real time,
// which with Mesa's software renderer is mostly the drawing.
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace gorvo {

struct RenderStats;

class FrameBudget {
public:
    FrameBudget();
    // Around each frame; `scene` is the scene the frame ran in, `loadSeconds` the processor time
    // of a scene load at its end (0 when there was none) and `loadWallSeconds` the real time it
    // took (the build time reported), `loaded` the scene that load built.
    void beginFrame();
    // What the frame asked of the GPU (nullptr: nothing drawn) and the processor seconds spent
    // only counting it (the headless null renderer), which the frame's time leaves out; before
    // endFrame.
    void drawn(const RenderStats* stats, double countingSeconds);
    void endFrame(const std::string& scene, double simulatedSeconds, double loadSeconds,
                  double loadWallSeconds, const std::string& loaded);
    // The first scene, loaded before the first frame.
    void firstLoad(const std::string& scene, double loadWallSeconds);
    // The window showed its first frame.
    void firstFrameShown();
    void print(std::ostream& out) const;

private:
    struct RenderStatsCopy {
        double drawCalls, triangles, passes, pixels;
        long long textureBytes;
    };
    struct PerScene {
        std::string name;
        std::vector<double> frames; // seconds
        std::vector<double> builds; // seconds of real time
        std::vector<double> wall;   // seconds of real time a frame, loads left out
        std::vector<double> drawCalls, triangles, passes, pixels, counting;
        long long textureBytes = 0; // the most in use
    };
    PerScene& of(const std::string& name);

    std::vector<PerScene> scenes_;
    double frameStart_ = 0;
    std::chrono::steady_clock::time_point wallFrameStart_;
    std::optional<RenderStatsCopy> drawn_;
    double counting_ = 0;
    double simulated_ = 0;
    std::chrono::steady_clock::time_point wallStart_;
    double firstShownMs_ = -1, firstShownSinceStartMs_ = -1;
};

// Processor seconds this thread has used.
double threadCpuSeconds();

} // namespace gorvo
