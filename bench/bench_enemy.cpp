// What Gorvo costs on the shipped "House1Floor": the whole headless frame while he chases the
// player, the same frame without him (their difference is one Gorvo: brain, body, agent, sight
// ray, animator, his physics body), and the frame as chasing Gorvos grow from 1 to 200 in the
// house (the fitted slope is the cost of one more), and the crowd of navigation agents alone.
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/nav/nav.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/loader.h"
#include "game/enemy/ai_character_control.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace gorvo {
namespace {

constexpr double kFrame = 1.0 / 60;

struct House {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    Runtime rt{7};
    std::vector<AICharacterControl*> gorvos;
    std::vector<Vec3> rooms{{-0.5f, 0, 11}, {4.5f, 0, 8.2f}, {-5, 0, 10}, {5, 0, 15.5f}};
    int room = 0;

    bool open() {
        rt.setPrefs(store.get());
        std::vector<BuildListEntry> list;
        std::vector<LoadError> errors;
        if (!loadBuildList(dataPaths().scenes / "build.json", list, errors)) return false;
        installBuildList(rt, list);
        if (!rt.loadNow(rt.scenes().indexOf("House1Floor"))) return false;
        rt.frame(kFrame);
        GameObject* g = rt.scene()->findWithTag("Enemy");
        if (!g) return false;
        gorvos.push_back(g->get<AICharacterControl>());
        return true;
    }
    // Hidden from them: they chase on and never catch (the bench's player never moves).
    void hidePlayer() { player().setTag("Untagged"); }
    // More Gorvos, copies of the scene's own, on the floor of the house.
    void add(int n) {
        GameObject& model = gorvos.front()->object();
        for (int i = 0; i < n; ++i) {
            Vec3 at = rooms[static_cast<std::size_t>(i) % rooms.size()] +
                      Vec3(rt.random().floatInclusive(-1, 1), 0, rt.random().floatInclusive(-1, 1));
            if (auto p = nearestOnNavMesh(*rt.scene(), at, 2)) at = *p;
            gorvos.push_back(instantiate(*rt.scene(), model, at, identityQuat()).get<AICharacterControl>());
        }
        rt.frame(kFrame);
    }
    GameObject& player() { return *rt.scene()->findPath("FPSController"); }
    // Keeps every Gorvo chasing, and the player a room ahead of the first.
    void frame() {
        for (AICharacterControl* g : gorvos)
            if (!g->Stop) g->Alarm = true;
        Vec3 p = player().transform().position();
        if (distance(gorvos.front()->transform().position(), p) < 3) {
            room = (room + 2) % static_cast<int>(rooms.size());
            player().transform().setPosition(rooms[static_cast<std::size_t>(room)]);
        }
        rt.frame(kFrame);
    }
};

void BM_House1FrameWhileGorvoChases(benchmark::State& state) {
    House h;
    if (!h.open()) {
        state.SkipWithError("House1Floor does not open with Gorvo in it");
        return;
    }
    bool with = state.range(0) == 1;
    h.hidePlayer();
    if (!with) h.gorvos.front()->object().setActive(false);
    for (int i = 0; i < 120; ++i) h.frame(); // into the chase
    for (auto _ : state) h.frame();
    state.SetLabel(with ? "with Gorvo chasing" : "without Gorvo");
}
BENCHMARK(BM_House1FrameWhileGorvoChases)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ChasingGorvos(benchmark::State& state) {
    House h;
    if (!h.open()) {
        state.SkipWithError("House1Floor does not open with Gorvo in it");
        return;
    }
    h.add(static_cast<int>(state.range(0)) - 1);
    h.hidePlayer();
    for (int i = 0; i < 60; ++i) h.frame();
    for (auto _ : state) h.frame();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ChasingGorvos)
    ->Arg(1)
    ->Arg(10)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

// The crowd alone: bare navigation agents on the house's mesh, all heading for the player, who
// moves a room along every two seconds; the frame of the scene without Gorvo is in the figure.
void BM_CrowdInHouse1(benchmark::State& state) {
    House h;
    if (!h.open()) {
        state.SkipWithError("House1Floor does not open");
        return;
    }
    h.gorvos.front()->object().setActive(false);
    std::vector<NavAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        Vec3 at = h.rooms[static_cast<std::size_t>(i) % h.rooms.size()] +
                  Vec3(h.rt.random().floatInclusive(-1, 1), 0, h.rt.random().floatInclusive(-1, 1));
        if (auto p = nearestOnNavMesh(*h.rt.scene(), at, 2)) at = *p;
        GameObject& o = h.rt.scene()->create("Walker" + std::to_string(i));
        o.transform().setPosition(at);
        auto& a = o.add<NavAgent>();
        a.radius = 0.35f;
        a.speed = 0.9f;
        agents.push_back(&a);
    }
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 120 == 0) {
            h.room = (h.room + 1) % static_cast<int>(h.rooms.size());
            h.player().transform().setPosition(h.rooms[static_cast<std::size_t>(h.room)]);
        }
        Vec3 target = h.player().transform().position();
        for (NavAgent* a : agents) a->setDestination(target);
        h.rt.frame(kFrame);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_CrowdInHouse1)
    ->Arg(1)
    ->Arg(10)
    ->Arg(25)
    ->Arg(50)
    ->Arg(100)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity(benchmark::oN);

} // namespace
} // namespace gorvo

BENCHMARK_MAIN();
