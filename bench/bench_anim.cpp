// The cost of a frame of animation: 1,000 objects, each with a three-state controller whose
// transitions test a trigger and a damped float, every object's float damped each frame and a
// trigger fired now and then (about what a scene full of walking characters asks).
#include "engine/anim/animator.h"
#include "engine/core/runtime.h"
#include "engine/scene/loader.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace gorvo {

// What a run's animation event reaches: a behaviour that counts its steps.
struct BenchFeet : Behaviour {
    int steps = 0;
    void Step() { ++steps; }
};
GORVO_REGISTER(BenchFeet) {
    c.op("Step", &BenchFeet::Step);
}

namespace {

const char* kController = R"({
  "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Speed", "type": "float"}],
  "clips": {
    "Idle": {"length": 1, "curves": [{"path": "Body", "property": "position", "keys": [[0, [0, 0, 0]], [0.5, [0, 0.05, 0]], [1, [0, 0, 0]]]}]},
    "Walk": {"length": 0.8, "curves": [{"path": "Body", "property": "rotation", "keys": [[0, [0, -10, 0]], [0.4, [0, 10, 0]], [0.8, [0, -10, 0]]]}]},
    "Run": {"length": 0.5, "curves": [{"path": "Body", "property": "rotation", "keys": [[0, [5, -15, 0]], [0.25, [5, 15, 0]], [0.5, [5, -15, 0]]]}],
            "events": [{"time": 0.25, "op": "Step", "class": "BenchFeet"}]}
  },
  "layers": [{"default": "Idle", "states": [
      {"name": "Idle", "clip": "Idle", "loop": true},
      {"name": "Walk", "clip": "Walk", "loop": true, "rootMotion": {"forward": {"param": "Speed", "scale": 1.5}}},
      {"name": "Run", "clip": "Run", "loop": true, "rootMotion": {"forward": {"param": "Speed", "scale": 4}}}],
    "transitions": [
      {"from": "Idle", "to": "Walk", "conditions": [{"param": "Go"}], "duration": 0.2},
      {"from": "Walk", "to": "Run", "conditions": [{"param": "Speed", "mode": "greater", "value": 0.5}], "duration": 0.2},
      {"from": "Run", "to": "Idle", "conditions": [{"param": "Go"}], "duration": 0.2}]}]
})";

void BM_AnimateThousandObjects(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::string error;
    auto controller =
        AnimatorController::parse(kController, "bench.json", dataPaths().assets.string(), error);
    if (!controller) {
        state.SkipWithError(error.c_str());
        return;
    }
    Runtime rt;
    std::vector<Animator*> animators;
    rt.scenes().add(
        {"Bench", [&](Scene& s, std::vector<std::string>&) {
             for (int i = 0; i < count; ++i) {
                 GameObject& o = s.create("Walker" + std::to_string(i));
                 o.transform().setPosition({static_cast<float>(i % 40), 0, static_cast<float>(i / 40)});
                 s.create("Body", &o);
                 o.add<BenchFeet>();
                 Animator& a = o.add<Animator>();
                 a.setController(controller);
                 animators.push_back(&a);
             }
             return true;
         }});
    rt.loadNow(0);
    const float dt = 1.0f / 60;
    long frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Animator* a = animators[static_cast<std::size_t>(i)];
            // Each walker speeds up and slows down on its own cycle, and is told to go now and then.
            float target = ((frame + i) / 90) % 2 ? 1.0f : 0.3f;
            a->setFloat("Speed", target, 0.1f, dt);
            if ((frame + i) % 120 == 0) a->setTrigger("Go");
        }
        rt.frame(dt);
        ++frame;
    }
    int moving = 0;
    for (Animator* a : animators) moving += a->currentStateName() != "Idle";
    state.counters["objects"] = count;
    state.counters["walking or running"] = moving;
    state.counters["per object"] =
        benchmark::Counter(static_cast<double>(count),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_AnimateThousandObjects)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace gorvo

BENCHMARK_MAIN();
