// Physics: what our step costs on top of Bullet's own, and what a character move costs.
//
//   PhysicsStepOverhead/falling   500 boxes dropped onto a floor, the first 60 steps
//   PhysicsStepOverhead/resting   the same boxes 400 steps later, most of them asleep
// Each iteration runs one step of the engine (sync, constant forces, Bullet, write-back, trigger
// pass) and one raw Bullet step of the same world, alternately, so that both see the same pile.
// The counters give the mean of each and their ratio.
//
//   CharacterMove                 100 capsules walking about a furnished room: time per move
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>

namespace {

using namespace gorvo;
using Clock = std::chrono::steady_clock;

void buildPile(Scene& s) {
    GameObject& floor = s.create("Floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.add<BoxCollider>().size = {60, 1, 60};
    // 500 boxes in a 10 x 10 grid, five layers, a little apart so that they tumble.
    for (int i = 0; i < 500; ++i) {
        int x = i % 10, z = (i / 10) % 10, y = i / 100;
        GameObject& b = s.create("Box" + std::to_string(i));
        b.transform().setPosition({static_cast<float>(x) * 1.3f - 6, 2 + static_cast<float>(y) * 1.5f,
                                   static_cast<float>(z) * 1.3f - 6 + 0.1f * static_cast<float>(y)});
        b.transform().setEulerAngles({static_cast<float>(i % 7) * 5, static_cast<float>(i % 11) * 9, 0});
        b.add<BoxCollider>().size = Vec3(1);
        b.add<RigidBody>().mass = 1;
    }
}

void stepOverhead(benchmark::State& state, int warmSteps) {
    Runtime rt(1);
    rt.scenes().add({"Pile", [](Scene& s, std::vector<std::string>&) {
                         buildPile(s);
                         return true;
                     }});
    rt.loadNow(0);
    PhysicsWorld& w = *rt.scene()->module<PhysicsWorld>();
    const double dt = 0.02;
    for (int i = 0; i < warmSteps; ++i) w.physicsStep(dt);
    double engine = 0, raw = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        w.physicsStep(dt);
        auto t1 = Clock::now();
        w.bulletWorld().stepSimulation(static_cast<btScalar>(dt), 0, static_cast<btScalar>(dt));
        auto t2 = Clock::now();
        engine += std::chrono::duration<double, std::micro>(t1 - t0).count();
        raw += std::chrono::duration<double, std::micro>(t2 - t1).count();
        ++n;
    }
    state.counters["engine_us"] = engine / static_cast<double>(n);
    state.counters["bullet_us"] = raw / static_cast<double>(n);
    state.counters["ratio"] = raw > 0 ? engine / raw : 0;
}

void BM_PhysicsStepOverhead_falling(benchmark::State& state) {
    stepOverhead(state, 0);
}
void BM_PhysicsStepOverhead_resting(benchmark::State& state) {
    stepOverhead(state, 400);
}
BENCHMARK(BM_PhysicsStepOverhead_falling)->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepOverhead_resting)->Iterations(300)->Unit(benchmark::kMicrosecond);

// A 20 m room: walls, 40 pieces of furniture, and 100 capsules walking in circles.
void BM_CharacterMove(benchmark::State& state) {
    Runtime rt(1);
    rt.scenes().add(
        {"Room", [](Scene& s, std::vector<std::string>&) {
             auto box = [&](const char* name, Vec3 p, Vec3 size) {
                 GameObject& o = s.create(name);
                 o.transform().setPosition(p);
                 o.add<BoxCollider>().size = size;
             };
             box("Floor", {0, -0.5f, 0}, {20, 1, 20});
             box("North", {0, 1.5f, 10}, {20, 3, 0.2f});
             box("South", {0, 1.5f, -10}, {20, 3, 0.2f});
             box("East", {10, 1.5f, 0}, {0.2f, 3, 20});
             box("West", {-10, 1.5f, 0}, {0.2f, 3, 20});
             for (int i = 0; i < 40; ++i) {
                 float x = static_cast<float>(i % 8) * 2.3f - 8, z = static_cast<float>(i / 8) * 3.7f - 8;
                 box("Furniture", {x, 0.4f, z}, {0.8f, 0.8f + 0.3f * static_cast<float>(i % 3), 1.2f});
             }
             for (int i = 0; i < 100; ++i) {
                 GameObject& p = s.create("Walker");
                 p.transform().setPosition({static_cast<float>(i % 10) * 1.8f - 8.5f, 2.0f,
                                            static_cast<float>(i / 10) * 1.8f - 8.1f});
                 auto& c = p.add<CharacterCapsule>();
                 c.radius = 0.3f;
                 c.height = 1.8f;
             }
             return true;
         }});
    rt.loadNow(0);
    std::vector<CharacterCapsule*> walkers;
    rt.scene()->forEach([&](GameObject& o) {
        if (auto* c = o.get<CharacterCapsule>()) walkers.push_back(c);
        return true;
    });
    std::vector<float> fall(walkers.size(), 0);
    int frame = 0;
    auto walkAll = [&] {
        for (std::size_t i = 0; i < walkers.size(); ++i) {
            CharacterCapsule& c = *walkers[i];
            float a = 0.05f * static_cast<float>(frame) + static_cast<float>(i);
            fall[i] = c.grounded() ? -10.0f : fall[i] - 9.81f * 0.02f;
            c.move(Vec3(std::cos(a) * 3, fall[i], std::sin(a) * 3) * 0.02f);
        }
        ++frame;
    };
    for (int i = 0; i < 50; ++i) walkAll(); // everyone on the ground first
    double total = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        walkAll();
        total += std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
    state.counters["per_move_us"] =
        total / static_cast<double>(state.iterations() * static_cast<std::int64_t>(walkers.size()));
}
BENCHMARK(BM_CharacterMove)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
