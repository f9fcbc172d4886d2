// The playtest bot: every route under tests/routes played headless to its final event on the
// shipped scenes, a bot run that replays from its recording to the same trace, and the steps a
// bot cannot do, which end the run with status 1 and say which step, where and what it saw.
#include "app/app.h"
#include "app/bot.h"
#include "app/options.h"
#include "engine/core/runtime.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "tests/support/files.h"
#include "tests/support/shipped_game.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// Reads a whole file into a string. A file that cannot be opened gives an empty string, not an
// error, so a test that compares two files must also check that they hold something.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct GameRun {
    // Keeps -1 when the options do not parse. No test here expects that value, so a mistyped flag
    // cannot pass for a run that ended with 0, 1 or 2.
    int status = -1;
    std::string out, err;
};

// Runs the game inside the test process, from the same argument list a command line would give,
// with both output streams caught as strings. Arguments that do not parse return early, with the
// parser's message in err.
GameRun runGameWith(const std::vector<std::string>& args) {
    Options o;
    std::string error;
    GameRun r;
    if (!parseOptions(args, o, error)) {
        r.err = error;
        return r;
    }
    std::ostringstream out, err;
    r.status = runGame(o, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

using TempDir = testsupport::ScratchFolder;

// ---------------------------------------------------------------- the shipped routes

std::vector<std::string> routeNames() {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(fs::path(GORVO_SOURCE_DIR) / "tests/routes"))
        if (e.path().extension() == ".route") names.push_back(e.path().stem().string());
    // A directory is listed in no set order; sorting gives the tests the same order on each
    // machine.
    std::sort(names.begin(), names.end());
    return names;
}

// The parameter is a route's file name without its extension, as routeNames gives it.
class Routes : public ::testing::TestWithParam<std::string> {};

// A route that cannot pass yet says why in a line "# pending: REASON"; it stays out of the run.
// The run is recorded, and its recording replayed alone (no flags but the script: the seed, the
// first scene, the store, the settings, the language and the adverts come from the recording)
// gives the same trace byte for byte.
TEST_P(Routes, PlaysToItsFinalEventAndReplaysFromItsRecordingAlone) {
    fs::path file = fs::path(GORVO_SOURCE_DIR) / "tests/routes" / (GetParam() + ".route");
    std::string text = readFile(file);
    if (auto at = text.find("# pending:"); at != std::string::npos)
        GTEST_SKIP() << text.substr(at, text.find('\n', at) - at);
    Route route;
    std::string error;
    ASSERT_TRUE(parseRoute(text, file.string(), route, error)) << error;
    const RouteStep& last = route.steps.back();
    ASSERT_EQ(last.kind, RouteStep::UntilEvent)
        << "a route ends with the event it must reach: " << last.source;

    TempDir dir(GetParam());
    GameRun r = runGameWith({"--headless", "--bot", file.string(), "--data-dir", (dir.path / "data").string(),
                             "--trace", (dir.path / "trace.jsonl").string(), "--record-script",
                             (dir.path / "input.txt").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string trace = readFile(dir.path / "trace.jsonl");
    EXPECT_NE(trace.find("\"event\":\"" + last.path + "\""), std::string::npos);
    EXPECT_NE(trace.find("\"event\":\"quit\""), std::string::npos) << "the bot quits when the route is done";

    GameRun replayed = runGameWith({"--headless", "--script", (dir.path / "input.txt").string(), "--trace",
                                    (dir.path / "replay.jsonl").string()});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_TRUE(readFile(dir.path / "replay.jsonl") == trace) << "the replay's trace differs from the run's";
}

INSTANTIATE_TEST_SUITE_P(Shipped, Routes, ::testing::ValuesIn(routeNames()),
                         [](const auto& c) { return c.param; });

// ---------------------------------------------------------------- recording

TEST(BotRecording, ABotRunAndTheReplayOfItsRecordingGiveTheSameTrace) {
    TempDir dir("record");
    fs::path route = fs::path(GORVO_SOURCE_DIR) / "tests/routes/test_ground.route";
    GameRun played = runGameWith({"--headless", "--bot", route.string(), "--data-dir",
                                  (dir.path / "a").string(), "--trace", (dir.path / "bot.jsonl").string(),
                                  "--record-script", (dir.path / "input.txt").string()});
    ASSERT_EQ(played.status, 0) << played.err;
    GameRun replayed =
        runGameWith({"--headless", "--script", (dir.path / "input.txt").string(), "--data-dir",
                     (dir.path / "b").string(), "--trace", (dir.path / "replay.jsonl").string()});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    std::string bot = readFile(dir.path / "bot.jsonl"), replay = readFile(dir.path / "replay.jsonl");
    EXPECT_GT(bot.size(), 1000u);
    EXPECT_EQ(bot, replay);
    std::string input = readFile(dir.path / "input.txt");
    EXPECT_NE(input.find(" pointer down 11 "), std::string::npos) << "the joystick's finger";
    EXPECT_NE(input.find(" pointer move 12 "), std::string::npos) << "the look panel's finger";
}

// A run of a window: frames of their own lengths, a captured mouse, keys, a pad, the screen
// size, focus lost and back, and an end without quitting. Replaying its recording writes the
// same recording again and the same trace.
TEST(BotRecording, EveryKindOfInputReplaysAsItWasFed) {
    TempDir dir("kinds");
    std::ofstream(dir.path / "window.txt")
        << "0 dt 0.016\n0 screen 1600x720\n"
           "0.2 key down W\n0.2 capture on\n0.25 mouse 12 -3\n"
           "0.3 dt 0.021\n0.4 pad left 0.5 0.5\n0.5 pad south down\n"
           "0.6 pad south up\n0.6 focus lost\n0.7 focus gained\n"
           "0.8 key up W\n0.8 capture off\n"
           "0.9 pointer down 0 300 300\n1.0 pointer up 0 310 300\n1.2 end\n";
    std::string traces[2], records[2];
    for (int i = 0; i < 2; ++i) {
        fs::path script = i == 0 ? dir.path / "window.txt" : dir.path / "rec0.txt";
        GameRun r = runGameWith({"--headless", "--scene", "TestGround", "--script", script.string(),
                                 "--data-dir", (dir.path / ("d" + std::to_string(i))).string(), "--trace",
                                 (dir.path / ("t" + std::to_string(i))).string(), "--record-script",
                                 (dir.path / ("rec" + std::to_string(i) + ".txt")).string(), "--dump-scene"});
        ASSERT_EQ(r.status, 0) << r.err;
        traces[i] = readFile(dir.path / ("t" + std::to_string(i)));
        records[i] = readFile(dir.path / ("rec" + std::to_string(i) + ".txt"));
        EXPECT_EQ(r.out.find("FPSController\tactive\tPlayer\t0,"), std::string::npos)
            << "W walked the player";
    }
    EXPECT_EQ(traces[0], traces[1]);
    // The header names the file it was written to; the rest is the same.
    EXPECT_EQ(records[0].substr(records[0].find('\n')), records[1].substr(records[1].find('\n')));
    for (const char* line : {" dt 0.021", "mouse 12 -3", "pad left 0.5 0.5", "pad south down", "focus lost",
                             "capture on", "screen 1600x720", " end\n"})
        EXPECT_NE(records[0].find(line), std::string::npos) << line << "\n" << records[0];
}

// A run that ends otherwise than by quitting still ends its recording (a replay of it would run
// on for ever): a bot that fails, and a --seconds limit, which counts the run's own clock
// whatever frame time a script sets. A replay into a store holding another game is refused.
TEST(BotRecording, EveryRecordingEndsAndReplaysAsItRan) {
    TempDir dir("ends");
    std::ofstream(dir.path / "fails.route") << "start TestGround\nwait 0.5\ngoto Nowhere timeout 1\n";
    GameRun failed = runGameWith({"--headless", "--bot", (dir.path / "fails.route").string(), "--data-dir",
                                  (dir.path / "a").string(), "--trace", (dir.path / "bot.jsonl").string(),
                                  "--record-script", (dir.path / "failed.txt").string()});
    ASSERT_EQ(failed.status, 1) << failed.err;
    std::string recording = readFile(dir.path / "failed.txt");
    ASSERT_GE(recording.size(), 5u);
    EXPECT_EQ(recording.substr(recording.size() - 5), " end\n") << recording;
    GameRun replayed = runGameWith({"--headless", "--script", (dir.path / "failed.txt").string(), "--trace",
                                    (dir.path / "replay.jsonl").string()});
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_TRUE(readFile(dir.path / "replay.jsonl") == readFile(dir.path / "bot.jsonl"));

    std::ofstream(dir.path / "slow.txt") << "0 dt 0.5\n";
    GameRun slow =
        runGameWith({"--headless", "--scene", "TestGround", "--script", (dir.path / "slow.txt").string(),
                     "--seconds", "3", "--data-dir", (dir.path / "b").string(), "--record-script",
                     (dir.path / "slow-rec.txt").string()});
    ASSERT_EQ(slow.status, 0) << slow.err;
    std::string slowRecording = readFile(dir.path / "slow-rec.txt");
    EXPECT_NE(slowRecording.find("\n3 end\n"), std::string::npos) << "six frames of 0.5 s\n" << slowRecording;

    // The store in "a" holds the TestGround run's keys now; the slow run began with an empty one.
    GameRun refused = runGameWith({"--headless", "--script", (dir.path / "slow-rec.txt").string(),
                                   "--data-dir", (dir.path / "a").string()});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("the recording began with another store"), std::string::npos) << refused.err;
}

// ---------------------------------------------------------------- failing steps

TEST(BotSteps, AStepThatCannotBeDoneEndsTheRunWithWhatTheBotSaw) {
    struct Case {
        const char* what;
        std::string route;
        int status;
        std::vector<std::string> said;
    };
    const std::vector<Case> cases = {
        {"an object that is not there",
         "start TestGround\ngoto Nowhere/Post\n",
         1,
         {"r.route:2: goto Nowhere/Post: there is no such object", "scene TestGround", "the player at"}},
        {"a place past the fence",
         "start TestGround\nwait 0.2\ngoto Fence/West within 0.3 timeout 6\n",
         1,
         {"r.route:3: goto Fence/West within 0.3 timeout 6: the player did not get there in time",
          "m from the target"}},
        {"a scene that never loads",
         "start TestGround\nuntil scene Menu timeout 0.5\n",
         1,
         {"r.route:2: until scene Menu timeout 0.5: the scene Menu did not load", "at 0.5 s"}},
        {"an event that never comes",
         "start TestGround\nuntil event url_opened timeout 0.5\n",
         1,
         {"r.route:2:", "no such event was traced", "last events:"}},
        {"a text that is not shown",
         "start TestGround\nuntil text \"The end\" timeout 0.5\n",
         1,
         {"that text is not on the screen"}},
        {"a button that is hidden",
         "start TestGround\nclick GameManager/Canvas/PauseMenu/Resume timeout 0.5\n",
         1,
         {"the button is not shown where a finger can press it"}},
        {"a wardrobe that is not one",
         "start TestGround\nhide Boxes/LooseBox1 timeout 1\n",
         1,
         {"it has no Doors"}},
        {"a door that is not one",
         "start TestGround\nopen Boxes/LooseBox1 timeout 1\n",
         1,
         {"r.route:2: open Boxes/LooseBox1", "it has no Doors"}},
        {"a catch where the route says never caught",
         "start BonusLevel\nnever caught\nwait 1\ngoto Starter within 0.2\nuntil event player_caught timeout "
         "60\n",
         1,
         {"r.route:5: until event player_caught timeout 60: Gorvo caught the player, and the route says "
          "never caught"}},
        {"caught again after every restart: back to the checkpoint each time, until it is too often",
         "start House2Floor\nwait 0.5\ncheckpoint\ngoto enemy timeout 60\nuntil event quit timeout 1\n",
         1,
         {"r.route:4: goto enemy timeout 60: Gorvo caught the player 13 times, the last time at line 4"}},
        {"a place that is not there to be away from",
         "start TestGround\nuntil enemy farther 3 from way to Nowhere\n",
         1,
         {"there is no such object as Nowhere"}},
        {"an unknown step", "goto\n", 2, {"r.route:1: expected goto PATH"}},
        {"nearer than what",
         "hide Wardrobes/Wardrobe1 while enemy nearer soon\n",
         2,
         {"nearer wants metres above 0"}},
        {"at most how long", "until enemy farther 3 at most ever\n", 2, {"at most wants seconds above 0"}},
        {"farther from nothing",
         "until enemy farther 3 from\n",
         2,
         {"expected until enemy farther M [from PATH"}},
        {"a checkpoint with more", "checkpoint here\n", 2, {"expected checkpoint"}},
        {"never what", "never seen\n", 2, {"r.route:1: expected never caught"}},
        {"a bad timeout", "wait 1 timeout soon\n", 2, {"r.route:1: timeout wants seconds"}},
        {"a quote left open", "until text \"Locked\n", 2, {"a quote is not closed"}},
        {"no steps", "# nothing\nseed 4\n", 2, {"the route has no steps"}},
    };
    for (const Case& c : cases) {
        TempDir dir("fail");
        std::ofstream(dir.path / "r.route") << c.route;
        GameRun r = runGameWith({"--headless", "--bot", (dir.path / "r.route").string(), "--data-dir",
                                 (dir.path / "data").string()});
        EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.err;
        for (const std::string& s : c.said)
            EXPECT_NE(r.err.find(s), std::string::npos) << c.what << ": " << s << "\n" << r.err;
    }
}

// A door takes the E key as it takes the Use button: with something drawn over the button where
// every finger would press it, the bot opens the wardrobe and shuts itself in with E.
TEST(BotSteps, ADoorWhoseUseButtonIsCoveredIsPressedWithE) {
    TempDir dir("covered");
    std::ofstream(dir.path / "r.route")
        << "start House2Floor\nnever caught\nwait 1\nhide Wardrobes/Wardrobe1\n"
           "until event tag_changed object=FPSController tag=Untagged\n";
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions(
        {"--headless", "--bot", (dir.path / "r.route").string(), "--data-dir", (dir.path / "data").string()},
        o, error))
        << error;
    std::ostringstream out, err;
    int status = runGame(o, out, err, [](Runtime& rt) {
        ASSERT_TRUE(installShippedBuildList(rt, [](Scene& s) {
            GameObject* button = s.findPath("GameManager/Canvas/Controls/InteractiveControls/ActionButton");
            if (!button) return;
            // A clear pane over it, as a panel left over the HUD would lie.
            GameObject& pane = s.create("Pane", button->transform().parent());
            const UIRect& r = *button->get<UIRect>();
            UIRect& p = pane.add<UIRect>();
            p.setAnchors(r.anchorMin, r.anchorMax);
            p.setPivot(r.pivot);
            p.setSize(r.size);
            p.setAnchoredPosition(r.anchoredPosition);
            pane.add<Image>().color = Color{0, 0, 0, 0};
        }));
    });
    EXPECT_EQ(status, 0) << err.str();
}

TEST(BotSteps, TheRouteChoosesSeedAndSceneUnlessTheCommandLineDoes) {
    TempDir dir("seed");
    std::ofstream(dir.path / "r.route") << "seed 7\nstart TestGround\nwait 0.1\nuntil event text_shown\n";
    GameRun r = runGameWith({"--headless", "--bot", (dir.path / "r.route").string(), "--data-dir",
                             (dir.path / "data").string(), "--dump-scene"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("scene\t6\tTestGround\n", 0), 0u) << r.out;
    GameRun menu = runGameWith({"--headless", "--bot", (dir.path / "r.route").string(), "--scene", "Menu",
                                "--data-dir", (dir.path / "data").string(), "--dump-scene"});
    ASSERT_EQ(menu.status, 0) << menu.err;
    EXPECT_EQ(menu.out.rfind("scene\t0\tMenu\n", 0), 0u) << menu.out;
}

// The story to its ending panel whatever Gorvo's rounds: every seed draws them anew, and so does
// another frame time (he draws from the run's random numbers after the footsteps' sounds), so
// the route must watch him, hide and play a floor again when caught, not hope. Seeds 1 to 10 at
// frame times of 1/60 and 1/30 s, each a test case of its own so that ctest plays them side by
// side (seed 1 at 1/60 is Routes.PlaysToItsFinalEvent/story); tools/story_sweep.sh plays 1 to 20
// at 1/120 as well.
struct StoryRun {
    int seed;
    std::string dt, name;
};

void PrintTo(const StoryRun& r, std::ostream* os) {
    *os << "seed " << r.seed << " at " << r.dt << " s";
}

class StoryAtSeed : public ::testing::TestWithParam<StoryRun> {};

TEST_P(StoryAtSeed, ReachesTheEnding) {
    const StoryRun& run = GetParam();
    TempDir dir(run.name);
    fs::path file = fs::path(GORVO_SOURCE_DIR) / "tests/routes/story.route";
    GameRun r = runGameWith({"--headless", "--bot", file.string(), "--seed", std::to_string(run.seed),
                             "--fixed-dt", run.dt, "--data-dir", (dir.path / "data").string(), "--trace",
                             (dir.path / "trace.jsonl").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readFile(dir.path / "trace.jsonl").find("\"object\":\"EndingCanvas/EndingPanel/Text\""),
              std::string::npos);
}

std::vector<StoryRun> storyRuns() {
    std::vector<StoryRun> runs;
    for (const char* frame : {"Sixtieth", "Thirtieth"})
        for (int seed = 1; seed <= 10; ++seed) {
            bool sixtieth = frame[0] == 'S';
            if (sixtieth && seed == 1) continue; // the shipped route's own run
            runs.push_back({seed, sixtieth ? "0.016666666666666666" : "0.033333333333333333",
                            std::string(frame) + "Seed" + std::to_string(seed)});
        }
    return runs;
}

INSTANTIATE_TEST_SUITE_P(Story, StoryAtSeed, ::testing::ValuesIn(storyRuns()),
                         [](const auto& c) { return c.param.name; });

} // namespace
} // namespace gorvo
