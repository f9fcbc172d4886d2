// Loading a scene file of 5,000 objects with two behaviours each, against parsing the same text
// with nlohmann-json alone.
#include "engine/core/runtime.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"

#include <benchmark/benchmark.h>

namespace gorvo {
namespace {

struct Spinner : Behaviour {
    // These defaults stay in force for a field that a component in the file leaves out; the
    // generated scene sets all of them.
    float speed = 0;
    Vec3 axis{0, 1, 0};
    Ref<GameObject> target;
};
struct Blinker : Behaviour {
    bool on = false;
    int period = 0;
    std::string label;
};

GORVO_REGISTER(Spinner) {
    c.field("speed", &Spinner::speed).field("axis", &Spinner::axis).field("target", &Spinner::target);
}
GORVO_REGISTER(Blinker) {
    c.field("on", &Blinker::on).field("period", &Blinker::period).field("label", &Blinker::label);
}

// The text is built on the first call and then kept, and both benchmarks call this before their
// timed loop, so generating it is not measured.
const std::string& sceneText() {
    static const std::string text = [] {
        Json objects = Json::array();
        for (int i = 0; i < 5000; ++i) {
            // Positions form a grid of 100 columns and 50 rows: object 250 stands at (50, 0, 2).
            // Each object but the first names its predecessor as target, so the load also has
            // references to resolve by name.
            Json o = {{"name", "Object" + std::to_string(i)},
                      {"position", {i % 100, 0, i / 100}},
                      {"rotation", {0, (i * 7) % 360, 0}},
                      {"components",
                       {{{"type", "Spinner"},
                         {"speed", i * 0.5},
                         {"axis", {0, 1, 0}},
                         {"target", i > 0 ? Json("Object" + std::to_string(i - 1)) : Json(nullptr)}},
                        {{"type", "Blinker"}, {"on", i % 2 == 0}, {"period", i % 17}, {"label", "lamp"}}}}};
            objects.push_back(o);
        }
        return Json{{"objects", objects}}.dump();
    }();
    return text;
}

void BM_ParseOnly(benchmark::State& state) {
    const std::string& text = sceneText();
    for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
    // Total bytes over all iterations let the library report a throughput next to the time.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_LoadScene(benchmark::State& state) {
    const std::string& text = sceneText();
    // One runtime serves all iterations, so its construction is not timed; each iteration gets a
    // new, empty scene.
    Runtime rt;
    for (auto _ : state) {
        auto scene = std::make_unique<Scene>(rt, 0, "Bench");
        std::vector<LoadError> errors;
        loadSceneText(*scene, text, "bench.json", errors);
        // A load error marks the run as failed, so that the time of an incomplete load does not
        // pass for a result.
        if (!errors.empty()) state.SkipWithError(errors[0].format().c_str());
        state.PauseTiming(); // freeing the scene is not part of the load
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace gorvo

BENCHMARK_MAIN();
