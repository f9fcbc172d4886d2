// The settings panel in the shipped menu and pause menu, driven as a player drives it (clicks in
// an input script, headless), and the first-run brightness screen.
#include "app/app.h"
#include "app/options.h"
#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "game/comfort/comfort_settings.h"
#include "game/flow/game_manager.h"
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

// Each test works in a scratch folder of its own, but the runs within one test share it. What one
// run leaves in settings.json is what the next run starts from, and the tests about kept settings
// depend on that.
struct ComfortPanelRun : ::testing::Test {
    testsupport::ScratchFolder scratch{"comfort"};
    fs::path dir = scratch.path;
    fs::path settings = dir / "settings.json";

    // The shipped game, headless, with this script; the trace is kept in dir/trace.jsonl.
    int run(const std::string& script, const std::vector<std::string>& more = {}) {
        // The stream is a temporary, so the script is flushed and closed at the end of this
        // statement, before the game opens it.
        std::ofstream(dir / "script.txt") << script;
        std::vector<std::string> args = {"--headless",
                                         "--data-dir",
                                         (dir / "data").string(),
                                         "--settings",
                                         settings.string(),
                                         "--script",
                                         (dir / "script.txt").string(),
                                         "--trace",
                                         (dir / "trace.jsonl").string()};
        args.insert(args.end(), more.begin(), more.end());
        Options o;
        std::string error;
        // EXPECT, since gtest's ASSERT macros return without a value and do not compile in a
        // function that returns int.
        EXPECT_TRUE(parseOptions(args, o, error)) << error;
        std::ostringstream out, err;
        int rc = runGame(o, out, err);
        // Both texts are replaced by every run, so a test reads them before it runs again. A
        // message such as `<< errors` is built only after the check has failed, so it shows the
        // run just made.
        errors = err.str();
        output = out.str();
        return rc;
    }
    std::string errors, output;
    // What the game left on disk, read afresh through the game's own loader. A file that loads
    // with any message fails the test.
    DeviceSettings saved() {
        std::vector<std::string> messages;
        DeviceSettingsFile f = DeviceSettingsFile::load(settings, messages);
        // gtest evaluates the streamed part only on failure, so messages[0] is not touched while
        // the list is empty.
        EXPECT_TRUE(messages.empty()) << messages[0];
        return f.values;
    }
    // The whole trace as one string for substring searches. If the file cannot be opened the
    // string is empty, and a search that expects a match then fails.
    std::string trace() {
        std::ifstream in(dir / "trace.jsonl");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(ComfortPanelRun, TheMenusPanelChangesTheSettingsAndANewGameLeavesThemAlone) {
    // Captions, HeadBob and FrameRate are clicked once and Shadows twice, so the expected values
    // below are one or two steps on from the defaults.
    ASSERT_EQ(run(R"(0.2 click Canvas/Menu/SettingsButton
0.4 click Canvas/SettingsPanel/ComfortButton
0.6 click Canvas/Comfort/Panel/Rows/Captions/Button
0.7 click Canvas/Comfort/Panel/Rows/HeadBob/Button
0.8 click Canvas/Comfort/Panel/Rows/Shadows/Button
0.9 click Canvas/Comfort/Panel/Rows/Shadows/Button
1.0 click Canvas/Comfort/Panel/Rows/FrameRate/Button
1.2 click Canvas/Comfort/Panel/Back
1.4 quit
)"),
              0)
        << errors;
    DeviceSettings s = saved();
    EXPECT_TRUE(s.captions);
    EXPECT_FALSE(s.headBob);
    EXPECT_EQ(s.shadows, ShadowSetting::Off) << "low, high, and round to off";
    EXPECT_EQ(s.fpsCap, 0) << "60, then uncapped";
    EXPECT_NE(trace().find(R"("event":"setting_changed","name":"captions","value":true)"), std::string::npos);
    EXPECT_NE(trace().find(R"("text":"On")"), std::string::npos) << "the row shows its new value";

    // A new game clears every preference key; the device's settings stay, and the next run
    // starts with them.
    ASSERT_EQ(run("0.2 call GameManager GameManager.newGameYes\n0.5 quit\n"), 0) << errors;
    // Shows that the preferences really were cleared in this run; without it the two settings
    // checked next could have survived simply because nothing was reset.
    EXPECT_NE(trace().find("pref_delete_all"), std::string::npos);
    s = saved();
    EXPECT_TRUE(s.captions);
    EXPECT_FALSE(s.headBob);
    ASSERT_EQ(run(R"(0.2 click Canvas/Menu/SettingsButton
0.4 click Canvas/SettingsPanel/ComfortButton
0.6 quit
)"),
              0);
    // This run opens the panel without clicking any row, so the "Off" can only come from the
    // settings file of the first run.
    EXPECT_NE(trace().find(R"("object":"Canvas/Comfort/Panel/Rows/HeadBob/Button/Text","text":"Off")"),
              std::string::npos)
        << trace();
}

// The album's button sits on a canvas above the HUD's: it hides with the HUD's controls, so that
// a tap where it stands, over the pause menu or the panel, does not open the album.
TEST_F(ComfortPanelRun, TheAlbumCannotBeOpenedThroughThePauseMenuOrThePanel) {
    // Carries no time of its own: each use is appended to a time in the script, "0.3 " over the
    // pause menu and "0.6 " over the settings panel, and its line break ends that script line.
    const char* tapAlbum = "pointer down 0 85 672\n"; // the button's place, top left at 1280x720
    ASSERT_EQ(run(std::string("0.2 call GameManager GameManager.Pause\n0.3 ") + tapAlbum +
                      "0.35 pointer up 0\n" + "0.5 click GameManager/Canvas/PauseMenu/ComfortButton\n0.6 " +
                      tapAlbum + "0.65 pointer up 0\n0.8 quit\n",
                  {"--scene", "House1Floor", "--dump-scene"}),
              0)
        << errors;
    EXPECT_NE(output.find("Album/Canvas/AlbumButton\tinactive"), std::string::npos) << output;
    EXPECT_NE(output.find("Album/Canvas/AlbumPanel\tinactive"), std::string::npos) << output;
    // The tab is part of the search because "inactive" also ends in "active". An open panel proves
    // as well that the click at 0.5 s still reached the pause menu after the first tap.
    EXPECT_NE(output.find("GameManager/Canvas/Comfort/Panel\tactive"), std::string::npos) << output;

    // Back in the game it shows again.
    ASSERT_EQ(run("0.2 call GameManager GameManager.Pause\n0.4 click "
                  "GameManager/Canvas/PauseMenu/Resume\n0.6 quit\n",
                  {"--scene", "House1Floor", "--dump-scene"}),
              0)
        << errors;
    EXPECT_NE(output.find("Album/Canvas/AlbumButton\tactive"), std::string::npos) << output;
}

TEST_F(ComfortPanelRun, ThePauseMenuHoldsThePanelToo) {
    // Here the panel hangs under GameManager/Canvas, while in the menu it hangs under Canvas, so
    // the same rows are reached by other paths.
    ASSERT_EQ(run(R"(0.2 call GameManager GameManager.Pause
0.4 click GameManager/Canvas/PauseMenu/ComfortButton
0.6 click GameManager/Canvas/Comfort/Panel/Rows/InvertLook/Button
0.8 click GameManager/Canvas/Comfort/Panel/Back
1.0 quit
)",
                  {"--scene", "TestGround"}),
              0)
        << errors;
    EXPECT_TRUE(saved().invertLook);
}

// The shipped pause menu's own buttons: Escape opens it, a language shows at once, and Quit ends
// the run as the window's close does.
TEST_F(ComfortPanelRun, ThePauseMenuSpeaksTheChosenLanguageAtOnceAndQuits) {
    // The key at 5 s is a sentinel. Quit is clicked at 0.6 s, so it must never be played, and the
    // limit of 8 s lies beyond it so that a run which failed to quit would reach it and leave a
    // trace event.
    ASSERT_EQ(run(R"(0.2 key down Escape
0.25 key up Escape
0.4 click GameManager/Canvas/PauseMenu/Language/RussianButton
0.6 click GameManager/Canvas/PauseMenu/Quit
5 key down Escape
)",
                  {"--scene", "House1Floor", "--seconds", "8"}),
              0)
        << errors;
    std::string t = trace();
    EXPECT_NE(t.find(R"("object":"GameManager/Canvas/PauseMenu/Title","text":"Пауза")"), std::string::npos)
        << t;
    EXPECT_NE(t.find(R"("event":"quit")"), std::string::npos) << t;
    // Without a closing brace the search also matches later fractions of that second, such as
    // 5.02.
    EXPECT_EQ(t.find(R"("t":5)"), std::string::npos) << "the run ended at the Quit button";
}

TEST_F(ComfortPanelRun, ABrokenSettingsFileIsReportedAndTheGameRunsOnDefaults) {
    // Wrong in two ways: a string where a number belongs, and no closing brace. The run must still
    // end with 0, and the message must name the file.
    std::ofstream(settings) << R"({"brightness": "max", "captions": true)";
    ASSERT_EQ(run("0.1 quit\n"), 0);
    EXPECT_NE(errors.find(settings.string()), std::string::npos) << errors;
    EXPECT_NE(errors.find("every setting keeps its default"), std::string::npos) << errors;
}

// The volume rows of the pause menu's panel: the sound device follows the sliders at once, and
// from a scene's first frame, over the music's own fading volume.
TEST(VolumeRows, TheSoundFollowsTheSlidersAtOnce) {
    auto store = PrefsStore::inMemory();
    // The process id keeps test processes that run at the same time from sharing one file.
    fs::path file = fs::temp_directory_path() / ("gorvo-volumes-" + std::to_string(::getpid()) + ".json");
    DeviceSettingsFile settings(file);
    settings.set("musicVolume", 0.5f);
    // Stands in for a sound device and lets the test read back the mix it was handed.
    NullAudioDevice device;
    {
        // The store, the settings and the device are declared outside this block because the
        // runtime holds pointers to them; it is destroyed at the closing brace, before they are
        // and before the file is read back.
        Runtime rt;
        rt.setPrefs(store.get());
        rt.provide<DeviceSettingsFile>(&settings);
        rt.provide<AudioDevice>(&device);
        ASSERT_TRUE(installShippedBuildList(rt));
        ASSERT_TRUE(rt.loadNow(rt.scenes().indexOf("House1Floor")));
        rt.frame(1.0 / 60);
        // Master, music and effects in that order; only music was changed, to 0.5, before the
        // scene was loaded.
        EXPECT_EQ(device.mix(), (AudioMix{1, 0.5f, 1})) << "the file's volumes from the first frame";
        GameObject* musicObject = rt.scene()->findPath("GameManager/Music/LevelMusic");
        ASSERT_TRUE(musicObject);
        AudioSource* music = musicObject->get<AudioSource>();
        ASSERT_TRUE(music);
        EXPECT_EQ(music->channel, AudioChannel::Music);

        rt.scene()->findPath("GameManager")->get<GameManager>()->Pause();
        rt.scene()->findPath("GameManager/Canvas/Comfort")->get<ComfortPanel>()->Open();
        rt.frame(1.0 / 60);
        struct Row {
            const char* name;
            float value;
            // A pointer to member lets one loop check a different field of the mix for each
            // slider.
            float AudioMix::*member;
        };
        // Three different values, so a slider wired to the wrong volume shows up.
        for (Row r :
             {Row{"MasterVolume", 0.8f, &AudioMix::master}, Row{"MusicVolume", 0.25f, &AudioMix::music},
              Row{"EffectsVolume", 0, &AudioMix::effects}}) {
            std::string row = std::string("GameManager/Canvas/Comfort/Panel/Rows/") + r.name;
            rt.scene()->findPath(row + "/Slider")->get<Slider>()->setValue(r.value);
            rt.frame(1.0 / 60);
            EXPECT_FLOAT_EQ(device.mix().*r.member, r.value) << r.name;
            // The cast cuts off decimals, so 0.5 is added first to round: 0.8 gives 80.5 and
            // "80%", 0.25 gives 25.5 and "25%", 0 gives 0.5 and "0%".
            EXPECT_EQ(rt.scene()->findPath(row + "/Value")->get<Label>()->text,
                      std::to_string(static_cast<int>(r.value * 100 + 0.5f)) + "%")
                << r.name;
        }
        rt.scene()->findPath("GameManager/Canvas/Comfort")->get<ComfortPanel>()->Close();
    }
    std::vector<std::string> messages;
    // Loaded into a new object from the file, so values held only in `settings` would not pass.
    DeviceSettings kept = DeviceSettingsFile::load(file, messages).values;
    EXPECT_FLOAT_EQ(kept.masterVolume, 0.8f);
    EXPECT_FLOAT_EQ(kept.musicVolume, 0.25f);
    EXPECT_FLOAT_EQ(kept.effectsVolume, 0);
    fs::remove(file);
}

// The first-run brightness screen, in code: asked only in a player's own run in the window.
TEST(BrightnessCheckScreen, ShowsUntilDoneAndShadesItsSymbolAsThePictureWould) {
    fs::path file = fs::temp_directory_path() / ("gorvo-brightness-" + std::to_string(::getpid()) + ".json");
    DeviceSettingsFile settings(file); // outlives the game, which reads it
    testsupport::ShippedGame game;
    Runtime& rt = game.rt;
    rt.provide<DeviceSettingsFile>(&settings);
    // Looked up at every use, since each game.open loads the scene again and a pointer from before
    // would belong to the old one.
    auto screen = [&] { return rt.scene()->findPath("Canvas/BrightnessCheck/Panel"); };
    // The order matters: the round with true comes last and leaves the screen open for the steps
    // below.
    for (bool ask : {false, true}) {
        settings.askBrightness = ask;
        ASSERT_TRUE(game.open(0));
        rt.frame(1.0 / 60);
        ASSERT_NE(screen(), nullptr);
        EXPECT_EQ(screen()->activeSelf(), ask);
    }
    Label* symbol = rt.scene()->findPath("Canvas/BrightnessCheck/Panel/Symbol")->get<Label>();
    EXPECT_NEAR(symbol->color.r, 0.035f, 1e-4f);
    settings.set("brightness", 2);
    rt.frame(1.0 / 60);
    // The shade is raised to 1 / brightness: at 2 that is the square root, so 0.035 becomes about
    // 0.187, while the default left it unchanged above.
    EXPECT_NEAR(symbol->color.r, std::sqrt(0.035f), 1e-4f);
    rt.scene()->findPath("Canvas/BrightnessCheck")->get<BrightnessCheck>()->Done();
    EXPECT_FALSE(screen()->activeSelf());
    EXPECT_TRUE(settings.values.brightnessChosen);
    // askBrightness is still true from the loop, so only the stored choice can keep the screen
    // closed this time.
    ASSERT_TRUE(game.open(0));
    rt.frame(1.0 / 60);
    EXPECT_FALSE(screen()->activeSelf()) << "chosen once, never asked again";
    std::vector<std::string> messages;
    EXPECT_TRUE(DeviceSettingsFile::load(file, messages).values.brightnessChosen) << "kept in the file";
    fs::remove(file);
}

} // namespace
} // namespace gorvo
