// The OpenAL Soft backend for real: its "wave" driver records what the game plays into a file,
// which must not be silent. OpenAL reads its configuration once per process, so the recording
// runs in a child process of its own with the environment set before any OpenAL call.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace gorvo {
namespace {

// Exit code by which the child says that there is no wave device here. It must differ from 0 and
// from the failure codes 2 and 3, because the parent turns it into a skip.
constexpr int kNoWaveDevice = 77;

// Runs in the forked child and returns its exit code: 0 when the clip was played, 2 when the scene
// did not load, 3 when the source did not start by itself.
int recordInChild(const std::filesystem::path& conf) {
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    std::unique_ptr<AudioDevice> device = openAudioDevice(false);
    if (device->isNull()) return kNoWaveDevice;
    {
        // Half a second of a 440 Hz sine, 11025 samples. The block around it ends the runtime and
        // its sources before the device is reset, since the runtime holds only a plain pointer to
        // the device.
        std::vector<std::int16_t> tone(22050 / 2);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<std::int16_t>(
                12000 * std::sin(2 * 3.14159265 * 440 * static_cast<double>(i) / 22050));
        Asset<AudioClip> clip{"tone", std::make_shared<AudioClip>("tone", 22050, 1, std::move(tone))};
        Runtime rt;
        rt.provide<AudioDevice>(device.get());
        rt.scenes().add({"Wave", [clip](Scene& s, std::vector<std::string>&) {
                             auto& src = s.create("Speaker").add<AudioSource>();
                             src.clip = clip;
                             return true;
                         }});
        if (!rt.loadNow(0)) return 2;
        AudioSource& src = *rt.scene()->findPath("Speaker")->get<AudioSource>();
        if (!src.isPlaying()) return 3;
        // The wave writer mixes in real time.
        for (int i = 0; i < 40; ++i) {
            // 40 frames of 1/60 second are about 0.67 seconds of game time, and the sleeps add up
            // to at least 0.64 seconds of real time; both outlast the clip.
            rt.frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    device.reset(); // closes the file
    return 0;
}

TEST(OpenAlWave, APlayedClipIsRecordedAndNotSilent) {
    // The process id in the name keeps test runs at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("gorvo_wave_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto conf = dir / "alsoft.conf";
    auto out = dir / "out.wav";
    {
        // The inner block closes the stream before the fork, so the child finds the whole
        // configuration on disk.
        std::ofstream c(conf);
        c << "[general]\nsample-type = int16\n[wave]\nfile = " << out.string() << "\n";
    }
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // _exit skips the exit handlers and buffered output copied from the parent, which would
    // otherwise run or print twice.
    if (pid == 0) _exit(recordInChild(conf));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the recording process died";
    int code = WEXITSTATUS(status);
    if (code == kNoWaveDevice) {
        // GTEST_SKIP returns from the test, so the directory has to be removed before it.
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "OpenAL Soft cannot open its wave device here";
    }
    ASSERT_EQ(code, 0) << "the recording process failed";

    std::ifstream in(out, std::ios::binary);
    ASSERT_TRUE(in) << "no recording at " << out;
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string err;
    auto rec = AudioClip::decode("out.wav", ss.str(), err);
    ASSERT_TRUE(rec) << err;
    double sum = 0;
    for (std::int16_t s : rec->samples()) sum += static_cast<double>(s) * s;
    // With no samples the divisor is 1 and the level 0, so an empty recording fails the checks
    // below instead of dividing by zero.
    double level = std::sqrt(sum / static_cast<double>(std::max<std::size_t>(1, rec->samples().size())));
    // The clip lasts 0.5 seconds; the lower bound leaves room for a recording that misses part of
    // it.
    EXPECT_GT(rec->length(), 0.3);
    EXPECT_GT(level, 300) << "the recording is silent";
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace gorvo
