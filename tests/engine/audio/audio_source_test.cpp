// Audio sources without a real device: the main sound and one-shots, positions, volume, play on
// awake, distance and direction, and the trace.
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/scene/loader.h"
#include "tests/support/code_scene.h"
#include "tests/support/log_capture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gorvo {
namespace {

// A mono clip of constant samples, since these tests look at length, name and gain and not at the
// sound itself. Half a second is 11025 samples; a fraction of a sample is cut off.
Asset<AudioClip> makeClip(const std::string& name, double seconds) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(seconds * 22050), 1000);
    return {name, std::make_shared<AudioClip>(name, 22050, 1, std::move(s))};
}

// A test fills build and then calls load(). SetUp registers build while it is still empty, so it
// has to be set before the load, and a test may set it again to load a different scene. No device
// is provided here: a test that wants one calls rt.provide before it loads.
struct AudioFixture : ::testing::Test {
    NullAudioDevice device; // outlives the runtime, as the app's does
    // Members are destroyed in reverse order, so declaring rt after device makes the runtime go
    // first. Swapping the two would leave the runtime with a destroyed device.
    Runtime rt{5};
    std::function<void(Scene&)> build;

    void SetUp() override {
        resetLogOnce();
        testsupport::addCodeBuiltScene(rt, build);
    }
    Scene& load() { return testsupport::loadCodeBuiltScene(rt); }
    void frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) rt.frame(dt);
    }
    // A source "Speaker" that waits to be played.
    AudioSource& speaker(Asset<AudioClip> clip, bool loop = false) {
        // clip and loop are captured by value because build lives on after this call has returned.
        // playOnAwake is off so that the test decides when the sound starts.
        build = [clip, loop](Scene& s) {
            auto& src = s.create("Speaker").add<AudioSource>();
            src.clip = clip;
            src.loop = loop;
            src.playOnAwake = false;
        };
        // The reference belongs to the scene just loaded; take a new one after each further load.
        return *load().findPath("Speaker")->get<AudioSource>();
    }
};

TEST_F(AudioFixture, VolumeStaysWithinZeroAndOne) {
    AudioSource& s = speaker(makeClip("a", 1));
    // NAN is a case of its own because it compares false with everything, so a plain clamp would
    // let it through. It has to read as silence.
    const float cases[][2] = {{0.5f, 0.5f}, {-0.2f, 0.0f}, {1.7f, 1.0f}, {NAN, 0.0f}, {1.0f, 1.0f}};
    for (auto& c : cases) {
        s.setVolume(c[0]);
        EXPECT_EQ(s.volume(), c[1]) << c[0];
    }
    // A fade that steps below zero stays at silence (a volume control fading out).
    s.setVolume(0.05f);
    // 0.05 - 0.1 is below zero, and the setter stores 0, so a fade can subtract a fixed step
    // without checking for the end.
    s.setVolume(s.volume() - 0.1f);
    EXPECT_EQ(s.volume(), 0.0f);

    // A scene value outside the range reads clamped too.
    build = [](Scene& scene) {
        std::vector<LoadError> errors;
        // ASSERT_TRUE leaves only this lambda when it fails, and it needs a function returning
        // void. The volume check after the load still runs.
        ASSERT_TRUE(loadSceneText(
            scene,
            R"({"objects": [{"name": "Speaker", "components": [{"type": "AudioSource", "volume": 1.7}]}]})",
            "t.json", errors));
    };
    EXPECT_EQ(load().findPath("Speaker")->get<AudioSource>()->volume(), 1.0f);
}

TEST_F(AudioFixture, PositionAdvancesWithTimeAndTheSoundEnds) {
    // Both rounds expect the same times, so the position must come from the frame time and not
    // from the device, which may be absent.
    for (bool withDevice : {false, true}) {
        rt.provide<AudioDevice>(withDevice ? &device : nullptr);
        AudioSource& s = speaker(makeClip("half", 0.5));
        s.play();
        EXPECT_TRUE(s.isPlaying());
        frames(1); // the frame it started in does not count
        EXPECT_NEAR(s.time(), 0.0, 1e-9);
        // Four counted frames of 0.1 s give 0.4, still inside the half-second clip. The next one
        // reaches 0.5, where the sound ends, its position returns to 0 and its voice is released.
        frames(4);
        EXPECT_NEAR(s.time(), 0.4, 1e-6);
        EXPECT_TRUE(s.isPlaying());
        EXPECT_EQ(device.voiceCount(), withDevice ? 1 : 0);
        frames(1);
        EXPECT_FALSE(s.isPlaying()) << withDevice;
        EXPECT_EQ(s.time(), 0.0);
        EXPECT_EQ(device.voiceCount(), 0);

        // Moving the position; past the end it stays inside the clip.
        s.play();
        // The first of the two frames is again the one the sound started in, so only one step is
        // added: 0.3 + 0.1 = 0.4.
        s.setTime(0.3);
        frames(2);
        EXPECT_NEAR(s.time(), 0.4, 1e-6);
        // A position past the end lands in the last hundredth of a second. It neither wraps round
        // nor ends the sound.
        s.setTime(9);
        EXPECT_LT(s.time(), 0.5);
        EXPECT_GT(s.time(), 0.49);
    }
}

TEST_F(AudioFixture, ALoopWrapsAndKeepsPlayingWhileMuted) {
    rt.provide<AudioDevice>(&device);
    AudioSource& s = speaker(makeClip("loop", 0.5), true);
    s.play();
    device.setMuted(true);
    // Seven of the eight frames count: 0.7 s in a loop of 0.5 s leaves 0.2. Muting neither halts
    // the position nor takes the voice away.
    frames(8);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.2, 1e-6);
    ASSERT_EQ(device.voiceCount(), 1);
    device.setMuted(false);
    EXPECT_FALSE(device.muted());
}

TEST_F(AudioFixture, ADeviceClosedTooEarlyIsForgotten) {
    auto early = std::make_unique<NullAudioDevice>();
    // The runtime gets a plain pointer, so early stays the owner and can be destroyed while sounds
    // are using it.
    rt.provide<AudioDevice>(early.get());
    AudioSource& s = speaker(makeClip("music", 1), true);
    s.play();
    s.playOneShot(makeClip("step", 0.5));
    frames(2);
    // A loop and a one-shot are playing on the device when it goes. Everything after this has to
    // work without it: three of the four frames count, giving 0.3 s, and moving, stopping and
    // restarting the sound must not reach for the old device.
    early.reset();
    frames(2);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_NEAR(s.time(), 0.3, 1e-6);
    s.setTime(0.1);
    s.stop();
    s.play();
    EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioFixture, AOneShotLeavesTheMainSoundPlaying) {
    rt.provide<AudioDevice>(&device);
    AudioSource& s = speaker(makeClip("music", 1), true);
    s.play();
    frames(2);
    // A one-shot gets a voice of its own beside the main sound, hence two voices.
    s.playOneShot(makeClip("step", 0.2), 0.5f);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 1);
    EXPECT_EQ(device.voiceCount(), 2);

    // A new main sound replaces the old one and leaves the one-shot alone.
    s.play();
    EXPECT_EQ(s.oneShotsPlaying(), 1);
    EXPECT_EQ(device.voiceCount(), 2);
    // Three frames outlast the 0.2 s one-shot, so only the looping main voice is left.
    frames(3);
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(device.voiceCount(), 1);

    // The source keeps a bounded number of one-shots; stop ends everything.
    for (int i = 0; i < 40; ++i) s.playOneShot(makeClip("tick", 1));
    EXPECT_EQ(s.oneShotsPlaying(), 16);
    EXPECT_EQ(device.voiceCount(), 17);
    s.stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.oneShotsPlaying(), 0);
    EXPECT_EQ(device.voiceCount(), 0);
}

TEST_F(AudioFixture, PlayOnAwakeStartsOnEveryActivation) {
    rt.provide<AudioDevice>(&device);
    Asset<AudioClip> clip = makeClip("alarm", 2);
    // Alarm leaves playOnAwake at its default, which is on; Quiet turns it off to show that the
    // flag is what starts the sound.
    build = [clip](Scene& s) {
        auto& src = s.create("Alarm").add<AudioSource>();
        src.clip = clip;
        src.loop = true;
        auto& quiet = s.create("Quiet").add<AudioSource>();
        quiet.clip = clip;
        quiet.playOnAwake = false;
    };
    Scene& scene = load();
    GameObject& alarm = *scene.findPath("Alarm");
    AudioSource& s = *alarm.get<AudioSource>();
    EXPECT_TRUE(s.isPlaying());
    EXPECT_FALSE(scene.findPath("Quiet")->get<AudioSource>()->isPlaying());
    // Moves the position away from the start, so the later check for 0.0 proves a restart and not
    // a resume.
    frames(5);
    // Switching the object off stops the sound and frees its voice within this call, with no frame
    // in between.
    alarm.setActive(false);
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(device.voiceCount(), 0);
    alarm.setActive(true);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.time(), 0.0);

    // A switched-off source does not play; it says so once.
    std::vector<std::string> logged;
    testsupport::LogCapture capture(logged);
    alarm.setActive(false);
    // Called twice on purpose: both calls are refused, but only one line may be logged.
    s.play();
    s.play();
    capture.stop();
    EXPECT_FALSE(s.isPlaying());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("Alarm: AudioSource: cannot play while it is switched off"), std::string::npos);
}

TEST_F(AudioFixture, DistanceAndDirectionFromTheListener) {
    rt.provide<AudioDevice>(&device);
    struct Case {
        const char* name;
        Vec3 at;
        float blend, listenerHeading;
        float gain;     // with volume 0.5, min 1, max 100
        Vec3 direction; // in the listener's frame; only for spatial sounds
    };
    // The fade is 1 / distance with the distance held between 1 and 100. At 10 m that is 0.5 * 0.1
    // = 0.05, at 1000 m it stays 0.5 / 100 = 0.005. A blend of 0.5 mixes half of full volume with
    // half of the fade: 0.5 * (0.5 + 0.05) = 0.275. Its direction lies midway between ahead and
    // right, at unit length. A heading of 90 turns the listener towards +x, which puts the speaker
    // straight ahead.
    const Case cases[] = {
        {"2D: the same everywhere", {10, 0, 0}, 0, 0, 0.5f, {0, 0, 1}},
        {"10 m to the right", {10, 0, 0}, 1, 0, 0.05f, {1, 0, 0}},
        {"inside the near distance", {0, 0, 0.5f}, 1, 0, 0.5f, {0, 0, 1}},
        {"beyond the far distance: no quieter", {0, 0, 1000}, 1, 0, 0.005f, {0, 0, 1}},
        {"the listener turned to face it", {10, 0, 0}, 1, 90, 0.05f, {0, 0, 1}},
        {"half spatial: half the fade", {10, 0, 0}, 0.5f, 0, 0.275f, {0.70710677f, 0, 0.70710677f}},
    };
    for (const Case& c : cases) {
        // c is captured by reference, which holds because load() runs this within the same round.
        // minDistance is left at its default, which the table takes as 1.
        build = [&c](Scene& s) {
            GameObject& ear = s.create("Camera");
            ear.transform().setEulerAngles({0, c.listenerHeading, 0});
            ear.add<AudioListener>();
            GameObject& o = s.create("Speaker");
            o.transform().setPosition(c.at);
            auto& src = o.add<AudioSource>();
            src.clip = makeClip("hum", 5);
            src.spatialBlend = c.blend;
            src.maxDistance = 100;
            src.setVolume(0.5f);
            src.playOnAwake = false;
        };
        AudioSource& s = *load().findPath("Speaker")->get<AudioSource>();
        s.play();
        frames(1);
        ASSERT_EQ(device.voiceCount(), 1) << c.name;
        // The one voice there is (voices are numbered from 1 as the device starts them).
        const VoiceParams* p = nullptr;
        // Each round starts a new voice, so its number is not known here. Numbers without a live
        // voice give null, and the limit ends the search if there is none at all.
        for (AudioDevice::Voice v = 1; v < 1000 && !p; ++v) p = device.voice(v);
        ASSERT_TRUE(p) << c.name;
        EXPECT_NEAR(p->gain, c.gain, 1e-4) << c.name;
        EXPECT_EQ(p->spatial, c.blend > 0) << c.name;
        if (p->spatial) {
            EXPECT_NEAR(p->direction.x, c.direction.x, 1e-4) << c.name;
            EXPECT_NEAR(p->direction.z, c.direction.z, 1e-4) << c.name;
        }
    }
}

TEST_F(AudioFixture, ThePlayersVolumesScaleMusicAndEffectsOverTheSourcesOwn) {
    rt.provide<AudioDevice>(&device);
    build = [](Scene& s) {
        auto& music = s.create("Music").add<AudioSource>();
        music.clip = makeClip("tune", 5);
        music.channel = AudioChannel::Music;
        music.setVolume(0.5f);
        auto& step = s.create("Step").add<AudioSource>();
        step.clip = makeClip("step", 5);
        step.setVolume(0.8f);
    };
    Scene& scene = load(); // both play on awake: voices 1 and 2
    AudioSource& music = *scene.findPath("Music")->get<AudioSource>();
    music.playOneShot(makeClip("sting", 5), 0.5f); // voice 3
    struct Case {
        AudioMix mix;
        float music, step, sting;
    };
    // Gain is the source's volume times master times its channel, and a one-shot's own volume is
    // multiplied in as well. In the second row the tune is 0.5 * 0.5 * 0.4 = 0.1, the step 0.8 *
    // 0.5 * 1 = 0.4 and the sting 0.5 * 0.5 * 0.5 * 0.4 = 0.05. The step sets no channel and
    // follows the effects volume.
    const Case cases[] = {
        {{1, 1, 1}, 0.5f, 0.8f, 0.25f},
        {{0.5f, 0.4f, 1}, 0.1f, 0.4f, 0.05f},
        {{1, 0, 0.25f}, 0, 0.2f, 0},
        {{2, -1, NAN}, 0, 0, 0}, // clamped: master 1, music 0, effects 0
    };
    for (const Case& c : cases) {
        device.setMix(c.mix);
        // The gains are read after a frame has run with the new mix, on voices that were already
        // playing. The clips last 5 s, so voices 1 to 3 survive all the rounds.
        frames(1);
        ASSERT_TRUE(device.voice(1) && device.voice(2) && device.voice(3));
        EXPECT_NEAR(device.voice(1)->gain, c.music, 1e-5) << c.mix.master << " " << c.mix.music;
        EXPECT_NEAR(device.voice(2)->gain, c.step, 1e-5) << c.mix.master << " " << c.mix.effects;
        EXPECT_NEAR(device.voice(3)->gain, c.sting, 1e-5);
    }
    EXPECT_EQ(music.volume(), 0.5f) << "a source keeps its own volume (the music's fades work on it)";
    device.setMix({});
}

TEST_F(AudioFixture, SoundsAreTraced) {
    auto file = std::filesystem::temp_directory_path() / "gorvo_audio_trace.jsonl";
    // Opened before any sound is played. No device is provided in this test, so sounds are traced
    // even when nothing can be heard.
    ASSERT_TRUE(rt.trace().open(file));
    AudioSource& s = speaker(makeClip("sounds/land_wood.wav", 1));
    s.play();
    s.playOneShot(makeClip("sounds/footstep_wood_2.wav", 0.2));
    // Closed before reading, so that both lines are in the file.
    rt.trace().close();
    std::ifstream in(file);
    std::vector<std::string> lines;
    // Keeps only the sound events and cuts off what stands before "event", so the comparison does
    // not depend on those leading fields.
    for (std::string line; std::getline(in, line);)
        if (line.find("sound_played") != std::string::npos)
            lines.push_back(line.substr(line.find("\"event\"")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              R"("event":"sound_played","object":"Speaker","clip":"sounds/land_wood.wav","kind":"main"})");
    EXPECT_EQ(
        lines[1],
        R"("event":"sound_played","object":"Speaker","clip":"sounds/footstep_wood_2.wav","kind":"oneshot"})");
    std::filesystem::remove(file);
}

} // namespace
} // namespace gorvo
