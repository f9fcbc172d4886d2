#pragma once
// Audio sources and the listener. A source plays one main sound (play: from the start, replacing
// the previous main sound) and any number of one-shots on top (playOneShot: they never stop the
// main sound). Its state lives here, not in the device: playing, the position advancing with
// real (unscaled) time, one-shots ending, all the same with the null backend or no device at all.
//
// The listener is the most recently enabled active AudioListener (put one on the main camera);
// without one, the listener stands at the origin facing +z.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/object.h"

#include <functional>
#include <vector>

namespace gorvo {

class Scene;

class AudioSource : public Component {
public:
    AudioSource() = default;
    // Copies carry the configuration; a copy starts silent (and plays on awake if so set).
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // The clip play() plays. Changing it does not change a sound already playing.
    Asset<AudioClip> clip;
    bool loop = false;
    // Play the clip whenever the source becomes active and enabled (an object switched on again
    // starts its sound again; switching it off stops it).
    bool playOnAwake = true;
    // 0: heard the same everywhere; 1: placed at the object, fading with distance (full volume
    // up to minDistance, then minDistance / distance, no quieter than at maxDistance).
    float spatialBlend = 0;
    float minDistance = 1;
    float maxDistance = 500;
    // Which of the player's volumes applies: music, or effects (everything else).
    AudioChannel channel = AudioChannel::Effects;

    // 0..1; values outside are clamped.
    float volume() const;
    void setVolume(float v);
    // The member behind the registered field "volume" (reads clamp it).
    static float AudioSource::*volumeMember() { return &AudioSource::volume_; }

    // The main sound: `clip` from its start.
    void play();
    // `c` once over whatever plays, at volume() x volumeScale (the source's volume still applies
    // while it plays).
    void playOneShot(const Asset<AudioClip>& c, float volumeScale = 1);
    // Ends the main sound and every one-shot.
    void stop();

    // Whether the main sound plays (one-shots do not count).
    bool isPlaying() const { return playing_; }
    int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }
    // The main sound's position in seconds; setting it moves the sound (clamped to its clip).
    double time() const { return time_; }
    void setTime(double seconds);
    // What the main sound plays (the clip at the time of play()), or nullptr.
    const AudioClip* playingClip() const { return playingClip_.get(); }

    // --- Called by the audio module once a frame, after the animation phase ---
    struct Listener {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
    };
    void advance(double seconds, const Listener& listener, AudioDevice* device);

protected:
    void onEnable() override;
    void onDisable() override;

private:
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float scale = 1;
        double time = 0;
        bool fresh = true;
        AudioDevice::Voice voice = 0;
    };

    // The runtime's device, if it still exists.
    AudioDevice* device() const;
    // The device the voices below were started on; when it has gone, the voices are forgotten.
    AudioDevice* voiceDevice();
    VoiceParams params(float scale, const Listener& l) const;
    void trace(const AudioClip& c, const char* kind);
    void dropVoices();
    // Voices from now on go to `d` (those on another device are ended).
    void useDevice(AudioDevice* d);

    float volume_ = 1;
    std::shared_ptr<AudioClip> playingClip_;
    bool playing_ = false;
    bool fresh_ = false; // started or moved this frame: the frame's time does not count yet
    double time_ = 0;
    AudioDevice::Voice voice_ = 0;
    AudioDevice* voiceDevice_ = nullptr;
    std::uint64_t voiceSerial_ = 0;
    std::vector<OneShot> oneShots_;
    std::size_t moduleSlot_ = static_cast<std::size_t>(-1);
    friend class AudioModule;
};

// The moment a sound starts, as the trace's "sound_played" reports it (captions are made of these).
struct SoundPlayed {
    const AudioSource* source;
    const AudioClip* clip;
    const char* kind; // "main" or "oneshot"
};
using SoundWatcher = std::function<void(const SoundPlayed&)>;
// Calls `watcher` at every sound that starts in `scene` from now on; the id stops it.
int watchSounds(Scene& scene, SoundWatcher watcher);
void unwatchSounds(Scene& scene, int id);

class AudioListener : public Component {
public:
protected:
    void onEnable() override;
    void onDisable() override;
    friend class AudioModule;
};

} // namespace gorvo
