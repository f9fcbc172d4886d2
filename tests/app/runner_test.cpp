// The headless runner: flags, scripts, traces and dumps, on a scene built in code.
#include "app/app.h"
#include "app/options.h"
#include "app/script.h"
#include "engine/core/runtime.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "tests/support/files.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// Writes what it sees into the store, so that the trace shows every input and random number.
struct Recorder : Behaviour {
    // Lives in the component, not in the store, so a newly created Recorder counts from zero
    // whatever the data folder already holds.
    int presses = 0;
    void onFrame() override {
        // The count relies on keyDown reporting the press and not the hold: the persistence test
        // presses E at 0.1 and 0.3, never releases it the second time, and still expects 2 at the
        // end of the second.
        if (input().keyDown(Key::E)) {
            prefs().setInt("presses", ++presses);
            // This draw carries the seed into the trace, so runs that differ only in --seed write
            // different values here.
            prefs().setFloat("luck", random().floatInclusive(0, 1));
            prefs().save();
        }
        // Runs on every frame a pointer is held, not just on the press. A drag from x 100 to x 150
        // therefore leaves 150 in the store. The cast drops any fraction, and with several
        // pointers down the last one in the list wins.
        for (auto* p : input().pressedPointers()) prefs().setInt("x", static_cast<int>(p->position.x));
        // Comes after the writes above, so a frame in which L goes down also wipes what that same
        // frame stored.
        if (input().keyDown(Key::L)) prefs().deleteAll();
    }
    // Not called from onFrame: a script line such as "call Rec Recorder.Bump" reaches it by name,
    // through the registration below.
    void Bump() { prefs().setInt("bumped", 1); }
};

// Ties the type to the name "Recorder", which createComponent and the script's call lines look up.
GORVO_REGISTER(Recorder) {
    // A method must be listed here before a script can call it. Recorder.Fly is not, and the
    // bad-script test expects that call to end with status 2.
    c.op("Bump", &Recorder::Bump);
}

// A chase on a plain floor with the shipped templates: Gorvo sees the player straight ahead, runs
// at him and catches him; the level starts again and he patrols.
const char* kChaseScene = R"({"objects": [
  {"template": "Playable", "components": [{"type": "SaveWorldCondition"}], "children": [
     {"name": "LevelMusic", "components": [
        {"type": "AudioSource", "clip": "sounds/music_level_loop.wav", "loop": true, "volume": 0.6},
        {"type": "VolumeControler", "Volume": 0.6, "MusicOn": true}]},
     {"name": "ChaseMusic", "active": false, "components": [
        {"type": "AudioSource", "clip": "sounds/music_chase_loop.wav", "loop": true},
        {"type": "VolumeControler", "Volume": 0.7}]}]},
  {"name": "Ground", "tag": "WoodFloor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [30, 1, 30]}]},
  {"name": "Waypoints", "children": [
     {"name": "W0", "tag": "Waypoint", "active": false, "position": [-6, 0, -6],
      "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [1.6, 2, 1.6]}]},
     {"name": "W1", "tag": "Waypoint", "active": false, "position": [6, 0, -6],
      "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [1.6, 2, 1.6]}]},
     {"name": "W2", "tag": "Waypoint", "active": false, "position": [-6, 0, 6],
      "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [1.6, 2, 1.6]}]}]},
  {"template": "Gorvo", "position": [0, 0, -8],
   "set": {"AICharacterControl": {"Waypoints": ["Waypoints/W0", "Waypoints/W1", "Waypoints/W2"],
           "LevelMusic": "GameManager/LevelMusic", "ChaseMusic": "GameManager/ChaseMusic"}}},
  {"template": "Player", "position": [0, 0, 4], "rotation": [0, 180, 0],
   "set": {"ForCamRotate": {"SliderSens": "GameManager/Canvas/PauseMenu/SensSlider"}, "LosePlayer": {"Manager": "GameManager"}}}]})";

struct RunnerFixture : ::testing::Test {
    // Must stay above dir: members are initialised in the order they are declared, and dir copies
    // the path from this one.
    testsupport::ScratchFolder scratch{"runner"};
    fs::path dir = scratch.path;

    // Replaces a file of the same name, which lets the bad-script cases reuse s.txt. The stream is
    // a temporary that closes at the end of its statement, so the text is on disk before the path
    // is returned.
    fs::path write(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return dir / name;
    }
    // A file that cannot be opened reads as an empty string. Two absent traces would thus compare
    // equal, which is why the tests also look for particular events in the text.
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs the game inside the test process and returns its exit status. Flags that do not parse
    // give 2 without starting the game; then err gets the parser's message and out keeps what the
    // caller had in it.
    int run(std::vector<std::string> args, std::string* out = nullptr, std::string* err = nullptr) {
        Options o;
        std::string error;
        if (!parseOptions(args, o, error)) {
            if (err) *err = error;
            return 2;
        }
        std::ostringstream os, es;
        // The order of these two calls is the build order: Code becomes scene 0, the one loaded
        // when no --scene is given, and Chase becomes scene 1. That is also why --scene 7 is out
        // of range.
        int rc = runGame(o, os, es, [](Runtime& rt) {
            rt.scenes().add({"Code", [](Scene& s, std::vector<std::string>&) {
                                 s.create("Rec").attach(createComponent("Recorder"));
                                 return true;
                             }});
            rt.scenes().add({"Chase", sceneFromText(kChaseScene, "chase.json")});
        });
        // Both streams are handed over whatever the status, so a failing run's message can still
        // be checked.
        if (out) *out = os.str();
        if (err) *err = es.str();
        return rc;
    }
};

TEST_F(RunnerFixture, SameSeedAndScriptGiveTheSameTraceByteForByte) {
    fs::path script =
        write("s.txt", "# presses and a drag\n"
                       "0.10 key down E\n0.15 key up E\n"
                       "0.20 pointer down 3 100 200\n0.25 pointer move 3 150 200\n0.30 pointer up 3\n"
                       "0.40 key down E\n0.45 key up E\n"
                       "0.50 call Rec Recorder.Bump\n"
                       "0.60 key down L\n"
                       "0.70 quit\n");
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        // Each run starts from an empty store, so nothing saved by the first can show up in the
        // second. The traces sit beside the data folder, not in it, and survive this.
        fs::remove_all(dir / "data");
        fs::path trace = dir / ("t" + std::to_string(i) + ".jsonl");
        ASSERT_EQ(run({"--headless", "--seed", "5", "--data-dir", (dir / "data").string(), "--script",
                       script.string(), "--trace", trace.string()}),
                  0);
        traces[i] = read(trace);
    }
    EXPECT_EQ(traces[0], traces[1]);
    EXPECT_NE(traces[0].find(R"("event":"scene_loaded","index":0,"name":"Code")"), std::string::npos);
    // The second press of E, at 0.40, writes 2; the release at 0.15 is what makes it a new press.
    EXPECT_NE(traces[0].find(R"("event":"pref_set","key":"presses","type":"int","value":2)"),
              std::string::npos);
    // The pointer went down at x 100, so 150 appears only if the move at 0.25 reached the
    // component while the pointer was held.
    EXPECT_NE(traces[0].find(R"("event":"pref_set","key":"x","type":"int","value":150)"), std::string::npos)
        << traces[0];
    EXPECT_NE(traces[0].find(R"("event":"pref_set","key":"bumped")"), std::string::npos);
    EXPECT_NE(traces[0].find(R"("t":0.6,"event":"pref_delete_all")"), std::string::npos);
    EXPECT_NE(traces[0].find(R"("t":0.7,"event":"quit")"), std::string::npos);

    // Another seed draws other numbers.
    fs::remove_all(dir / "data");
    ASSERT_EQ(run({"--headless", "--seed", "6", "--data-dir", (dir / "data").string(), "--script",
                   script.string(), "--trace", (dir / "t2.jsonl").string()}),
              0);
    EXPECT_NE(read(dir / "t2.jsonl"), traces[0]);
}

TEST_F(RunnerFixture, SameSeedAndScriptGiveTheSameTraceWithAChase) {
    // The player backs off with the joystick, then stands: Gorvo patrols, sees him, runs, catches
    // him; the level restarts and the patrol begins again.
    fs::path script = write("chase.txt", "0.20 pointer down 0 300 300\n0.30 pointer move 0 300 200\n"
                                         "1.20 pointer up 0\n"
                                         "14.0 quit\n");
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        fs::remove_all(dir / "data");
        fs::path trace = dir / ("chase" + std::to_string(i) + ".jsonl");
        ASSERT_EQ(run({"--headless", "--seed", "9", "--scene", "Chase", "--data-dir", (dir / "data").string(),
                       "--script", script.string(), "--trace", trace.string()}),
                  0);
        traces[i] = read(trace);
    }
    EXPECT_EQ(traces[0], traces[1]);
    // Equal traces prove little if the chase never happened, so each stage must have left its
    // mark: patrol, alarm, capture, both sounds and the animation trigger.
    for (const char* seen : {R"("event":"enemy_patrol")", R"("event":"enemy_alarm")", R"("event":"player_caught")",
                             R"("clip":"sounds/alarm_loop.wav")", R"("clip":"sounds/music_chase_loop.wav")",
                             R"("trigger":"PlayerCatched")"})
        EXPECT_NE(traces[0].find(seen), std::string::npos) << seen << "\n" << traces[0];
    // Counts occurrences by searching again from one character past the last match; starting at
    // the match itself would find it forever.
    std::size_t loads = 0;
    for (std::size_t at = traces[0].find("scene_loaded"); at != std::string::npos;
         at = traces[0].find("scene_loaded", at + 1))
        ++loads;
    EXPECT_EQ(loads, 2u) << "the start and the restart after the catch";
}

TEST_F(RunnerFixture, PrefsDumpAndPersistenceAcrossRuns) {
    fs::path script = write("s.txt", "0.1 key down E\n0.2 key up E\n0.3 key down E\n");
    std::string data = (dir / "data").string();
    std::string out;
    ASSERT_EQ(
        run({"--headless", "--data-dir", data, "--script", script.string(), "--seconds", "1", "--dump-prefs"},
            &out),
        0);
    // Says that the output begins with "luck". If the word were missing, find gives npos, substr
    // returns the whole output, and any text at all fails the comparison.
    EXPECT_EQ(out.substr(0, out.find("luck")), "");
    EXPECT_NE(out.find("presses\tint\t2\n"), std::string::npos) << out;
    // Given alone, the dump prints the store without running the game.
    std::string again;
    // No script and no length of run are given here, so the values can only come from what the
    // first run left on disk.
    ASSERT_EQ(run({"--data-dir", data, "--dump-prefs"}, &again), 0);
    EXPECT_EQ(again, out);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for a prefix.
    EXPECT_EQ(again.rfind("luck\tfloat\t", 0), 0u) << "sorted by key";
}

TEST_F(RunnerFixture, BadFlagsAndScriptLinesExitWithStatusTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string script; // written to s.txt and passed with --script when not empty
        // A fragment of the error message that names the culprit: the flag, the script's file and
        // line, or the word not understood.
        std::string expect;
    };
    const std::vector<Case> cases = {
        {{"--frobnicate"}, "", "--frobnicate"},
        {{"--frames", "-3"}, "", "--frames"},
        {{"--fixed-dt", "0"}, "", "--fixed-dt"},
        {{"--screen", "12x"}, "", "--screen"},
        {{"--scene", "Nowhere"}, "", "Nowhere"},
        {{"--scene", "7"}, "", "--scene 7"},
        {{}, "0.1 key down Hyper\n", "s.txt:1:"},
        {{}, "# fine\n0.1 jump\n", "s.txt:2:"},
        {{}, "0.5 quit\n0.1 quit\n", "backwards"},
        {{}, "0.1 pointer down x 1 2\n", "pointer id"},
        {{}, "0.1 call Rec Nobody.Bump\n", "Nobody"},
        {{}, "0.1 call Rec Recorder.Fly\n", "Fly"},
        {{}, "0.1 call Nowhere Recorder.Bump\n", "Nowhere"},
        {{}, "0.1 click Rec\n", "not a user-interface element"},
        {{}, "0.5 run seed 3\n", "they belong at time 0"},
        {{}, "0 run weather rain\n", "unknown run line"},
        {{}, "0 run ads on 5\n", "run ads takes 4 values"},
        {{}, "0 run seed -4\n", "run seed: expected a whole number"},
        {{}, "0 run setting loudness 3\n", "no setting \"loudness\""},
        {{}, "0 run pref a int 1\n", "after the run store line"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The shared flags go in front, so a case's own flags come after them, as in "--frames 30
        // ... --frames -3". The 30 frames also bound the run should a bad case be accepted.
        args.insert(args.begin(), {"--headless", "--data-dir", (dir / "data").string(), "--frames", "30"});
        if (!c.script.empty()) args.insert(args.end(), {"--script", write("s.txt", c.script).string()});
        std::string err;
        // The status is 2 whether the parser refused the flags or runGame refused the scene or
        // script, so one check serves both kinds of case.
        EXPECT_EQ(run(args, nullptr, &err), 2) << c.expect;
        EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    }
}

TEST_F(RunnerFixture, SecondsCountSimulatedTimeEvenWhilePaused) {
    std::string out;
    // Half a second in steps of 0.1 is five frames, so the run is short and its length does not
    // depend on the default step.
    ASSERT_EQ(run({"--headless", "--data-dir", (dir / "data").string(), "--seconds", "0.5", "--fixed-dt",
                   "0.1", "--dump-scene"},
                  &out),
              0);
    EXPECT_EQ(out.rfind("scene\t0\tCode\ntimescale\t1\nRec\tactive\tUntagged\t0,0,0\t0,0,0\n", 0), 0u) << out;
}

// Calls runGame directly because it needs a scene of its own, where run() always installs the two
// shared ones.
TEST_F(RunnerFixture, TheSceneDumpGivesWorldPositionsAndRotations) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({"--headless", "--data-dir", (dir / "data").string(), "--frames", "1", "--dump-scene"},
                             o, error));
    std::ostringstream out, err;
    ASSERT_EQ(runGame(o, out, err,
                      [](Runtime& rt) {
                          rt.scenes().add({"Code", [](Scene& s, std::vector<std::string>&) {
                                               GameObject& spawn = s.create("Spawn");
                                               spawn.transform().setLocalPosition({2, 0, 0});
                                               spawn.transform().setLocalEulerAngles({0, 90, 0});
                                               // Created as a child of Spawn, so the values set on
                                               // it below are local and the dump has to combine
                                               // them with the parent's.
                                               GameObject& hand = s.create("Hand", &spawn);
                                               hand.transform().setLocalPosition({0, 0, 1});
                                               hand.transform().setLocalEulerAngles({-30, 45, 0});
                                               GameObject& tilt = s.create("Tilt");
                                               tilt.transform().setLocalEulerAngles({10, -90, 5});
                                               return true;
                                           }});
                      }),
              0)
        << err.str();
    // World values: the hand is a metre ahead of a spawn point that faces +x, turned 45 degrees
    // further; angles are written as scene files write them, 0 to 360.
    struct Row {
        const char* path;
        Vec3 position;
        // Kept as text because it is compared exactly. Turning is applied outside pitch, so the
        // hand's 90 and 45 add up to 135, while its pitch of -30 is written as 330.
        const char* rotation;
    };
    const Row expected[] = {{"Spawn", {2, 0, 0}, "0,90,0"}, {"Spawn/Hand", {3, 0, 0}, "330,135,0"},
                            {"Tilt", {0, 0, 0}, "10,270,5"}};
    auto rows = testsupport::dumpRows(out.str());
    for (const Row& r : expected) {
        // A row holds path, active state, tag, position and rotation. The size is asserted first
        // because fields 3 and 4 are indexed below.
        ASSERT_EQ(rows[r.path].size(), 5u) << r.path << "\n" << out.str();
        Vec3 p;
        ASSERT_EQ(std::sscanf(rows[r.path][3].c_str(), "%f,%f,%f", &p.x, &p.y, &p.z), 3);
        // Positions pass through rotation arithmetic and may be off by a rounding error, hence the
        // tolerance; the rotations must match to the character.
        EXPECT_NEAR(glm::distance(p, r.position), 0, 1e-5) << r.path;
        EXPECT_EQ(rows[r.path][4], r.rotation) << r.path;
    }
}

} // namespace
} // namespace gorvo
