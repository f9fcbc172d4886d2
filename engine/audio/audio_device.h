#pragma once
// Where sounds go. The app opens one device for the run and hands it to the runtime
// (runtime.provide<AudioDevice>(device.get())); audio sources find it there and keep their own
// state (playing, position, one-shots) whether a device is present or not, so a run without one
// behaves exactly like a run with one, only silent. Keep the device alive longer than the
// runtime's scenes (or withdraw it with provide<AudioDevice>(nullptr) first); a device closed
// earlier is noticed and forgotten, and the sources go on silent.
#include "engine/core/math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace gorvo {

class AudioClip;

// How one playing sound should sound right now.
struct VoiceParams {
    float gain = 1;          // 0..1: the source's volume, one-shot scale and distance together
    bool spatial = false;    // placed in space (else centred)
    Vec3 direction{0, 0, 1}; // spatial only: unit direction from the listener in its own frame
    bool loop = false;
};

// Where a source's sound goes on the way out: the player's volumes (the device's settings) scale
// every voice, music by the music volume and everything else by the effects volume, over the
// sources' own volumes (which the game fades as it likes).
enum class AudioChannel { Effects, Music };

// 0..1 each; values outside are clamped.
struct AudioMix {
    float master = 1;
    float music = 1;
    float effects = 1;
    friend bool operator==(const AudioMix&, const AudioMix&) = default;
};

class AudioDevice {
public:
    using Voice = std::uint32_t; // 0 is no voice
    AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;
    virtual ~AudioDevice();

    // Whether `d` is a device that still exists and is the one that had `serial`: sources check
    // before they touch a device they played on, so a device closed too early is only forgotten.
    static bool live(const AudioDevice* d, std::uint64_t serial);
    // Whether `d` points at a device that exists now.
    static bool live(const AudioDevice* d);
    std::uint64_t serial() const { return serial_; }

    virtual std::string backendName() const = 0;
    // True when nothing can be heard (the null backend).
    virtual bool isNull() const { return false; }

    // Silences everything at once without touching any source's state (while an advert shows,
    // or while the window has lost focus).
    void setMuted(bool muted) {
        muted_ = muted;
        applyMuted(muted);
    }
    bool muted() const { return muted_; }

    // The player's volumes; the sources apply them to their voices from their next update on
    // (every frame).
    void setMix(const AudioMix& mix);
    const AudioMix& mix() const { return mix_; }
    // What a voice of `channel` is multiplied by now.
    float channelGain(AudioChannel channel) const {
        return mix_.master * (channel == AudioChannel::Music ? mix_.music : mix_.effects);
    }

    // Starts `clip` `offset` seconds in. Voices are pooled: when all are in use the oldest is
    // taken over, and its Voice becomes stale (the calls below ignore stale voices).
    virtual Voice start(std::shared_ptr<const AudioClip> clip, double offset, const VoiceParams& p) = 0;
    virtual void update(Voice v, const VoiceParams& p) = 0;
    virtual void seek(Voice v, double seconds) = 0;
    virtual void stop(Voice v) = 0;
    // Voices started and neither stopped nor taken over.
    virtual int voiceCount() const = 0;

protected:
    virtual void applyMuted(bool muted) {}

private:
    bool muted_ = false;
    AudioMix mix_;
    std::uint64_t serial_;
};

// Keeps no sound, only the voices' last parameters (tests read them).
class NullAudioDevice : public AudioDevice {
public:
    std::string backendName() const override { return "null"; }
    bool isNull() const override { return true; }
    Voice start(std::shared_ptr<const AudioClip> clip, double offset, const VoiceParams& p) override;
    void update(Voice v, const VoiceParams& p) override;
    void seek(Voice v, double seconds) override;
    void stop(Voice v) override;
    int voiceCount() const override { return static_cast<int>(voices_.size()); }
    // The parameters last given to a live voice, or nullptr.
    const VoiceParams* voice(Voice v) const;

private:
    std::unordered_map<Voice, VoiceParams> voices_;
    Voice next_ = 1;
};

// The OpenAL Soft device; with `headless`, or when no device opens, the null device (said once
// on stderr).
std::unique_ptr<AudioDevice> openAudioDevice(bool headless);

} // namespace gorvo
