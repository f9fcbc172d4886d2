// The windowed game: a screenshot of the menu drawn by the real binary under Xvfb, the message
// without a display, the advert's card and the pause when the window loses focus.
#include "app/advert_card.h"
#include "app/app.h"
#include "app/window_platform.h"
#include "engine/core/runtime.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/image_file.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "game/flow/game_manager.h"
#include "tests/support/files.h"
#include "tests/support/shell.h"
#include "tests/support/shipped_game.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

using testshell::quoted;
using testshell::shell;
using testshell::Shell;

// Runs the real game binary through the shell and judges it by exit status, printed text and the
// PNG it writes, and tests option parsing, the advert card's routing and the focus pause by direct
// calls. The menu test joins both ways: the binary supplies the pixels, while the shipped scene
// loaded in this process supplies the rectangles and colours they must match. WindowRun gives a
// test its scratch folder, which is also the game's data directory, so it has to live as long as
// the commands that use it.
struct WindowRun : ::testing::Test {
    testsupport::ScratchFolder scratch{"window"};
    fs::path dir = scratch.path;
    // The game binary with these flags; Mesa's driver keeps its allocations to the end, which the
    // sanitizer build must not call leaks.
    std::string game(const std::string& flags) const {
        // The leading env is needed because callers put this string behind xvfb-run, which expects
        // a command: a bare NAME=value there would be looked up as a program.
        return "env ASAN_OPTIONS=detect_leaks=0 " + quoted(GORVO_GAME_BINARY) + " --data-dir " +
               quoted(dir.string()) + " " + flags;
    }
};

// On X, whatever the environment says (the renderer's own tests pick SDL's offscreen driver).
const char* kXvfb = "env -u SDL_VIDEODRIVER LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s '-screen 0 1280x720x24' ";

TEST_F(WindowRun, TheMenuIsDrawnWithItsTitleOnItsBackground) {
    if (shell("command -v xvfb-run").status != 0) GTEST_SKIP() << "xvfb-run is missing (Debian package xvfb)";
    // xvfb-run can be installed and still fail to start a server. Running true under it first
    // keeps that case apart from a failure of the game.
    Shell probe = shell(std::string(kXvfb) + "true");
    if (probe.status != 0) GTEST_SKIP() << "no X server can be started with xvfb-run: " << probe.output;

    fs::path png = dir / "menu.png";
    Shell run = shell(std::string(kXvfb) + game("--frames 10 --screenshot " + quoted(png.string())));
    ASSERT_EQ(run.status, 0) << run.output;
    RgbaImage shot;
    std::string error;
    ASSERT_TRUE(readImageFile(png, shot, error)) << error << "\n" << run.output;
    // Fatal checks, because pixel() below has 1280 and 719 built in and reads without a bounds
    // test.
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);

    // Where the menu puts things on a 1280x720 screen, from the shipped scene itself.
    testsupport::ShippedGame game(testsupport::ShippedGame::Adverts::Supported);
    Runtime& rt = game.rt;
    ASSERT_TRUE(game.open(0));
    rt.frame(1.0 / 60);
    std::vector<UIDrawItem> items;
    buildDrawList(*rt.scene(), items);
    // Both will point into items, which must not grow or be reordered from here on; the background
    // is later recognised by its address. If several items match, the last is kept.
    const UIDrawItem* title = nullptr;
    const UIDrawItem* background = nullptr;
    for (const UIDrawItem& i : items) {
        if (i.label && i.label->text == "GORVO") title = &i;
        if (i.image && i.object->name() == "Background") background = &i;
    }
    ASSERT_TRUE(title && background);

    auto pixel = [&](int x, int y) { // from the bottom left, as the UI counts
        // Rows are stored from the top with four bytes a pixel, so y is flipped: pixel(10, 0) lies
        // in the last row, at byte (719 * 1280 + 10) * 4 = 3681320. The fourth byte is left out.
        const std::uint8_t* p = &shot.pixels[static_cast<std::size_t>(((719 - y) * 1280 + x) * 4)];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    // The title's red letters.
    int red = 0;
    // The pixel with the most red stands for the solid inside of a letter. An edge pixel mixed
    // with the background could miss the tolerance of 8 below, so the first red pixel found would
    // not do.
    std::array<int, 3> reddest{0, 0, 0};
    const Rect& t = title->rect;
    for (int y = static_cast<int>(t.y); y < static_cast<int>(t.y + t.height); ++y)
        for (int x = static_cast<int>(t.x); x < static_cast<int>(t.x + t.width); ++x) {
            auto p = pixel(x, y);
            if (p[0] > 100 && p[1] < 60 && p[2] < 60) ++red;
            if (p[0] > reddest[0]) reddest = p;
        }
    EXPECT_GT(red, 3000) << "the title's letters";
    const Color& c = title->color;
    EXPECT_NEAR(reddest[0], c.r * 255, 8);
    EXPECT_NEAR(reddest[1], c.g * 255, 8);
    EXPECT_NEAR(reddest[2], c.b * 255, 8);

    // Everywhere nothing else is drawn, the background's colour.
    const Color& bg = background->color;
    int empty = 0, wrong = 0;
    for (int y = 4; y < 720; y += 12)
        for (int x = 4; x < 1280; x += 12) {
            bool covered = false;
            for (const UIDrawItem& i : items) {
                if (&i == background) continue;
                // Items are widened by 6 pixels on all sides so that points close to an edge are
                // not judged: one at x = 100 with width 50 covers 94 to 156.
                Rect r{i.rect.x - 6, i.rect.y - 6, i.rect.width + 12, i.rect.height + 12};
                if (r.contains(Vec2(x, y))) covered = true;
            }
            if (covered) continue;
            ++empty;
            auto p = pixel(x, y);
            if (std::abs(p[0] - bg.r * 255) > 3 || std::abs(p[1] - bg.g * 255) > 3 ||
                std::abs(p[2] - bg.b * 255) > 3) {
                // The first four misses are printed with place and colour and the rest just
                // counted, so a wholly wrong screen does not flood the log.
                if (++wrong < 5)
                    ADD_FAILURE() << "at " << x << "," << y << ": " << p[0] << " " << p[1] << " " << p[2];
            }
        }
    // Without this floor the colour check would pass without having looked at anything if the
    // items covered the whole grid.
    EXPECT_GT(empty, 200);
    EXPECT_EQ(wrong, 0);
}

TEST_F(WindowRun, TheSoundLibrariesKeepQuietUnlessAskedToSpeak) {
    if (shell("command -v xvfb-run").status != 0) GTEST_SKIP() << "xvfb-run is missing (Debian package xvfb)";
    Shell quiet = shell("env -u GORVO_AUDIO_DEBUG -u ALSOFT_LOGLEVEL " + std::string(kXvfb) + game("--frames 3"));
    ASSERT_EQ(quiet.status, 0) << quiet.output;
    // Every line is the game's own, whether or not there is a sound card here.
    std::istringstream lines(quiet.output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) {
            EXPECT_EQ(line.rfind("gorvo: ", 0), 0u) << quiet.output;
        }
    }
    // The loud run needs something for the libraries to complain about, which is the missing
    // device that the quiet run reported.
    if (quiet.output.find("no output device") == std::string::npos) return; // a sound card: nothing to hear
    Shell loud = shell("env GORVO_AUDIO_DEBUG=1 " + std::string(kXvfb) + game("--frames 3"));
    EXPECT_NE(loud.output.find("lib"), std::string::npos) << "the libraries' own lines\n" << loud.output;
}

TEST_F(WindowRun, WithoutADisplayTheGameSaysToRunHeadless) {
    // SDL can reach a screen through X or Wayland, or be told to use a driver that needs neither,
    // so all three variables are removed.
    Shell run = shell("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + game("--frames 1"));
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

TEST_F(WindowRun, AScreenshotNeedsTheWindow) {
    Options o;
    std::string error;
    // Parsing accepts this pair of flags; the conflict is found by runGame, which returns 2 and
    // writes the reason to err.
    ASSERT_TRUE(
        parseOptions({"--headless", "--frames", "1", "--screenshot", (dir / "x.png").string()}, o, error));
    std::ostringstream out, err;
    EXPECT_EQ(runGame(o, out, err), 2);
    EXPECT_NE(err.str().find("--screenshot needs the window"), std::string::npos) << err.str();
    for (const char* bad : {"-1", "fast", "1001"}) {
        Options p;
        EXPECT_FALSE(parseOptions({"--fps-cap", bad}, p, error)) << bad;
        EXPECT_NE(error.find("--fps-cap"), std::string::npos);
    }
}

TEST(WindowAdvertCard, PressesGoToTheCardAndTheSkipButtonSkipsWhenAllowed) {
    AdsService ads(AdsSettings{true, 5, 0, 2});
    ads.initialize("game", true);
    const Vec2 screen(1280, 720);
    const Vec2 skip = AdvertCard::layout(screen).skip.center(), elsewhere(300, 300);
    AdvertCard card;
    using K = PointerEvent::Kind;
    // True means the event is left to the game, false that the card has taken it.
    auto route = [&](K kind, int id, Vec2 at) { return card.route({kind, id, at}, screen, ads); };

    // Held before the advert: the game's to the end.
    EXPECT_TRUE(route(K::Down, 0, elsewhere));
    ads.show("video");
    ASSERT_TRUE(ads.isShowing());
    EXPECT_TRUE(route(K::Move, 0, skip));
    EXPECT_TRUE(route(K::Up, 0, skip));
    EXPECT_TRUE(ads.isShowing()) << "the game's release is not a press of the card";

    // New presses are the card's; skipping waits for skipAfter.
    EXPECT_FALSE(route(K::Down, 1, skip));
    EXPECT_FALSE(route(K::Up, 1, skip));
    EXPECT_TRUE(ads.isShowing()) << "too early to skip";
    // Long enough for skipping to be allowed but not for the advert to end, as the check after the
    // two half presses shows.
    ads.update(2.5);
    EXPECT_FALSE(route(K::Down, 1, skip));
    EXPECT_FALSE(route(K::Up, 1, elsewhere));
    EXPECT_FALSE(route(K::Down, 2, elsewhere));
    EXPECT_FALSE(route(K::Up, 2, skip));
    EXPECT_TRUE(ads.isShowing()) << "a press and release must both be on the button";
    // Time passing and a move between press and release do not spoil the skip, as long as both
    // ends are on the button.
    EXPECT_FALSE(route(K::Down, 3, skip));
    ads.update(0.1);
    EXPECT_FALSE(route(K::Move, 3, skip));
    EXPECT_FALSE(route(K::Up, 3, skip));
    EXPECT_FALSE(ads.isShowing()) << "skipped";

    // The card is gone: presses are the game's again.
    EXPECT_TRUE(route(K::Down, 1, skip));
    EXPECT_TRUE(route(K::Up, 1, skip));
}

TEST(WindowFocus, LosingFocusOpensThePauseMenuWhereThereIsOne) {
    struct Case {
        // Raw JSON pasted into the scene text, so a path carries its own quotes and null has none.
        const char* pauseMenu; // the field's value in the scene
        bool paused;
    };
    for (Case c : {Case{R"("UI/Pause")", true}, Case{"null", false}}) {
        // The runtime gets a bare pointer to the store, so the store is declared first and
        // destroyed last.
        auto store = PrefsStore::inMemory();
        Runtime rt;
        rt.setPrefs(store.get());
        std::string text = std::string(R"({"objects": [
            {"name": "Manager", "tag": "GameManager", "components": [{"type": "GameManager",
                "pauseMenu": )") +
                           c.pauseMenu + R"(, "Controls": "UI/Controls"}]},
            {"name": "UI", "children": [{"name": "Pause", "active": false}, {"name": "Controls"}]}]})";
        // text is captured by value because the loader stays in the runtime, which is destroyed
        // after the local string.
        rt.scenes().add({"Level", [text](Scene& s, std::vector<std::string>& errs) {
                             std::vector<LoadError> le;
                             bool ok = loadSceneText(s, text, "focus.json", le);
                             for (auto& e : le) errs.push_back(e.format());
                             return ok;
                         }});
        ASSERT_TRUE(rt.loadNow(0));
        pauseForLostFocus(rt);
        auto* gm = rt.scene()->findObjectOfType<GameManager>();
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(gm->paused, c.paused) << c.pauseMenu;
        // The Pause object exists in both cases, so with null this shows that it is left closed
        // and not merely absent.
        EXPECT_EQ(rt.scene()->findPath("UI/Pause")->activeSelf(), c.paused);
        EXPECT_EQ(rt.time().timeScale(), c.paused ? 0.0f : 1.0f);
        EXPECT_EQ(rt.scene()->findPath("UI/Controls")->activeSelf(), !c.paused);
    }
    Runtime empty;
    pauseForLostFocus(empty); // no scene: nothing to pause
}

} // namespace
} // namespace gorvo
