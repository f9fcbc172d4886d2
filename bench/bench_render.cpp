// CPU time of drawing a frame at 1280x720: the menu, the largest shipped scene seen from its
// busiest spot, and a made-up house of 575 meshes, 9 lights and the moon; the scenes with shadows
// off, low (the default) and high. Only the CPU side is timed (building the frame and
// handing it to OpenGL): the GPU's work is waited for outside the timed part, and the CPU column
// is this thread's time alone.
//
// Mesa's software renderer (llvmpipe) shades vertices on the calling thread, inside the draw
// calls, which on a graphics card is the card's work. So by default the driver runs with
// GALLIUM_NOOP=1: OpenGL is called as usual, but nothing is drawn, which times our side and the
// driver's front end alone. GALLIUM_NOOP=0 times it with llvmpipe's vertex work.
//
// Without a display it runs itself again under xvfb-run (LIBGL_ALWAYS_SOFTWARE=1), or on SDL's
// offscreen driver when xvfb-run is missing.
#include "engine/core/runtime.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace gorvo {
namespace {

struct Gl {
    std::unique_ptr<GameWindow> window;
    std::unique_ptr<Renderer> renderer;
    std::string error;
};

Gl& gl() {
    static Gl shared = [] {
        Gl g;
        WindowSettings ws;
        ws.hidden = true;
        ws.fpsCap = 0;
        g.window = GameWindow::open(ws, g.error);
        if (g.window) g.renderer = Renderer::create(g.error);
        return g;
    }();
    return shared;
}

struct Game {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    AdsService ads{AdsSettings{}};
    Screen screen{1280, 720};
    Runtime rt;
    Game() {
        rt.setPrefs(store.get());
        rt.provide<AdsService>(&ads);
        rt.provide<Screen>(&screen);
    }
};

const char* qualityName(ShadowQuality q) {
    return q == ShadowQuality::Off ? "shadows off" : q == ShadowQuality::Low ? "shadows low" : "shadows high";
}

// `wholeFrame`: the GPU's work is timed too (wall time), so with llvmpipe the column is the full
// frame a player waits for.
void drawFrames(benchmark::State& state, Game& g, ShadowQuality shadows = ShadowQuality::Low,
                bool wholeFrame = false) {
    Gl& o = gl();
    if (!o.renderer) {
        state.SkipWithError(("no OpenGL 3.3: " + o.error).c_str());
        return;
    }
    o.renderer->setLook({shadows, 1});
    std::vector<UIDrawItem> items;
    for (auto _ : state) {
        o.renderer->beginFrame(1280, 720);
        o.renderer->drawScene(*g.rt.scene());
        buildDrawList(*g.rt.scene(), items);
        o.renderer->drawUI(items);
        o.renderer->endFrame();
        if (wholeFrame) {
            o.renderer->finish();
            continue;
        }
        state.PauseTiming();
        o.renderer->finish();
        state.ResumeTiming();
    }
    const RenderStats& s = o.renderer->stats();
    state.counters["meshes"] = s.meshesDrawn;
    state.counters["draws"] = s.drawCalls;
    state.counters["ui"] = s.uiItems;
    state.counters["glyphs"] = s.glyphs;
    state.counters["lights"] = s.pointLights + s.spotLights;
    state.counters["casters"] = s.shadowCasters;
}

Vec3 t0(Camera* cam) {
    return cam->transform().position();
}

// Puts the main camera where it sees the most: eye height over a grid across the scene's floors,
// eight headings at each point, counted by the renderer itself. Returns where, for the label.
std::string busiestSpot(Game& g) {
    Gl& o = gl();
    Camera* cam = mainCamera(*g.rt.scene());
    if (!o.renderer || !cam) return "no camera";
    // Where a player goes: around the spawn points and the enemy's waypoints (the grounds beyond
    // the fence and the moon's disc are scenery).
    Vec3 lo(1e9f), hi(-1e9f);
    auto take = [&](Vec3 p) {
        lo = glm::min(lo, p - Vec3(6, 0, 6));
        hi = glm::max(hi, p + Vec3(6, 0, 6));
    };
    g.rt.scene()->forEach([&](GameObject& obj) {
        if (obj.tag() == "Waypoint" || obj.name().rfind("Spawn", 0) == 0) take(obj.transform().position());
        return true;
    });
    if (lo.x > hi.x) take(t0(cam));
    Transform& t = cam->transform();
    Vec3 best = t.position(), bestAngles = t.eulerAngles();
    int most = -1;
    const int steps = 12;
    for (int ix = 0; ix <= steps; ++ix)
        for (int iz = 0; iz <= steps; ++iz)
            for (int h = 0; h < 8; ++h) {
                Vec3 at(lo.x + (hi.x - lo.x) * static_cast<float>(ix) / steps, 1.6f,
                        lo.z + (hi.z - lo.z) * static_cast<float>(iz) / steps);
                Vec3 angles(10, static_cast<float>(h) * 45, 0);
                t.setPosition(at);
                t.setRotation(eulerToQuat(angles));
                o.renderer->beginFrame(1280, 720);
                o.renderer->drawScene(*g.rt.scene());
                o.renderer->endFrame();
                int seen = o.renderer->stats().meshesDrawn + 20 * (o.renderer->stats().pointLights +
                                                                    o.renderer->stats().spotLights);
                if (seen > most) {
                    most = seen;
                    best = at;
                    bestAngles = angles;
                }
            }
    o.renderer->finish();
    t.setPosition(best);
    t.setRotation(eulerToQuat(bestAngles));
    char buf[96];
    std::snprintf(buf, sizeof buf, "at %.0f,%.0f,%.0f heading %.0f", best.x, best.y, best.z, bestAngles.y);
    return buf;
}

bool loadShipped(Game& g, int index) {
    std::vector<BuildListEntry> list;
    std::vector<LoadError> errors;
    if (!loadBuildList(dataPaths().scenes / "build.json", list, errors)) return false;
    installBuildList(g.rt, list);
    if (index >= g.rt.scenes().count() || !g.rt.loadNow(index)) return false;
    g.rt.frame(1.0 / 60);
    return g.rt.scene() != nullptr;
}

void BM_DrawMenu(benchmark::State& state) {
    Game g;
    if (!loadShipped(g, 0)) return state.SkipWithError("the menu does not load");
    drawFrames(state, g);
}
BENCHMARK(BM_DrawMenu)->Unit(benchmark::kMicrosecond);

// The shipped scene with the most meshes (then the most objects), the menu aside.
void BM_DrawLargestShippedScene(benchmark::State& state) {
    int best = -1;
    std::pair<std::size_t, std::size_t> most{0, 0};
    int count = 0;
    {
        Game g;
        if (!loadShipped(g, 0)) return state.SkipWithError("the build list does not load");
        count = g.rt.scenes().count();
    }
    for (int i = 1; i < count; ++i) {
        Game g;
        if (!loadShipped(g, i)) continue;
        std::pair<std::size_t, std::size_t> n{meshRenderersOf(*g.rt.scene()).size(),
                                              g.rt.scene()->objects().size()};
        if (n > most) {
            most = n;
            best = i;
        }
    }
    Game g;
    if (best < 0 || !loadShipped(g, best)) return state.SkipWithError("no playable scene loads");
    auto shadows = static_cast<ShadowQuality>(state.range(0));
    bool whole = state.range(1) != 0;
    std::string spot = busiestSpot(g);
    state.SetLabel(g.rt.scenes().currentName() + ", " + std::to_string(most.first) + " meshes, " +
                   std::to_string(most.second) + " objects, " + spot + ", " + qualityName(shadows) +
                   (whole ? ", whole frame" : ""));
    drawFrames(state, g, shadows, whole);
}
// Second argument 1: the whole frame with the GPU's work (run it with GALLIUM_NOOP=0 for llvmpipe's).
BENCHMARK(BM_DrawLargestShippedScene)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({1, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// A house's worth of things: rooms of walls on four kinds of floor, furniture, props, lamps and
// the torch, in fog.
void BM_DrawHouse(benchmark::State& state) {
    Game g;
    g.rt.scenes().add(
        {"House", [](Scene& s, std::vector<std::string>&) {
             auto mesh = [&](const char* name, Vec3 at, Vec3 size, MeshPrimitive p, Color c,
                             const char* tag = "Untagged") {
                 GameObject& o = s.create(name);
                 o.setTag(tag);
                 o.transform().setPosition(at);
                 auto& m = o.add<MeshRenderer>();
                 m.primitive = p;
                 m.size = size;
                 m.color = c;
             };
             const char* floors[] = {"WoodFloor", "GrassFloor", "StoneFloor", "GroundFloor"};
             int n = 0;
             for (int rx = 0; rx < 5; ++rx)
                 for (int rz = 0; rz < 5; ++rz) {
                     Vec3 c(rx * 8.0f - 16, 0, rz * 8.0f);
                     mesh("Floor", c + Vec3(0, -0.05f, 0), {8, 0.1f, 8}, MeshPrimitive::Box, {1, 1, 1, 1},
                          floors[(rx + rz) % 4]);
                     for (int w = 0; w < 4; ++w) {
                         Vec3 off = w == 0   ? Vec3(0, 1.5f, 4)
                                    : w == 1 ? Vec3(0, 1.5f, -4)
                                    : w == 2 ? Vec3(4, 1.5f, 0)
                                             : Vec3(-4, 1.5f, 0);
                         Vec3 size = w < 2 ? Vec3(8, 3, 0.2f) : Vec3(0.2f, 3, 8);
                         mesh("Wall", c + off, size, MeshPrimitive::Box, {0.6f, 0.55f, 0.5f, 1});
                     }
                     for (int k = 0; k < 18; ++k, ++n) {
                         Vec3 at = c + Vec3((k % 6) - 2.5f, 0.4f, (k / 6) * 2.0f - 2);
                         auto p = static_cast<MeshPrimitive>(k % 4);
                         mesh("Prop", at, {0.6f, 0.8f, 0.6f}, p, {0.5f, 0.4f, 0.3f, 1});
                     }
                 }
             for (int i = 0; i < 8; ++i) {
                 GameObject& l = s.create("Lamp");
                 l.transform().setPosition({i * 4.0f - 14, 2.5f, (i % 4) * 8.0f + 2});
                 auto& light = l.add<Light>();
                 light.range = 8;
             }
             GameObject& eye = s.create("Main Camera");
             eye.setTag("MainCamera");
             eye.transform().setPosition({0, 1.6f, -3});
             eye.add<Camera>();
             GameObject& torch = s.create("Torch", &eye);
             auto& spot = torch.add<Light>();
             spot.lightType = LightType::Spot;
             spot.range = 20;
             spot.spotAngle = 45;
             return true;
         }});
    g.rt.loadNow(0);
    g.rt.scene()->setSettings(nlohmann::json::parse(
        R"({"fog": {"enabled": true, "mode": "exponentialSquared", "density": 0.05}, "ambient": [0.04, 0.04, 0.06]})"));
    g.rt.frame(1.0 / 60);
    // The moon over the house.
    GameObject& moon = g.rt.scene()->create("Moon");
    moon.transform().setRotation(eulerToQuat({50, 30, 0}));
    auto& light = moon.add<Light>();
    light.lightType = LightType::Directional;
    light.intensity = 0.3f;
    g.rt.frame(1.0 / 60);
    auto shadows = static_cast<ShadowQuality>(state.range(0));
    state.SetLabel(std::to_string(meshRenderersOf(*g.rt.scene()).size()) + " meshes, " + qualityName(shadows));
    drawFrames(state, g, shadows);
}
BENCHMARK(BM_DrawHouse)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Runs this program again under xvfb-run when there is no display.
void findDisplay(char** argv) {
    setenv("GALLIUM_NOOP", "1", 0);
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER")) return;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!std::getenv("GORVO_BENCH_XVFB") && std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
        setenv("GORVO_BENCH_XVFB", "1", 1);
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                   const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x720x24")};
        for (char** a = argv; *a; ++a) args.push_back(*a);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

} // namespace
} // namespace gorvo

int main(int argc, char** argv) {
    gorvo::findDisplay(argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
