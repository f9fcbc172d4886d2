// Frame dispatch against plain virtual calls, and the cost of sleeping timed sequences.
#include "engine/core/runtime.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace gorvo {
namespace {

struct Empty : Behaviour {
    int n = 0;
    void onFrame() override { benchmark::DoNotOptimize(++n); }
};

struct Sleeper : Behaviour {
    Sequence nap() { co_await wait(1e6); }
};

struct Plain {
    virtual ~Plain() = default;
    virtual void frame() = 0;
};
struct PlainImpl : Plain {
    int n = 0;
    void frame() override { benchmark::DoNotOptimize(++n); }
};

// The same virtual call on objects as large as the behaviour above, so that both loops move the
// same memory and the difference is the dispatch itself.
struct PlainSized : Plain {
    int n = 0;
    char pad[sizeof(Empty) - sizeof(Plain) - sizeof(int)];
    void frame() override { benchmark::DoNotOptimize(++n); }
};

constexpr int kBehaviours = 10000;

std::unique_ptr<Runtime> makeRuntime(int behaviours, int sleepers) {
    auto rt = std::make_unique<Runtime>();
    rt->scenes().add({"Bench", [=](Scene& s, std::vector<std::string>&) {
                          for (int i = 0; i < behaviours; ++i) s.create("B").add<Empty>();
                          if (sleepers) s.create("Sleepers").add<Sleeper>();
                          return true;
                      }});
    rt->loadNow(0);
    rt->frame(1.0 / 60);
    if (sleepers) {
        auto* s = rt->scene()->findPath("Sleepers")->get<Sleeper>();
        for (int i = 0; i < sleepers; ++i) s->startSequence(s->nap());
    }
    return rt;
}

// One whole frame of the runtime with 10,000 behaviours whose frame callback is empty.
void BM_FrameDispatch(benchmark::State& state) {
    auto rt = makeRuntime(kBehaviours, 0);
    for (auto _ : state) rt->frame(1.0 / 60);
}
BENCHMARK(BM_FrameDispatch);

// The same number of virtual calls through a plain vector.
void BM_PlainVirtualLoop(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> v;
    for (int i = 0; i < kBehaviours; ++i) v.push_back(std::make_unique<PlainImpl>());
    for (auto _ : state)
        for (auto& p : v) p->frame();
}
BENCHMARK(BM_PlainVirtualLoop);

void BM_PlainVirtualLoopBehaviourSized(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> v;
    for (int i = 0; i < kBehaviours; ++i) v.push_back(std::make_unique<PlainSized>());
    for (auto _ : state)
        for (auto& p : v) p->frame();
}
BENCHMARK(BM_PlainVirtualLoopBehaviourSized);

// A frame with 1,000 behaviours, with and without 100,000 sequences asleep.
void BM_FrameWithSleepingSequences(benchmark::State& state) {
    auto rt = makeRuntime(1000, static_cast<int>(state.range(0)));
    for (auto _ : state) rt->frame(1.0 / 60);
}
BENCHMARK(BM_FrameWithSleepingSequences)->Arg(0)->Arg(100000);

} // namespace
} // namespace gorvo

BENCHMARK_MAIN();
