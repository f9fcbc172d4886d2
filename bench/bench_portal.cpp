// What a level portal costs: its whole save burst on a real store file (the spawn point, the
// progress, the four key items and the ten world flags, each with its own save), and the scene
// change it asks for, from the load request to the first frame of each shipped scene.
#include "engine/core/runtime.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "game/flow/game_manager.h"
#include "game/save/inventory.h"
#include "game/save/save_world_condition.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace gorvo {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* kScene = R"({"objects": [
  {"name": "GameManager", "tag": "GameManager", "components": [
     {"type": "GameManager", "SensSlider": "UI/Slider"}, {"type": "SaveWorldCondition"}]},
  {"name": "FPSController", "tag": "Player", "components": [{"type": "Inventory"}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
     {"name": "Slider", "components": [{"type": "UIRect"}, {"type": "Slider"}]}]}]})";

// The portal's burst as it runs when the player uses an open portal: the same operations, in
// the same order, on the same classes. Values change every use so every save writes.
void BM_PortalSaveBurst(benchmark::State& state) {
    fs::path dir = fs::temp_directory_path() / ("gorvo-bench-portal-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    auto store = PrefsStore::open(dir / "prefs.db");
    Runtime rt;
    rt.setPrefs(store.get());
    rt.scenes().add({"Bench", sceneFromText(kScene, "bench.json")});
    if (!rt.loadNow(0)) {
        state.SkipWithError("the bench scene does not build");
        return;
    }
    rt.frame(1.0 / 60);
    auto& gm = *rt.scene()->findObjectOfType<GameManager>();
    auto& inv = *rt.scene()->findObjectOfType<Inventory>();
    auto& world = *rt.scene()->findObjectOfType<SaveWorldCondition>();
    std::vector<double> ms;
    int use = 0;
    for (auto _ : state) {
        int v = ++use % 2;
        gm.PortalIndex = v;
        inv.GarageKey = inv.CrowBar = inv.HairPin = inv.Canister = v;
        world.ClosetFalled = world.OwnerRoomOpened = world.StairAtticDowned = world.GorvoReleased = v;
        world.GorvoReleased1 = world.WindowStone = world.CarEscaped = world.CloseBoardsItem = v;
        world.BridgeBoards = world.GorvoArea = v;
        auto t0 = Clock::now();
        gm.PortalIndexSave();
        gm.levelmanager = 2 + v;
        gm.LevelManagerSave();
        inv.SaveInventory();
        world.SaveWorld();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["slowest_ms"] = ms.back();
    }
    store.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_PortalSaveBurst)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

// The scene change a portal asks for: the old scene ends, the target is built (objects, physics,
// navigation mesh), created, and its first frame runs its first activations.
void BM_PortalSceneChange(benchmark::State& state) {
    const int target = static_cast<int>(state.range(0));
    auto store = PrefsStore::inMemory();
    Runtime rt;
    rt.setPrefs(store.get());
    std::vector<BuildListEntry> list;
    std::vector<LoadError> errors;
    if (!loadBuildList(dataPaths().scenes / "build.json", list, errors) || target >= static_cast<int>(list.size())) {
        state.SkipWithError("no such scene in the build list");
        return;
    }
    installBuildList(rt, list);
    state.SetLabel(list[static_cast<std::size_t>(target)].name);
    const int from = target == 2 ? 3 : 2;
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        rt.loadNow(from);
        rt.frame(1.0 / 60);
        state.ResumeTiming();
        auto t0 = Clock::now();
        rt.scenes().load(target); // the portal's request; it happens at the end of this frame
        rt.frame(1.0 / 60);
        rt.frame(1.0 / 60); // the target's first frame
        ms.push_back(std::chrono::duration<double>(Clock::now() - t0).count() * 1e3);
    }
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["slowest_ms"] = ms.back();
    }
}
BENCHMARK(BM_PortalSceneChange)->DenseRange(1, 6)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace gorvo

BENCHMARK_MAIN();
