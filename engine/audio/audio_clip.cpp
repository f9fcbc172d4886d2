/*
 * Turns the bytes of a WAV or Ogg Vorbis file into an AudioClip of interleaved 16-bit samples.
 * loadAudioClip() reads the file under the assets folder and hands its bytes to
 * AudioClip::decode(), which picks a decoder by the leading bytes; that decoder checks the format,
 * converts the samples and builds the clip. A decoding failure comes back as nullptr with the
 * reason in `error`, and the loader puts the file path in front of it. A static initialiser
 * registers the loader for the asset type.
 */
#include "engine/audio/audio_clip.h"

#include "engine/core/files.h"
#include "engine/scene/loader.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace gorvo {

// Makes the values that frames() and length() divide by usable: a rate of zero or less becomes
// 22050, and a channel count other than 2 becomes 1.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples)
    : name_(std::move(name)), sampleRate_(sampleRate > 0 ? sampleRate : 22050),
      channels_(channels == 2 ? 2 : 1), samples_(std::move(samples)) {
    // Drops a trailing partial frame, so 5 stereo samples become 4.
    samples_.resize(samples_.size() - samples_.size() % static_cast<std::size_t>(channels_));
}

namespace {

// Reads little-endian whatever the host's byte order: 44 AC 00 00 gives 44100. The top byte is
// widened to unsigned first, as shifting a value of 128 or more by 24 would reach the sign bit of
// an int.
std::uint32_t u32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t u16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Walks the RIFF chunks from offset 12, past the header decode() has checked, and finishes at the
// first data chunk. Chunks of other kinds are skipped by their size.
std::shared_ptr<AudioClip> decodeWav(std::string name, std::string_view bytes, std::string& error) {
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    std::size_t pos = 12;
    bool haveFormat = false;
    int format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    while (pos + 8 <= size) {
        std::uint32_t chunk = u32(d + pos + 4);
        const unsigned char* body = d + pos + 8;
        std::size_t available = size - (pos + 8);
        if (std::memcmp(d + pos, "fmt ", 4) == 0) {
            // The fields read below take up the first 16 bytes of the body, so a shorter chunk, or
            // one running past the end of the file, is refused before they are read.
            if (chunk < 16 || chunk > available) {
                error = "the WAV format chunk is cut short";
                return nullptr;
            }
            format = u16(body);
            channels = u16(body + 2);
            rate = u32(body + 4);
            bits = u16(body + 14);
            // WAVE_FORMAT_EXTENSIBLE names the real format in its sub-format GUID.
            if (format == 0xFFFE && chunk >= 40) format = u16(body + 24);
            haveFormat = true;
        } else if (std::memcmp(d + pos, "data", 4) == 0) {
            if (!haveFormat) {
                error = "the WAV file has its data before its format";
                return nullptr;
            }
            if (format != 1) {
                error =
                    "only PCM WAV files are supported (this one has format " + std::to_string(format) + ")";
                return nullptr;
            }
            if (bits != 8 && bits != 16) {
                error = "only 8- and 16-bit WAV files are supported (this one has " + std::to_string(bits) +
                        " bits)";
                return nullptr;
            }
            if (channels != 1 && channels != 2) {
                error = "only mono and stereo WAV files are supported (this one has " +
                        std::to_string(channels) + " channels)";
                return nullptr;
            }
            if (rate < 1000 || rate > 192000) {
                error = "the WAV sample rate " + std::to_string(rate) + " is out of range";
                return nullptr;
            }
            // A data chunk longer than the file is common from streaming writers: take what is there.
            std::size_t n = std::min<std::size_t>(chunk, available);
            std::vector<std::int16_t> samples;
            if (bits == 16) {
                // The division leaves out an odd last byte: 7 bytes give 3 samples.
                samples.resize(n / 2);
                for (std::size_t i = 0; i < samples.size(); ++i)
                    samples[i] = static_cast<std::int16_t>(u16(body + 2 * i));
            } else {
                samples.resize(n);
                // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128
                // becomes 0 and 255 becomes 32512.
                for (std::size_t i = 0; i < n; ++i)
                    samples[i] = static_cast<std::int16_t>((body[i] - 128) * 256);
            }
            if (samples.size() < static_cast<std::size_t>(channels)) {
                error = "the WAV file has no samples";
                return nullptr;
            }
            return std::make_shared<AudioClip>(std::move(name), static_cast<int>(rate), channels,
                                               std::move(samples));
        }
        // Chunks are padded to an even length which their size does not count: a 5-byte chunk
        // moves on by 8 + 5 + 1 = 14.
        pos += 8 + static_cast<std::size_t>(chunk) + (chunk & 1u);
    }
    error = haveFormat ? "the WAV file has no data chunk" : "the WAV file has no format chunk";
    return nullptr;
}

std::shared_ptr<AudioClip> decodeOgg(std::string name, std::string_view bytes, std::string& error) {
    // stb_vorbis takes the length as an int, so a size that would not fit is refused before the
    // cast below.
    if (bytes.size() > 0x7fffffff) {
        error = "the Ogg file is too large";
        return nullptr;
    }
    int channels = 0, rate = 0;
    short* out = nullptr;
    int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &channels, &rate, &out);
    if (frames < 0 || !out) {
        error = "the Ogg Vorbis data cannot be decoded";
        std::free(out);
        return nullptr;
    }
    if (channels != 1 && channels != 2) {
        std::free(out);
        error = "only mono and stereo Ogg files are supported (this one has " + std::to_string(channels) +
                " channels)";
        return nullptr;
    }
    // `frames` counts samples per channel, so 100 stereo frames copy 200 values.
    std::vector<std::int16_t> samples(out, out + static_cast<std::size_t>(frames) *
                                                     static_cast<std::size_t>(channels));
    // stb_vorbis allocates the buffer with malloc and leaves it to the caller, so every return
    // after the decoding frees it; the vector holds its own copy.
    std::free(out);
    if (samples.empty()) {
        error = "the Ogg file has no samples";
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(name), rate, channels, std::move(samples));
}

} // namespace

std::shared_ptr<AudioClip> AudioClip::decode(std::string name, std::string_view bytes, std::string& error) {
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE")
        return decodeWav(std::move(name), bytes, error);
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "OggS") return decodeOgg(std::move(name), bytes, error);
    error = "not a WAV or Ogg Vorbis file";
    return nullptr;
}

std::shared_ptr<AudioClip> loadAudioClip(const std::string& name, std::string& error) {
    std::string file = (dataPaths().assets / name).string();
    std::string bytes;
    if (!readWholeFile(file, bytes)) {
        error = "cannot read " + file;
        return nullptr;
    }
    auto clip = AudioClip::decode(name, bytes, error);
    if (!clip) error = file + ": " + error;
    return clip;
}

namespace {
[[maybe_unused]] const bool assetRegistered = registerAssetType<AudioClip>(
    [](const std::string& name, std::string& error) { return loadAudioClip(name, error); });
} // namespace

} // namespace gorvo
