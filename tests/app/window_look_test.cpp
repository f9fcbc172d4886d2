// How the window draws a night scene: shadows from the moon and the torch, seen in screenshots
// taken by the real binary under Xvfb.
#include "engine/render/image_file.h"
#include "tests/support/shell.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

using testshell::quoted;
using testshell::shell;
using testshell::Shell;

const char* kXvfb = "env -u SDL_VIDEODRIVER LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS=detect_leaks=0 "
                    "xvfb-run -a -s '-screen 0 1280x720x24' ";

struct WindowLook : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        if (shell("command -v xvfb-run").status != 0) GTEST_SKIP() << "xvfb-run is missing (Debian package xvfb)";
        dir = fs::temp_directory_path() / ("gorvo-look-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "scenes");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

    // A one-scene build list; the game draws a few frames of it and keeps the last.
    std::string output; // of the last run
    // An empty scene: the shipped menu.
    RgbaImage shoot(const std::string& scene, const std::string& flags = "") {
        std::string scenes;
        if (!scene.empty()) {
            write(dir / "scenes" / "build.json", R"({"scenes": [{"name": "Look", "file": "look.json"}]})");
            write(dir / "scenes" / "look.json", scene);
            scenes = " --scenes " + quoted((dir / "scenes").string());
        }
        fs::path png = dir / "shot.png";
        fs::remove(png);
        Shell run = shell(std::string(kXvfb) + quoted(GORVO_GAME_BINARY) + " --data-dir " + quoted(dir.string()) +
                          " --settings " + quoted((dir / "none.json").string()) + scenes +
                          " --frames 4 --screenshot " + quoted(png.string()) + " " + flags);
        RgbaImage shot;
        std::string error;
        output = run.output;
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(readImageFile(png, shot, error)) << error << "\n" << run.output;
        return shot;
    }
    // Mean brightness 0..255 of a 9x9 patch around x from the left, y from the bottom.
    static float patch(const RgbaImage& img, int x, int y) {
        float sum = 0;
        int n = 0;
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 4; ++dx) {
                int px = x + dx, py = img.height - 1 - (y + dy);
                if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
                const std::uint8_t* p = &img.pixels[static_cast<std::size_t>((py * img.width + px) * 4)];
                sum += (p[0] + p[1] + p[2]) / 3.0f;
                ++n;
            }
        return n ? sum / static_cast<float>(n) : 0;
    }
};

// A pillar 1 m wide and 3 m tall seen from 10 m straight above (+z up the screen, 62 pixels a
// metre on the floor at 1280x720), the moon shining along +z, 45 degrees down.
const char* kPillarUnderTheMoon = R"({"settings": {"ambient": [0.02, 0.02, 0.02]}, "objects": [
    {"name": "Eye", "tag": "MainCamera", "position": [0, 10, 0], "rotation": [90, 0, 0],
     "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": [0, 0, 0, 1]}]},
    {"name": "Floor", "components": [{"type": "MeshRenderer", "surface": "Plain", "size": [30, 0.1, 30],
        "offset": [0, -0.05, 0]}]},
    {"name": "Pillar", "position": [0, 1.5, 0], "components": [{"type": "MeshRenderer", "size": [1, 3, 1]}]},
    {"name": "Moon", "rotation": [45, 0, 0], "components": [{"type": "Light", "lightType": "Directional"}]}]})";

TEST_F(WindowLook, TheMoonCastsThePillarsShadowAlongItsLight) {
    RgbaImage shot = shoot(kPillarUnderTheMoon);
    ASSERT_EQ(shot.width, 1280);
    const int cx = 640, cy = 360;
    // The shadow runs 3 m from the pillar's foot along +z, 1 m wide.
    for (float metres : {1.0f, 2.0f, 3.0f}) {
        int y = cy + static_cast<int>(metres * 62);
        EXPECT_LT(patch(shot, cx, y), 15) << metres << " m behind the pillar: in its shadow";
        EXPECT_GT(patch(shot, cx + 80, y), 100) << "beside the shadow";
    }
    EXPECT_GT(patch(shot, cx, cy - 124), 100) << "2 m before the pillar, towards the moon";
    EXPECT_GT(patch(shot, cx, cy + 4 * 62), 100) << "4 m behind: past the shadow's end";
}

TEST_F(WindowLook, TheSettingsFileTurnsShadowsOffAndBrightnessUp) {
    write(dir / "settings.json", R"({"shadows": "off", "brightness": 2})");
    RgbaImage shot = shoot(kPillarUnderTheMoon, "--settings " + quoted((dir / "settings.json").string()));
    ASSERT_EQ(shot.width, 1280);
    EXPECT_GT(patch(shot, 640, 360 + 124), 100) << "no shadow behind the pillar";
    // The unlit sky stays black; the ambient-lit floor would be 0.02 x 1.25: 6 of 255, raised to
    // the power 1/2 it is 40.
    write(dir / "settings.json", R"({"brightness": 2})");
    shot = shoot(kPillarUnderTheMoon, "--settings " + quoted((dir / "settings.json").string()));
    EXPECT_NEAR(patch(shot, 640, 360 + 124), 40, 6) << "the shadow, brightened";
}

TEST_F(WindowLook, OpenGlEsDrawsThePicturesDesktopOpenGlDraws) {
  // The night scene, and the shipped menu with its texts.
  for (const char* scene : {kPillarUnderTheMoon, ""}) {
    SCOPED_TRACE(*scene ? "the pillar" : "the menu");
    RgbaImage desktop = shoot(scene);
    ASSERT_EQ(desktop.width, 1280);
    RgbaImage es = shoot(scene, "--gl es");
    if (output.find("OpenGL ES 3.0 context") != std::string::npos) GTEST_SKIP() << output;
    EXPECT_NE(output.find("OpenGL ES"), std::string::npos) << "the context is ES: " << output;
    ASSERT_EQ(es.width, desktop.width);
    ASSERT_EQ(es.height, desktop.height);
    double diff = 0;
    int far = 0;
    for (std::size_t i = 0; i < es.pixels.size(); i += 4)
        for (std::size_t c = 0; c < 3; ++c) {
            int d = std::abs(int(es.pixels[i + c]) - int(desktop.pixels[i + c]));
            diff += d;
            if (d > 24) ++far;
        }
    diff /= static_cast<double>(es.pixels.size() / 4 * 3);
    EXPECT_LT(diff, 1.0) << "mean difference per channel, of 255";
    EXPECT_LT(far, 1280 * 720 / 200) << "channels more than 24 apart";
  }
}

} // namespace
} // namespace gorvo
