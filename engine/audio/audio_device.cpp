/*
 * Keeps a list of the audio devices that exist, and implements the silent device. The constructor
 * adds the device's address and a fresh serial to the list and the destructor removes them, so
 * live() can judge a pointer without dereferencing it. The null device stores only voice
 * parameters, under handles it counts up.
 */
#include "engine/audio/audio_device.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace gorvo {

namespace {
std::vector<std::pair<const AudioDevice*, std::uint64_t>>& liveDevices() {
    static std::vector<std::pair<const AudioDevice*, std::uint64_t>> d;
    return d;
}
std::uint64_t nextSerial = 1;
} // namespace

AudioDevice::AudioDevice() : serial_(nextSerial++) {
    liveDevices().emplace_back(this, serial_);
}

AudioDevice::~AudioDevice() {
    auto& d = liveDevices();
    d.erase(std::remove(d.begin(), d.end(), std::make_pair(static_cast<const AudioDevice*>(this), serial_)),
            d.end());
}

// A later device can get the address of a destroyed one, so the serial must match too: a source
// holding serial 1 is refused when that address now belongs to serial 2.
bool AudioDevice::live(const AudioDevice* device, std::uint64_t serial) {
    if (!device) return false;
    for (auto& [p, s] : liveDevices())
        if (p == device) return s == serial;
    return false;
}

void AudioDevice::setMix(const AudioMix& mix) {
    // std::clamp would let NaN through, so it becomes 0 first.
    auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
    mix_ = {unit(mix.master), unit(mix.music), unit(mix.effects)};
}

AudioDevice::Voice NullAudioDevice::start(std::shared_ptr<const AudioClip>, double, const VoiceParams& p) {
    Voice v = next_++;
    // Handle 0 means no voice, so the counter skips it when it wraps.
    if (next_ == 0) next_ = 1;
    voices_[v] = p;
    return v;
}

void NullAudioDevice::update(Voice v, const VoiceParams& p) {
    if (auto it = voices_.find(v); it != voices_.end()) it->second = p;
}

void NullAudioDevice::seek(Voice, double) {}

void NullAudioDevice::stop(Voice v) {
    voices_.erase(v);
}

const VoiceParams* NullAudioDevice::voice(Voice v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
}

bool AudioDevice::live(const AudioDevice* device) {
    for (auto& [p, s] : liveDevices())
        if (p == device) return true;
    return false;
}

} // namespace gorvo
