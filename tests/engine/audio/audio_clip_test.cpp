// Decoding clips (WAV and Ogg), the messages for files that cannot be read, and the game's own
// sound set as shipped in assets/sounds.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/scene/loader.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace gorvo {
namespace {

// A WAV file's bytes: the canonical 16-byte format chunk, then the data.
std::string wav(int format, int channels, int rate, int bits, const std::string& data) {
    // Writes the low n bytes of v, lowest first, as WAV stores its numbers: 22050 is 0x5622, so
    // four bytes come out as 22 56 00 00. Taking v as unsigned keeps the shifts well defined.
    auto le = [](std::uint32_t v, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
        return s;
    };
    // These fields add up to 2+2+4+4+2+2 = 16 bytes, the size written in front of them below, so a
    // field added here must change that number too. The two derived ones are bytes per second and
    // bytes per frame: 16-bit stereo at 44100 gives 176400 and 4.
    std::string fmt = le(static_cast<std::uint32_t>(format), 2) +
                      le(static_cast<std::uint32_t>(channels), 2) + le(static_cast<std::uint32_t>(rate), 4) +
                      le(static_cast<std::uint32_t>(rate * channels * bits / 8), 4) +
                      le(static_cast<std::uint32_t>(channels * bits / 8), 2) +
                      le(static_cast<std::uint32_t>(bits), 2);
    // The part ahead of the samples is 8+4+16+4+4 = 36 bytes. With the 8 bytes of the RIFF header
    // the samples start at byte 44, and the cut-off files further down depend on these offsets.
    std::string body =
        "WAVEfmt " + le(16, 4) + fmt + "data" + le(static_cast<std::uint32_t>(data.size()), 4) + data;
    // The RIFF size leaves out its own eight header bytes, so it is body.size(): 36 for a file
    // without samples.
    return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// Root mean square over all samples, in the units of a 16-bit sample: {3, 4} gives sqrt(25 / 2),
// about 3.54. The sum is a double because the squares of a loud clip soon pass the range of an
// int. An empty clip gives 0 instead of dividing by zero.
double rms(const AudioClip& c) {
    double sum = 0;
    for (std::int16_t s : c.samples()) sum += static_cast<double>(s) * s;
    return c.samples().empty() ? 0 : std::sqrt(sum / static_cast<double>(c.samples().size()));
}

TEST(AudioClipDecode, PcmWavOfEightAndSixteenBits) {
    std::string err;
    // The length 6 is spelled out because the data begins with a zero byte, which would otherwise
    // end the literal at once. Read low byte first, the pairs are 0x8000, 0x7fff and 0x0001: both
    // ends of the range and the smallest step.
    auto c16 = AudioClip::decode("a", wav(1, 1, 22050, 16, std::string("\x00\x80\xff\x7f\x01\x00", 6)), err);
    ASSERT_TRUE(c16) << err;
    EXPECT_EQ(c16->samples(), (std::vector<std::int16_t>{-32768, 32767, 1}));
    EXPECT_EQ(c16->sampleRate(), 22050);

    // Eight-bit WAV samples are unsigned with silence at 128, so each becomes (v - 128) * 256: 0
    // gives -32768, 128 gives 0 and 255 gives 32512.
    auto c8 = AudioClip::decode("b", wav(1, 1, 8000, 8, std::string("\x00\x80\xff", 3)), err);
    ASSERT_TRUE(c8) << err;
    EXPECT_EQ(c8->samples(), (std::vector<std::int16_t>{-32768, 0, 127 * 256}));

    // Eight bytes at four per stereo frame are two frames. frames() and length() count frames, not
    // single samples.
    auto stereo = AudioClip::decode("c", wav(1, 2, 44100, 16, std::string(8, '\0')), err);
    ASSERT_TRUE(stereo) << err;
    EXPECT_EQ(stereo->channels(), 2);
    EXPECT_EQ(stereo->frames(), 2u);
    EXPECT_NEAR(stereo->length(), 2.0 / 44100, 1e-12);
}

TEST(AudioClipDecode, FilesItCannotReadAreNamedWithTheReason) {
    struct Case {
        std::string bytes;
        const char* message;
    };
    // An empty file is 44 bytes long. Its first 36 are the RIFF header with WAVE (12), the chunk
    // header (8) and the format (16), so the cut falls just before "data".
    std::string fmtOnly = wav(1, 1, 22050, 16, "").substr(0, 36);
    // The RIFF size at offset 4 is lowered from 36 to 28 (0x1c) to match the shorter file, which
    // leaves the absent data chunk as the one thing wrong with it.
    fmtOnly.replace(4, 4, std::string("\x1c\x00\x00\x00", 4));
    // The unsupported formats carry whole frames, so their message can't come from a lack of data.
    // Cutting at 28 bytes leaves 8 of the 16 format bytes. Two bytes of 16-bit stereo are half a
    // frame, which counts as no samples. The last row has the Ogg page marker and then junk, so it
    // is recognised as Ogg and fails while decoding.
    const Case cases[] = {
        {"ID3\x03 an mp3 file", "not a WAV or Ogg Vorbis file"},
        {wav(3, 1, 22050, 32, std::string(8, '\0')),
         "only PCM WAV files are supported (this one has format 3)"},
        {wav(1, 1, 22050, 24, std::string(6, '\0')),
         "only 8- and 16-bit WAV files are supported (this one has 24 bits)"},
        {wav(1, 6, 22050, 16, std::string(12, '\0')), "only mono and stereo WAV files are supported"},
        {wav(1, 1, 22050, 16, "").substr(0, 28), "the WAV format chunk is cut short"},
        {fmtOnly, "the WAV file has no data chunk"},
        {wav(1, 1, 22050, 16, ""), "the WAV file has no samples"},
        {wav(1, 2, 22050, 16, std::string(2, '\0')), "the WAV file has no samples"},
        {std::string("OggS") + std::string(60, 'x'), "the Ogg Vorbis data cannot be decoded"},
    };
    for (const Case& c : cases) {
        // A fresh string for each row, so a message left by the row before cannot satisfy the
        // search. The search accepts other text around the message.
        std::string err;
        EXPECT_FALSE(AudioClip::decode("x", c.bytes, err));
        EXPECT_NE(err.find(c.message), std::string::npos) << "wanted: " << c.message << "\ngot: " << err;
    }

    std::string err;
    // Here the failure comes from reading the path, before there are any bytes to decode.
    EXPECT_FALSE(loadAudioClip("sounds/no_such_sound.wav", err));
    EXPECT_NE(err.find("cannot read"), std::string::npos) << err;
}

TEST(AudioClipDecode, OggVorbis) {
    // Opened as binary, since text mode on Windows would alter bytes of the compressed data.
    std::ifstream in(std::string(GORVO_SOURCE_DIR) + "/tests/engine/audio/data/tone.ogg", std::ios::binary);
    ASSERT_TRUE(in);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::string err;
    auto c = AudioClip::decode("tone.ogg", ss.str(), err);
    ASSERT_TRUE(c) << err;
    EXPECT_EQ(c->channels(), 1);
    EXPECT_EQ(c->sampleRate(), 22050);
    EXPECT_NEAR(c->length(), 0.5, 0.01);
    // A sine's RMS is its peak divided by the square root of 2, here about 8485. The margin of
    // 1500 leaves room for what the lossy coding changes.
    EXPECT_NEAR(rms(*c), 12000 / std::sqrt(2.0), 1500); // the 440 Hz tone it was made from
}

// What the game expects of its sound set: each file there, decodable, small, and the footstep
// arrays long enough that a draw never repeats the last clip.
TEST(GameSounds, TheSetIsCompleteAndSmall) {
    // Four floors with two footsteps, a jump and a landing make 16 names, and the list after them
    // adds 12. A new sound is checked for loading, format and loudness only once its name is in
    // here.
    std::vector<std::string> names;
    for (const char* floor : {"wood", "grass", "stone", "ground"}) {
        for (int i = 1; i <= 2; ++i)
            names.push_back(std::string("footstep_") + floor + "_" + std::to_string(i));
        names.push_back(std::string("jump_") + floor);
        names.push_back(std::string("land_") + floor);
    }
    for (const char* n :
         {"door_open", "door_close", "pickup", "alarm_loop", "music_level_loop", "music_chase_loop",
          "music_bonus_1_loop", "music_bonus_2_loop", "cannon_shot", "hit_burst", "goal_cheer", "log_roll"})
        names.emplace_back(n);

    // If the README cannot be opened this stays empty, and the listing check then fails for each
    // name.
    std::string readme;
    {
        std::ifstream in(dataPaths().assets / "sounds" / "README.md");
        std::ostringstream ss;
        ss << in.rdbuf();
        readme = ss.str();
    }
    for (const std::string& n : names) {
        std::string err;
        auto c = loadAudioClip("sounds/" + n + ".wav", err);
        // An assertion, because the lines after it use c. The first sound that fails to load ends
        // the test, while the checks below let the loop go on.
        ASSERT_TRUE(c) << err;
        EXPECT_EQ(c->channels(), 1) << n;
        EXPECT_EQ(c->sampleRate(), 22050) << n;
        // 300 is about one percent of full scale, enough to tell a quiet sound from an empty one.
        EXPECT_GT(rms(*c), 300) << n << " is silent";
        // The name decides the limit: "_loop" anywhere in it allows 10 seconds, otherwise 3.
        EXPECT_LE(c->length(), n.find("_loop") != std::string::npos ? 10.0 : 3.0) << n;
        EXPECT_NE(readme.find(n + ".wav"), std::string::npos) << n << " is not listed in the README";
    }
    // Adds up every entry directly in the folder, the README and unlisted files included, against
    // a limit of 4 MiB.
    std::uintmax_t total = 0;
    for (auto& e : std::filesystem::directory_iterator(dataPaths().assets / "sounds")) total += e.file_size();
    EXPECT_LT(total, 4u * 1024 * 1024);
}

TEST(GameSounds, AScenesClipFieldLoadsTheAsset) {
    Runtime rt;
    rt.scenes().add({"Sounds", [](Scene& s, std::vector<std::string>& errs) {
                         std::vector<LoadError> errors;
                         bool ok = loadSceneText(s, R"({"objects": [
                             {"name": "Step", "components": [{"type": "AudioSource", "clip": "sounds/footstep_grass_1.wav"}]},
                             {"name": "Bad", "components": [{"type": "AudioSource", "clip": "sounds/nothing.wav"}]}]})",
                                                 "sounds.json", errors);
                         for (auto& e : errors) errs.push_back(e.format());
                         // The missing clip is expected, so the scene is accepted with exactly one
                         // error even if the loader reports failure. Without this loadNow could
                         // fail and the good source could not be examined.
                         return ok || errors.size() == 1;
                     }});
    std::vector<std::string> errors;
    ASSERT_TRUE(rt.loadNow(0, &errors));
    // One error for two objects: the bad clip is reported, and the object with the good one still
    // loads and plays.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Bad"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("cannot load the AudioClip \"sounds/nothing.wav\""), std::string::npos)
        << errors[0];
    AudioSource& step = *rt.scene()->findPath("Step")->get<AudioSource>();
    ASSERT_TRUE(step.clip);
    EXPECT_EQ(step.clip->name(), "sounds/footstep_grass_1.wav");
    EXPECT_TRUE(step.isPlaying()); // play on awake
}

} // namespace
} // namespace gorvo
