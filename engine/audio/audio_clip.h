#pragma once
// Sound data: 16-bit samples decoded once from a WAV (8- or 16-bit PCM) or Ogg Vorbis file under
// assets/, shared by every source that plays it (the asset type "AudioClip").
#include "engine/scene/registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gorvo {

class AudioClip {
public:
    // `samples` are interleaved when there are two channels.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<std::int16_t> samples);

    // The asset name ("sounds/footstep_wood_1.wav"), or what the code named it.
    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    const std::vector<std::int16_t>& samples() const { return samples_; }
    std::size_t frames() const { return samples_.size() / static_cast<std::size_t>(channels_); }
    // Seconds.
    double length() const { return static_cast<double>(frames()) / sampleRate_; }

    // Decodes a whole file's bytes; the format is told by its content, not its name. Nullptr
    // with the reason in `error` for anything else than mono or stereo 8/16-bit PCM WAV or Ogg
    // Vorbis.
    static std::shared_ptr<AudioClip> decode(std::string name, std::string_view bytes, std::string& error);

private:
    std::string name_;
    int sampleRate_;
    int channels_;
    std::vector<std::int16_t> samples_;
};

// Loads assets/NAME (the loader of the "AudioClip" asset type).
std::shared_ptr<AudioClip> loadAudioClip(const std::string& name, std::string& error);

} // namespace gorvo

GORVO_ASSET_TYPE(gorvo::AudioClip, "AudioClip");
