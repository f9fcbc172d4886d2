// What each shipped scene's frame asks of the GPU, from the renderer's draw list: headless (the
// null renderer) against a mid-range phone's budget and against the other scenes, and in an
// offscreen OpenGL context, where the renderer's own counts must be the null renderer's.
#include "engine/render/frame_plan.h"
#include "engine/render/window.h"
#include "engine/ui/ui.h"
#include "game/core/keys.h"
#include "game/flow/game_manager.h"
#include "tests/support/shipped_game.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace gorvo {
namespace {

struct Spot {
    Screen screen; // outlives the game, which reads it
    testsupport::ShippedGame game{testsupport::ShippedGame::Adverts::Supported};
    Runtime& rt = game.rt;
    std::vector<UIDrawItem> ui;

    Spot(int width, int height) : screen{width, height} { rt.provide<Screen>(&screen); }
    // The scene from this spawn point with the torch on (its shadow map is one more pass), after
    // half a second of play.
    ::testing::AssertionResult start(int scene, int spawn) {
        game.store->setInt(keys::kPortalIndex, spawn);
        if (auto opened = game.open(scene); !opened) return opened;
        rt.scene()->forEach([](GameObject& o) {
            GameObject* up = o.transform().parent();
            if (o.name() == "Beam" && up && up->name() == "FlashLight") o.setActive(true);
            return true;
        });
        game.frames(30);
        buildDrawList(*rt.scene(), ui);
        return ::testing::AssertionSuccess();
    }
    int spawnPoints() {
        GameManager* gm = nullptr;
        rt.scene()->forEach([&](GameObject& o) {
            if (!gm) gm = o.get<GameManager>();
            return gm == nullptr;
        });
        // The game honours spawn points 0 to 4 only.
        return gm ? std::clamp(static_cast<int>(gm->SpawnPoint.size()), 1, 5) : 1;
    }
};

template <class R>
const RenderStats& drawWith(R& r, Spot& s) {
    r.beginFrame(s.screen.width, s.screen.height);
    r.drawScene(*s.rt.scene());
    r.drawUI(s.ui);
    r.endFrame();
    return r.stats();
}

int shippedScenes() {
    Runtime rt;
    return installShippedBuildList(rt) ? rt.scenes().count() : 0;
}

TEST(GpuBudget, EveryShippedScenesBusiestSpotKeepsToAPhonesBudgetAndNoneAsksFarMoreThanTheRest) {
    struct Worst {
        std::string name;
        int drawCalls = 0, passes = 0;
        long long triangles = 0, textureBytes = 0;
        double pixels = 0;
    };
    std::vector<Worst> scenes;
    int count = shippedScenes();
    ASSERT_GT(count, 5);
    for (int index = 0; index < count; ++index) {
        Worst w;
        int spawns = 1;
        for (int spawn = 0; spawn < spawns; ++spawn) {
            Spot s(1280, 720);
            ASSERT_TRUE(s.start(index, spawn)) << "scene " << index << " spawn " << spawn;
            if (spawn == 0) spawns = s.spawnPoints();
            w.name = s.rt.scenes().currentName();
            NullRenderer null;
            const RenderStats& st = drawWith(null, s);
            w.drawCalls = std::max(w.drawCalls, st.drawCalls);
            w.passes = std::max(w.passes, st.passes);
            w.triangles = std::max(w.triangles, st.triangles);
            w.textureBytes = std::max(w.textureBytes, st.textureBytes);
            w.pixels = std::max(w.pixels, st.shadedPixels);
        }
        SCOPED_TRACE(w.name);
        EXPECT_LE(w.drawCalls, 150);
        EXPECT_LE(w.triangles, 150000);
        EXPECT_LE(w.passes, 3) << "at most two passes beside the main one";
        EXPECT_LE(w.textureBytes, 64ll << 20);
        if (w.passes > 0) scenes.push_back(w);
    }
    // A scene far above the typical one (its median of the 3D scenes) asks for what no other
    // scene needs: an overdraw, a mesh drawn many times, a pass too many.
    ASSERT_GE(scenes.size(), 4u);
    auto median = [&](auto figure) {
        std::vector<double> v;
        for (const Worst& w : scenes) v.push_back(static_cast<double>(figure(w)));
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    double calls = median([](const Worst& w) { return w.drawCalls; });
    double triangles = median([](const Worst& w) { return w.triangles; });
    double pixels = median([](const Worst& w) { return w.pixels; });
    for (const Worst& w : scenes) {
        SCOPED_TRACE(w.name);
        EXPECT_LE(w.drawCalls, 3 * calls);
        EXPECT_LE(static_cast<double>(w.triangles), 3 * triangles);
        EXPECT_LE(w.pixels, 3 * pixels);
    }
}

// The window's renderer draws the list the null renderer counts, and counts it the same.
TEST(GpuBudget, TheWindowsRendererCountsWhatTheNullRendererCountsInEveryScene) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    WindowSettings ws;
    ws.width = 320;
    ws.height = 180;
    ws.hidden = true;
    ws.fpsCap = 0;
    std::string why;
    // Open until the process ends: Mesa's driver leaves a few allocations behind when it is
    // unloaded, which the leak checker would blame on the test.
    static GameWindow* window = GameWindow::open(ws, why).release();
    if (!window) GTEST_SKIP() << "no OpenGL context to draw in: " << why;
    std::unique_ptr<Renderer> gl = Renderer::create(why);
    ASSERT_TRUE(gl) << why;
    NullRenderer null;
    for (ShadowQuality q : {ShadowQuality::Low, ShadowQuality::High}) {
        gl->setLook({q, 1});
        null.setLook({q, 1});
        for (int index = 0; index < shippedScenes(); ++index) {
            Spot s(320, 180);
            ASSERT_TRUE(s.start(index, 0));
            SCOPED_TRACE(s.rt.scenes().currentName());
            RenderStats a = drawWith(*gl, s);
            const RenderStats& b = drawWith(null, s);
            EXPECT_EQ(a.drawCalls, b.drawCalls);
            EXPECT_EQ(a.triangles, b.triangles);
            EXPECT_EQ(a.passes, b.passes);
            EXPECT_EQ(a.cameras, b.cameras);
            EXPECT_EQ(a.shadowMaps, b.shadowMaps);
            EXPECT_EQ(a.shadowCasters, b.shadowCasters);
            EXPECT_EQ(a.meshesDrawn, b.meshesDrawn);
            EXPECT_EQ(a.uiItems, b.uiItems);
            EXPECT_EQ(a.glyphs, b.glyphs);
            EXPECT_EQ(a.textureBytes, b.textureBytes);
            EXPECT_DOUBLE_EQ(a.shadedPixels, b.shadedPixels);
        }
    }
}

} // namespace
} // namespace gorvo
