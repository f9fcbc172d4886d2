// Navigation: a crowd chasing one target, and building the mesh of a house.
//
//   NavCrowdChase/N   N agents chasing a target that circles a 50 m square with obstacles:
//                     per frame, every agent is sent after the target (as the enemy's brain
//                     does) and the crowd moves once
//   NavMeshBuildHouse 40 rooms of walls, doorways and furniture on one floor
//   NavMeshFollowsAWay/T  the same house (tiles of T cells): a crate shown in a room and hidden
//                     again, one physics step each; the mesh builds the tiles around it again
#include "engine/core/runtime.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

using namespace gorvo;

void box(Scene& s, Vec3 p, Vec3 size) {
    GameObject& o = s.create("Box");
    o.transform().setPosition(p);
    o.add<BoxCollider>().size = size;
}

void BM_NavCrowdChase(benchmark::State& state) {
    const int agents = static_cast<int>(state.range(0));
    Runtime rt(1);
    rt.scenes().add({"Arena", [agents](Scene& s, std::vector<std::string>&) {
                         box(s, {0, -0.5f, 0}, {50, 1, 50});
                         // Pillars and low walls on a grid.
                         for (int i = 0; i < 36; ++i) {
                             float x = static_cast<float>(i % 6) * 7 - 17.5f,
                                   z = static_cast<float>(i / 6) * 7 - 17.5f;
                             box(s, {x, 1, z}, i % 2 ? Vec3(1.5f, 2, 1.5f) : Vec3(4, 2, 0.5f));
                         }
                         for (int i = 0; i < agents; ++i) {
                             GameObject& o = s.create("Enemy");
                             float a = static_cast<float>(i) * 2.399f;
                             float r = 8 + static_cast<float>(i % 17);
                             o.transform().setPosition({r * std::cos(a), 0, r * std::sin(a)});
                             auto& n = o.add<NavAgent>();
                             n.radius = 0.4f;
                             n.speed = 3;
                             n.updateRotation = false;
                         }
                         return true;
                     }});
    rt.loadNow(0);
    std::vector<NavAgent*> list;
    rt.scene()->forEach([&](GameObject& o) {
        if (auto* a = o.get<NavAgent>()) list.push_back(a);
        return true;
    });
    int frame = 0;
    auto chase = [&] {
        float t = 0.02f * static_cast<float>(frame++);
        Vec3 target{20 * std::cos(0.2f * t), 0, 20 * std::sin(0.2f * t)};
        for (NavAgent* a : list) a->setDestination(target);
        rt.frame(0.02 + 1e-6);
    };
    for (int i = 0; i < 100; ++i) chase();
    for (auto _ : state) chase();
    state.counters["agents"] = agents;
}
BENCHMARK(BM_NavCrowdChase)->Arg(50)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// A house of 8 x 5 rooms, 5 m each, walls with doorways, and five pieces of furniture a room.
void buildHouse(Scene& s) {
    box(s, {0, -0.1f, 0}, {41, 0.2f, 26});
    for (int rx = 0; rx < 8; ++rx)
        for (int rz = 0; rz < 5; ++rz) {
            float x0 = static_cast<float>(rx) * 5 - 20, z0 = static_cast<float>(rz) * 5 - 12.5f;
            // The west and south walls of each room, each with a doorway in its middle.
            box(s, {x0, 1.25f, z0 + 1.0f}, {0.15f, 2.5f, 2.0f});
            box(s, {x0, 1.25f, z0 + 4.0f}, {0.15f, 2.5f, 2.0f});
            box(s, {x0 + 1.0f, 1.25f, z0}, {2.0f, 2.5f, 0.15f});
            box(s, {x0 + 4.0f, 1.25f, z0}, {2.0f, 2.5f, 0.15f});
            box(s, {x0 + 1.2f, 0.4f, z0 + 3.8f}, {1.6f, 0.8f, 0.9f});     // bed
            box(s, {x0 + 3.8f, 0.9f, z0 + 4.5f}, {1.2f, 1.8f, 0.6f});     // wardrobe
            box(s, {x0 + 3.5f, 0.38f, z0 + 1.5f}, {1.0f, 0.76f, 0.8f});   // table
            box(s, {x0 + 2.6f, 0.23f, z0 + 1.5f}, {0.45f, 0.46f, 0.45f}); // chair
            box(s, {x0 + 0.5f, 0.5f, z0 + 2.5f}, {0.4f, 1.0f, 1.0f});     // chest
        }
    box(s, {20.5f, 1.25f, 0}, {0.15f, 2.5f, 26});
    box(s, {0, 1.25f, 13}, {41, 2.5f, 0.15f});
}

void BM_NavMeshBuildHouse(benchmark::State& state) {
    Runtime rt(1);
    rt.scenes().add({"House", [](Scene& s, std::vector<std::string>&) {
                         buildHouse(s);
                         return true;
                     }});
    rt.loadNow(0);
    NavMeshInfo info;
    for (auto _ : state) info = rebuildNavMesh(*rt.scene());
    state.counters["polygons"] = info.polygons;
    state.counters["tiles"] = info.tiles;
}
BENCHMARK(BM_NavMeshBuildHouse)->Unit(benchmark::kMillisecond);

void BM_NavMeshFollowsAWay(benchmark::State& state) {
    const int tile = static_cast<int>(state.range(0));
    Runtime rt(1);
    rt.scenes().add({"House", [tile](Scene& s, std::vector<std::string>&) {
                         s.setSettings({{"navigation", {{"tileSize", tile}}}});
                         buildHouse(s);
                         GameObject& way = s.create("Way");
                         way.transform().setPosition({-2.5f, 0.3f, 0});
                         way.add<BoxCollider>().size = {1.2f, 0.6f, 1.2f};
                         way.setActive(false);
                         return true;
                     }});
    rt.loadNow(0);
    Scene& scene = *rt.scene();
    int tiles = navMeshInfo(scene).tiles;
    GameObject& way = *scene.findPath("Way");
    int before = navMeshInfo(scene).tilesRebuilt;
    // Each change is in the mesh kNavTileLandSteps physics steps after the one that sees it; the
    // steps between cost next to nothing, so the figure is the helper's time building the tiles.
    auto land = [&] {
        for (int i = 0; i <= kNavTileLandSteps; ++i) rt.frame(rt.time().fixedDeltaTime() + 1e-6);
    };
    for (auto _ : state) {
        way.setActive(true);
        land();
        way.setActive(false);
        land();
    }
    state.counters["tiles"] = tiles;
    state.counters["rebuilt_each"] = static_cast<double>(navMeshInfo(scene).tilesRebuilt - before) /
                                     static_cast<double>(2 * state.iterations());
}
BENCHMARK(BM_NavMeshFollowsAWay)->Arg(64)->Arg(32)->Arg(24)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
