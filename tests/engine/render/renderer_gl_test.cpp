// The renderer drawing small scenes built in code into an offscreen OpenGL context (SDL's
// offscreen video with Mesa): the world's conventions on screen, lights, fog, extra cameras and
// the UI. Skipped where no OpenGL 3.3 context can be made at all.
#include "engine/core/runtime.h"
#include "engine/render/light.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/loader.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace gorvo {
namespace {

// The pixel offsets in the tests follow from this size. With a 60 degree vertical view, one metre
// at distance d covers 45 / tan(30°) / d pixels, about 78 / d: 13 at 6 m and 7.8 at 10 m.
constexpr int kW = 160, kH = 90;

// The window and renderer are shared by the tests, while the runtime and image are new for each. A
// look set on the renderer therefore outlives the test that set it, which is why those tests end
// with setLook({}).
struct RendererGl : ::testing::Test {
    // Open until the process ends: Mesa's driver leaves a few allocations behind when it is
    // unloaded, which the leak checker would blame on the test.
    static inline GameWindow* window = nullptr;
    static inline Renderer* renderer = nullptr;
    // Filled by whichever step failed, the window or the renderer, and shown in the skip message.
    static inline std::string why;

    static void SetUpTestSuite() {
        // The suite can be set up again in the same process, for example with repeated runs; the
        // first window is then kept.
        if (window) return;
        // The last argument 0 keeps a value already set in the environment, so a run can choose
        // another driver. Both variables must be set before the window opens, as the drivers are
        // picked then.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        WindowSettings ws;
        ws.width = kW;
        ws.height = kH;
        ws.hidden = true;
        ws.fpsCap = 0;
        window = GameWindow::open(ws, why).release();
        // The renderer needs the window's OpenGL context, so it is made second and not tried
        // without one.
        if (window) renderer = Renderer::create(why).release();
        // draw() reads the pixels after endFrame, so the finished frame has to be kept.
        if (renderer) renderer->setKeepLastFrame(true);
    }
    void SetUp() override {
        // Skipping in SetUp also keeps the test body from running, so the tests can use `renderer`
        // without a null check.
        if (!renderer) GTEST_SKIP() << "no OpenGL 3.3 context to draw in: " << why;
    }

    Runtime rt;
    RgbaImage image;

    void load(const std::string& text) {
        // Clearing first puts the new scene at index 0, which loadNow below asks for, and lets one
        // test load several scenes in turn.
        rt.scenes().clear();
        // The text is captured by value because the registered builder outlives this call.
        rt.scenes().add({"GL", [text](Scene& s, std::vector<std::string>& errs) {
                             std::vector<LoadError> le;
                             bool ok = loadSceneText(s, text, "gl.json", le);
                             for (auto& e : le) errs.push_back(e.format());
                             return ok;
                         }});
        std::vector<std::string> errors;
        ASSERT_TRUE(rt.loadNow(0, &errors)) << (errors.empty() ? "" : errors[0]);
    }
    void draw() {
        renderer->beginFrame(kW, kH);
        renderer->drawScene(*rt.scene());
        renderer->endFrame();
        std::string error;
        ASSERT_TRUE(renderer->readPixels(image, error)) << error;
        ASSERT_EQ(image.width, kW);
    }
    struct Pixel {
        float r, g, b;
    };
    // The pixel at x from the left and y from the bottom, 0..255.
    Pixel at(int x, int y) const {
        // Rows are stored from the top, four bytes a pixel, so y is flipped. at(80, 45) reads row
        // 44 and starts at byte (44 * 160 + 80) * 4 = 28480. x must be within 0..159 and y within
        // 0..89.
        const std::uint8_t* p = &image.pixels[static_cast<std::size_t>(((kH - 1 - y) * kW + x) * 4)];
        return {float(p[0]), float(p[1]), float(p[2])};
    }
    // The mean of the three channels, so a full pure red counts as 85, not 255.
    static float brightness(Pixel c) { return (c.r + c.g + c.b) / 3; }
};

// A camera at the origin looking along +z, a torch on it, a wall 6 m ahead.
std::string wallScene(const std::string& torch,
                      const std::string& settings = R"({"ambient": [0.02, 0.02, 0.02]})",
                      const std::string& more = "") {
    // `torch` goes inside a component list, so an empty string gives an object without a light.
    // `more` follows the wall's closing brace and must start with a comma. At 6 m the view covers
    // about 12.3 by 6.9 m, so the 40 m wall fills the whole picture.
    return R"({"settings": )" + settings + R"(, "objects": [
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "fieldOfView": 60,
            "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}],
         "children": [{"name": "Torch", "components": [)" +
           torch + R"(]}]},
        {"name": "Wall", "position": [0, 0, 6], "components": [{"type": "MeshRenderer", "size": [40, 40, 0.1]}]})" +
           more + "]}";
}

TEST_F(RendererGl, ThingsToTheRightAndAboveShowThereAndFrontFacesAreLit) {
    // The light sits on the camera's own object and ambient is black, so what the camera sees is
    // lit from its own side or not at all.
    load(R"({"settings": {"ambient": [0, 0, 0]}, "objects": [
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera", "clearFlags": "SolidColor",
            "backgroundColor": [0, 0, 0, 1]}, {"type": "Light", "lightType": "Point", "range": 30, "intensity": 2}]},
        {"name": "Red", "position": [2, 0, 6], "components": [{"type": "MeshRenderer", "color": [1, 0, 0, 1]}]},
        {"name": "Blue", "position": [0, 1.5, 6], "components": [{"type": "MeshRenderer", "primitive": "sphere",
            "color": [0, 0, 1, 1]}]}]})");
    draw();
    // A 60 degree view 6 m away spans about 6.9 m of height in 90 pixels: 2 m is 26 pixels.
    Pixel red = at(kW / 2 + 26, kH / 2), blue = at(kW / 2, kH / 2 + 19);
    EXPECT_GT(red.r, 60) << "the box faces the light with its near side";
    EXPECT_LT(red.b, red.r / 3) << "a red box (and a little white highlight)";
    EXPECT_GT(blue.b, 60);
    // These points mirror the two above. A flipped axis would put the box or the sphere here.
    EXPECT_LT(brightness(at(kW / 2 - 26, kH / 2)), 2) << "nothing on the left";
    EXPECT_LT(brightness(at(kW / 2, kH / 2 - 19)), 2) << "nothing below";
}

TEST_F(RendererGl, TheTorchLightsItsConeAndHonoursItsSettings) {
    struct Case {
        const char* torch;
        bool lit;
    };
    // The dark cases each differ from the first in one setting: switched off, a negative
    // intensity, and a range of 4 that ends before the wall at 6 m.
    const Case cases[] = {
        {R"({"type": "Light", "lightType": "Spot", "range": 20, "spotAngle": 30, "intensity": 2})", true},
        {R"({"type": "Light", "lightType": "Spot", "range": 20, "spotAngle": 30, "intensity": 2, "enabled": false})",
         false},
        {R"({"type": "Light", "lightType": "Spot", "range": 20, "spotAngle": 30, "intensity": -1})", false},
        {R"({"type": "Light", "lightType": "Spot", "range": 4, "spotAngle": 30, "intensity": 2})", false},
    };
    for (const Case& c : cases) {
        load(wallScene(c.torch));
        draw();
        // x = 5 is 75 pixels from the centre, about 44 degrees off the axis. That is outside the
        // 15 degree half angle of a 30 degree cone but inside the 50 of the 100 degree cone tried
        // last.
        float centre = brightness(at(kW / 2, kH / 2)), edge = brightness(at(5, kH / 2));
        if (c.lit) {
            EXPECT_GT(centre, 60) << c.torch;
            EXPECT_LT(edge, 10) << "outside the 30 degree cone";
        } else {
            // Not zero, because wallScene's default ambient of 0.02 still leaves about 5 of 255.
            EXPECT_LT(centre, 10) << c.torch;
        }
    }
    // A wider cone reaches further out.
    load(wallScene(
        R"({"type": "Light", "lightType": "Spot", "range": 20, "spotAngle": 100, "intensity": 2})"));
    draw();
    EXPECT_GT(brightness(at(5, kH / 2)), 20);
}

TEST_F(RendererGl, FogHidesWhatIsFarAndAmbientLightsEverything) {
    const std::string point = R"({"type": "Light", "lightType": "Point", "range": 50, "intensity": 3})";
    load(wallScene(point, R"({"ambient": [0, 0, 0], "fog": {"enabled": true, "mode": "linear",
        "color": [0, 1, 0, 1], "start": 1, "end": 3}})"));
    draw();
    Pixel c = at(kW / 2, kH / 2);
    EXPECT_LT(c.r, 3);
    // A limit of 250 is above the 227 or so that the tone curve leaves of a lit white, so the fog
    // colour must reach the screen without that easing.
    EXPECT_GT(c.g, 250) << "6 m is past the fog's end: fog colour";

    load(wallScene(point, R"({"ambient": [0, 0, 0], "fog": {"enabled": true, "mode": "linear",
        "color": [0, 1, 0, 1], "start": 10, "end": 30}})"));
    draw();
    // White light on a white wall gives equal green and red. Green fog would raise green alone, so
    // the difference is tested, not the level.
    EXPECT_LT(at(kW / 2, kH / 2).g - at(kW / 2, kH / 2).r, 10) << "before the fog starts: no fog";

    load(wallScene("", R"({"ambient": [0.5, 0, 0]})"));
    draw();
    // 0.5 * 255 is 127.5. A corner serves as well as the centre, since ambient light has no cone
    // or range.
    EXPECT_NEAR(at(3, 3).r, 128, 3) << "a white wall in red ambient light";
    EXPECT_LT(at(3, 3).g, 2);
    // The same scene is drawn again without a reload, so the renderer has to read the settings
    // anew.
    rt.scene()->module<RenderSettings>()->setAmbientLight({0, 0, 0.5f, 1});
    draw();
    EXPECT_NEAR(at(3, 3).b, 128, 3) << "code changes it from the next frame";
}

TEST_F(RendererGl, AFurtherCameraDrawsIntoItsViewportOverTheMainOne) {
    // The viewer and its item stand 100 m to the side, so neither camera has the other's things in
    // view.
    load(wallScene("", R"({"ambient": [1, 1, 1]})", R"(,
        {"name": "Viewer", "position": [100, 0, 0], "components": [{"type": "Camera", "depth": 5,
            "viewportPosition": [0.75, 0.75], "viewportSize": [0.25, 0.25], "clearFlags": "SolidColor",
            "backgroundColor": [1, 0, 0, 1]}]},
        {"name": "Item", "position": [100, 0, 3], "components": [{"type": "MeshRenderer", "color": [0, 0, 1, 1]}]})"));
    draw();
    // The viewport starts at 0.75 of the width and height, counted from the bottom left: x from
    // 120 and y from 67.5, the top right corner.
    EXPECT_GT(at(kW - 2, kH - 2).r, 250) << "the viewer's background in its corner";
    Pixel item = at(kW * 7 / 8, kH * 7 / 8);
    EXPECT_GT(item.b, 200) << "the item in the middle of the viewer";
    EXPECT_LT(item.r, 10);
    Pixel wall = at(kW / 2, kH / 2);
    // White, eased by the tone curve (1 comes out at 0.89).
    EXPECT_GT(wall.r, 220) << "the main camera's white wall elsewhere";
    EXPECT_GT(wall.g, 220);
    // Equal red and blue show that the viewer's red background has not spilled out of its
    // viewport.
    EXPECT_NEAR(wall.r, wall.b, 2);
    EXPECT_EQ(renderer->stats().cameras, 2);
}

// A pillar 1 m wide and 3 m tall on a floor, seen from 10 m straight above (+z is up on the
// screen, 7.8 pixels a metre on the floor), lit by the moon or a spot light from -z, 45 and 60
// degrees down: its shadow falls on the floor on the +z side.
std::string pillarScene(const std::string& light) {
    // `light` is a whole object and takes no leading comma. The floor is 0.1 thick and shifted
    // down by 0.05, so its top is at y = 0, where the pillar, centred at 1.5 and 3 m tall, stands.
    return R"({"settings": {"ambient": [0.02, 0.02, 0.02]}, "objects": [
        {"name": "Eye", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [90, 0, 0],
         "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
        {"name": "Floor", "components": [{"type": "MeshRenderer", "surface": "Plain", "size": [30, 0.1, 30],
            "offset": [0, -0.05, 0]}]},
        {"name": "Pillar", "position": [0, 1.5, 0], "components": [{"type": "MeshRenderer", "size": [1, 3, 1]}]},
        )" + light + "]}";
}

TEST_F(RendererGl, ShadowsFallBehindThingsFromTheMoonAndTheTorchUnlessSwitchedOff) {
    const char* moon = R"({"name": "Moon", "rotation": [45, 0, 0], "components": [{"type": "Light",
        "lightType": "Directional", "intensity": 1}]})";
    // From 6 m up and 3.46 m back, a 60 degree slope (6 / 3.46 = tan 60°) aims the beam at the
    // pillar's foot. The shadow then reaches to about z = 4.5; the moon's, at 45 degrees, to z =
    // 3.5.
    const char* torch = R"({"name": "Torch", "position": [0, 6, -3.46], "rotation": [60, 0, 0],
        "components": [{"type": "Light", "lightType": "Spot", "range": 25, "spotAngle": 70, "intensity": 3}]})";
    struct Case {
        const char* light;
        ShadowQuality quality;
    };
    const Case cases[] = {{moon, ShadowQuality::Off},  {moon, ShadowQuality::Low},  {moon, ShadowQuality::High},
                          {torch, ShadowQuality::Off}, {torch, ShadowQuality::Low}, {torch, ShadowQuality::High}};
    for (const Case& c : cases) {
        // Comparing the pointers is enough to name the light, as the cases hold these same two
        // pointers.
        SCOPED_TRACE(std::string(c.light == moon ? "moon" : "torch") + " shadows " +
                     std::to_string(static_cast<int>(c.quality)));
        renderer->setLook({c.quality, 1});
        load(pillarScene(c.light));
        draw();
        // 2 m beyond the pillar, and as far before it and beside the shadow.
        float behind = brightness(at(kW / 2, kH / 2 + 16)), before = brightness(at(kW / 2, kH / 2 - 16)),
              beside = brightness(at(kW / 2 + 20, kH / 2 + 16));
        // 16 pixels are about 2 m on the floor. The pillar's top, 7 m from the camera, reaches
        // less than 6 pixels from the centre, so it does not cover the points measured.
        EXPECT_GT(before, 60) << "the floor in the light";
        EXPECT_GT(beside, 40);
        if (c.quality == ShadowQuality::Off) {
            EXPECT_GT(behind, 40) << "no shadows: the floor behind is lit too";
            EXPECT_EQ(renderer->stats().shadowMaps, 0);
        } else {
            EXPECT_LT(behind, 12) << "in the pillar's shadow";
            // One light takes one map at either quality.
            EXPECT_EQ(renderer->stats().shadowMaps, 1);
            EXPECT_GE(renderer->stats().shadowCasters, 2) << "the floor and the pillar";
        }
    }
    // Puts the shared renderer back to its default look for the tests that follow.
    renderer->setLook({});
}

TEST_F(RendererGl, BrightnessLiftsTheDarkAndTheSkyAlike) {
    renderer->setLook({ShadowQuality::Low, 1});
    // The wall at 6 m is well before the fog's start at 100, so it shows the plain ambient light:
    // 0.1 * 255, about 26.
    load(wallScene("", R"({"ambient": [0.1, 0.1, 0.1], "fog": {"enabled": true, "mode": "linear",
        "color": [0.1, 0.1, 0.1, 1], "start": 100, "end": 200}})"));
    draw();
    float plain = at(3, 3).r;
    EXPECT_NEAR(plain, 26, 3);
    // Only the look changes; the scene is not loaded again.
    renderer->setLook({ShadowQuality::Low, 2});
    draw();
    // 0.1 to the power 1/2.
    EXPECT_NEAR(at(3, 3).r, 0.316f * 255, 4);
    renderer->setLook({});
}

TEST_F(RendererGl, TheUiDrawsRectanglesAndTextOverTheScene) {
    load(wallScene("", R"({"ambient": [0, 0, 0]})"));
    // Written out instead of calling draw(), because the UI has to be drawn after the scene and
    // before endFrame.
    renderer->beginFrame(kW, kH);
    renderer->drawScene(*rt.scene());
    renderer->drawRect({0, 0, 40, 30}, {0, 1, 0, 1});
    // The order of the calls decides what lies on top. Half of red over full green leaves about
    // 127.5 of both.
    renderer->drawRect({0, 0, 40, 30}, {1, 0, 0, 0.5f});
    // The letters are outside ASCII, so the text must be decoded as UTF-8 and not taken byte by
    // byte.
    renderer->drawText("Ёж", {50, 0, 110, 90}, 60, {1, 1, 1, 1}, Label::HAlign::Center,
                       Label::VAlign::Middle);
    renderer->endFrame();
    std::string error;
    ASSERT_TRUE(renderer->readPixels(image, error)) << error;
    // 10 pixels from the bottom is inside the rectangle only if the UI's y also counts upwards, as
    // at() does.
    Pixel blend = at(10, 10);
    EXPECT_NEAR(blend.r, 128, 3) << "half-transparent red over green";
    EXPECT_NEAR(blend.g, 128, 3);
    int white = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Near white only: the blended rectangle averages about 85 and is not counted as text.
            bool bright = brightness(at(x, y)) > 200;
            if (bright && x >= 50) ++white;
            if (bright && x < 50 && y >= 30) ++outside;
        }
    EXPECT_GT(white, 200) << "two 60 pixel letters";
    // No bright pixel may lie to the left of the text's box, which starts at x = 50; the
    // rectangle's own corner is left out of the count.
    EXPECT_EQ(outside, 0);
    EXPECT_GT(renderer->stats().glyphs, 1);
}

} // namespace
} // namespace gorvo
