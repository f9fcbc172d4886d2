// The frame-rate cap's pace on a clock of our own: how long the loop waits after each frame.
#include "engine/render/window.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacer, WaitsOutTheFrameTimeAndStartsAgainFromALateFrame) {
    struct Step {
        Clock::duration doneAfter; // since the last frame was shown
        int cap;
        Clock::duration wait; // what the pacer asks the loop to wait
    };
    // At 50 a second a frame takes 20 ms. Each row's frame is done `doneAfter` after the last one
    // was shown.
    const Step steps[] = {
        {5ms, 50, 15ms}, // quick: waits out the rest
        {20ms, 50, 0ms}, // on time: no wait
        {35ms, 50, 0ms}, // late: shown at once, counting from now (no rush afterwards)...
        {1ms, 50, 19ms}, // ...so the next quick frame still waits nearly a whole frame
        {1ms, 0, 0ms},   // no cap: never waits
        {1ms, -1, 0ms},  {10ms, 30, 23333333ns}, // 30 a second
    };
    FramePacer pacer;
    Clock::time_point shown = Clock::time_point{} + 1h;
    pacer.lastShown = shown;
    for (const Step& s : steps) {
        Clock::time_point now = shown + s.doneAfter;
        Clock::time_point at = pacer.showAt(now, s.cap);
        auto wait = at - now;
        EXPECT_NEAR(std::chrono::duration<double>(wait).count(),
                    std::chrono::duration<double>(s.wait).count(), 1e-6)
            << "cap " << s.cap << ", done after "
            << std::chrono::duration<double, std::milli>(s.doneAfter).count() << " ms";
        EXPECT_EQ(pacer.lastShown, at);
        shown = at;
    }
}

} // namespace
} // namespace gorvo
