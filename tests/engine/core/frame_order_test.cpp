// Pins the order of one frame as frame_order.h writes it down.
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

// Null means that nothing is recorded. It points to a test's local vector, so each test has to
// clear it before that vector goes away.
std::vector<std::string>* gLog = nullptr;
void log(const std::string& s) {
    if (gLog) gLog->push_back(s);
}

// Inert unless a test is recording: it exists in every scene of the test binary.
struct OrderModule : SceneModule {
    void input(Input&) override { log("module input"); }
    void physicsStep(double) override { log("module physics step"); }
    void animate(double) override { log("module animate"); }
    void lateFrame(double) override { log("module late"); }
    void endFrame() override { log("module end"); }
};
// The initialiser registers the module before main() runs. The constant itself is never read,
// hence maybe_unused.
[[maybe_unused]] const bool kRegistered =
    registerSceneModule({"order", 1000, [](Scene&) { return std::make_unique<OrderModule>(); }});

// Logs each callback it gets. Its first frame also creates and destroys an object, and each frame
// starts a sequence, so that the log shows where delayed destruction and resumed sequences fall.
struct Phases : Behaviour {
    bool destroyed = false;
    void onStart() override { log("start"); }
    void onPhysicsStep() override { log("physics step"); }
    void onFrame() override {
        log("frame");
        startSequence(seq());
        if (!destroyed) {
            // Set before the object is made, so this happens in the first frame only and the
            // second frame's log has no destruction in it.
            destroyed = true;
            GameObject& doomed = scene().create("Doomed");
            doomed.add<Marker>();
            scene().destroy(doomed);
        }
    }
    Sequence seq() {
        // Even a wait of 0 gives up control until the next frame. The sequence started in frame 1
        // therefore logs in frame 2, after "frame" and before "module animate".
        co_await wait(0);
        log("sequence");
    }
    struct Marker : Behaviour {
        void onDestroy() override { log("destroyed at end of frame"); }
    };
};

TEST(FrameOrder, OneFrameRunsItsPhasesInTheWrittenOrder) {
    std::vector<std::string> events;
    Runtime rt;
    rt.time().setFixedDeltaTime(1.0 / 60); // one physics step a frame
    rt.scenes().add({"S", [](Scene& s, std::vector<std::string>&) {
                         s.create("P").add<Phases>();
                         return true;
                     }});
    rt.render = [](Scene&) { log("render"); };
    rt.loadNow(0);
    // Recording begins after the load. That "start" is still expected first shows that onStart
    // runs in the first frame and not while loading.
    gLog = &events;
    rt.frame(1.0 / 60);
    rt.frame(1.0 / 60);
    gLog = nullptr;
    const std::vector<std::string> frame1 = {
        "start",          "module input", "physics step", "module physics step",       "frame",
        "module animate", "module late",  "render",       "destroyed at end of frame", "module end"};
    // Differs from the first frame in three places: no "start", no destruction, and the sequence
    // left over from frame 1.
    const std::vector<std::string> frame2 = {"module input", "physics step", "module physics step",
                                             "frame",        "sequence",     "module animate",
                                             "module late",  "render",       "module end"};
    std::vector<std::string> expected = frame1;
    expected.insert(expected.end(), frame2.begin(), frame2.end());
    EXPECT_EQ(events, expected);
}

TEST(FrameOrder, TimeScaleZeroStopsPhysicsStepsButNotFrames) {
    std::vector<std::string> events;
    Runtime rt;
    rt.scenes().add({"S", [](Scene& s, std::vector<std::string>&) {
                         s.create("P").add<Phases>();
                         return true;
                     }});
    rt.loadNow(0);
    // One ordinary frame, not recorded, gets the start and the single destruction out of the way
    // before time is stopped.
    rt.frame(1.0 / 60);
    rt.time().setTimeScale(0);
    gLog = &events;
    for (int i = 0; i < 10; ++i) rt.frame(1.0 / 60);
    gLog = nullptr;
    // Ten frames at scale 0 add no game time, so no physics step falls due, while onFrame still
    // runs each time. The scaled delta is 0 and the unscaled one keeps the real 1/60, which code
    // that must run during a pause can use.
    EXPECT_EQ(std::count(events.begin(), events.end(), "physics step"), 0);
    EXPECT_EQ(std::count(events.begin(), events.end(), "frame"), 10);
    EXPECT_FLOAT_EQ(rt.time().deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(rt.time().unscaledDeltaTime(), 1.0f / 60);
}

} // namespace
} // namespace gorvo
