// The music fades and the random one-shot.
#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/scene/loader.h"
#include "game/locale_audio/sound_randomiser.h"
#include "game/locale_audio/volume_controler.h"
#include "tests/support/case_name.h"
#include "tests/support/drive.h"

#include <gtest/gtest.h>
#include <set>

namespace gorvo {
namespace {

// Drives an AudioSource through scenes built from JSON text and checks what VolumeControler and
// SoundRandomiser do to it. Tests pass object text to load(), run game time with seconds(), then
// read the source's volume, clip and playing state. The scenes of one test share its Runtime, so a
// Scene reference is fetched anew after each load.
struct MusicFade : ::testing::Test, testsupport::Driving {
    Runtime rt{3};
    // Bases are built before members, so rt does not exist yet here: Driving may keep the
    // reference but must not use it while constructing.
    MusicFade() : Driving(rt) {}
    Scene& load(const std::string& objects) {
        // The text goes inside the array brackets, so it may hold several objects parted by
        // commas. Each call appends another scene named "Audio", which is why the load below goes
        // by the last index and not by name.
        rt.scenes().add({"Audio", sceneFromText(R"({"objects": [)" + objects + "]}", "audio.json")});
        std::vector<std::string> errors;
        // ASSERT_TRUE would not compile here, since it returns nothing from a function that must
        // return a Scene.
        EXPECT_TRUE(rt.loadNow(rt.scenes().count() - 1, &errors)) << (errors.empty() ? "" : errors[0]);
        return *rt.scene();
    }
};

// One fade: start is the source's own volume, target the controller's Volume, after the seconds to
// run.
struct FadeCase {
    const char* what;
    float start, target;
    bool off, on;
    double after;
    float expect;
};

class VolumeFade : public MusicFade, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(VolumeFade, FadesATenthOfFullVolumeASecond) {
    const FadeCase& c = GetParam();
    Scene& s = load(R"({"name": "Music", "components": [
        {"type": "AudioSource", "clip": "sounds/music_level_loop.wav", "loop": true, "volume": )" +
                    std::to_string(c.start) + R"(},
        {"type": "VolumeControler", "Volume": )" +
                    std::to_string(c.target) + R"(, "MusicOff": )" + (c.off ? "true" : "false") +
                    R"(, "MusicOn": )" + (c.on ? "true" : "false") + "}]}");
    seconds(c.after);
    AudioSource& src = *s.findPath("Music")->get<AudioSource>();
    // At 60 frames a second one frame fades about 0.0017, so the tolerance forgives a single frame
    // of rounding but not two.
    EXPECT_NEAR(src.volume(), c.expect, 0.0025f) << c.what;
    EXPECT_TRUE(src.isPlaying()) << c.what;
}

// At 0.1 a second, 0.6 falls to 0.3 in 3 s. Fading in for 8 s would reach 0.8 without the stop at
// 0.6.
INSTANTIATE_TEST_SUITE_P(
    Table, VolumeFade,
    ::testing::Values(FadeCase{"out, halfway", 0.6f, 0.6f, true, false, 3, 0.3f},
                      FadeCase{"out to silence, still playing", 0.6f, 0.6f, true, false, 7, 0.0f},
                      FadeCase{"in, halfway", 0.0f, 0.6f, false, true, 3, 0.3f},
                      FadeCase{"in, stops at Volume", 0.0f, 0.6f, false, true, 8, 0.6f},
                      FadeCase{"both below Volume: held", 0.4f, 0.6f, true, true, 3, 0.4f},
                      FadeCase{"both above Volume: out", 0.9f, 0.6f, true, true, 2, 0.7f},
                      FadeCase{"neither", 0.5f, 0.6f, false, false, 3, 0.5f}),
    testsupport::CaseWhat{});

TEST_F(MusicFade, APausedGameHoldsTheFade) {
    Scene& s = load(R"({"name": "Music", "components": [
        {"type": "AudioSource", "clip": "sounds/music_level_loop.wav", "loop": true, "volume": 0.6},
        {"type": "VolumeControler", "Volume": 0.6, "MusicOff": true}]})");
    // Leaves the volume near 0.5, mid-fade, so a fade that ignored the pause would show as about
    // 0.2.
    seconds(1);
    float v = s.findPath("Music")->get<AudioSource>()->volume();
    rt.time().setTimeScale(0);
    seconds(3);
    EXPECT_FLOAT_EQ(s.findPath("Music")->get<AudioSource>()->volume(), v);
}

TEST_F(MusicFade, TheRandomiserPlaysOneOfItsClipsOnceOverWhatPlays) {
    std::set<std::string> heard;
    for (int k = 0; k < 16; ++k) {
        Scene& s = load(R"({"name": "Step", "components": [
            {"type": "AudioSource", "clip": "sounds/door_open.wav", "playOnAwake": true},
            {"type": "SoundRandomiser", "_as": "Step", "audioArray": ["sounds/gorvo_step_wood_1.wav",
             "sounds/gorvo_step_wood_2.wav", "sounds/gorvo_step_wood_3.wav"]}]})");
        seconds(2.0 / 60);
        AudioSource& src = *s.findPath("Step")->get<AudioSource>();
        EXPECT_EQ(src.oneShotsPlaying(), 1);
        EXPECT_TRUE(src.isPlaying()) << "the main sound goes on";
        // The chosen clip is read back from the source itself; door_open.wav left there would
        // spoil the count of three.
        heard.insert(src.clip.name);
    }
    EXPECT_EQ(heard.size(), 3u);
    // With one clip, always that one.
    Scene& s = load(R"({"name": "One", "components": [{"type": "AudioSource", "playOnAwake": false},
        {"type": "SoundRandomiser", "_as": "One", "audioArray": ["sounds/pickup.wav"]}]})");
    // This source has no clip and does not play on awake, so the one-shot counted can only be the
    // randomiser's.
    seconds(2.0 / 60);
    EXPECT_EQ(s.findPath("One")->get<AudioSource>()->clip.name, "sounds/pickup.wav");
    EXPECT_EQ(s.findPath("One")->get<AudioSource>()->oneShotsPlaying(), 1);
}

} // namespace
} // namespace gorvo
