/*
 * Plays clips from scene objects and keeps their playback state, with or without a device. Enabled
 * sources and listeners register with the scene's AudioModule, which each late frame takes the
 * listener's pose and calls advance() on every source. play() and playOneShot() start voices at
 * once; advance() then moves the positions on, ends finished sounds and sends fresh gain and
 * direction to the device. Each source remembers the device its voices belong to along with its
 * serial, so handles are dropped when that device changes or disappears. Sound watchers are told
 * of every sound started, even a silent one.
 */
#include "engine/audio/audio_source.h"

#include "engine/core/log.h"
#include "engine/core/module.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

#include <algorithm>
#include <cmath>

namespace gorvo {

// The scene's playing sources and its listeners; sources advance in the late-frame phase, after
// animation has put everything where it ends up this frame.
class AudioModule : public SceneModule {
public:
    explicit AudioModule(Scene& scene) : scene_(scene) {}

    void lateFrame(double) override {
        Runtime& rt = scene_.runtime();
        // Unscaled time keeps the positions in step with the device, which plays at real speed
        // however game time is scaled.
        double seconds = rt.time().unscaledDeltaTime();
        AudioDevice* device = rt.service<AudioDevice>();
        // The service pointer may outlast its device, so it is looked up in the live list before
        // anything dereferences it.
        if (!AudioDevice::live(device)) device = nullptr;
        listener_ = {};
        if (!listeners_.empty()) {
            // The listener enabled last is the one that hears; when it is disabled, the one
            // enabled before it takes over again.
            Transform& t = listeners_.back()->transform();
            listener_ = {t.position(), t.rotation()};
        }
        if (holes_) compact();
        for (std::size_t i = 0; i < sources_.size(); ++i)
            if (AudioSource* s = sources_[i]) s->advance(seconds, listener_, device);
    }

    const AudioSource::Listener& listener() const { return listener_; }

    void add(AudioSource* s) {
        if (s->moduleSlot_ != kNoSlot) return;
        s->moduleSlot_ = sources_.size();
        sources_.push_back(s);
    }
    void remove(AudioSource* s) {
        // A source that was not added, or was already removed, fails this check, so removing twice
        // does no harm.
        if (s->moduleSlot_ >= sources_.size() || sources_[s->moduleSlot_] != s) return;
        // The slot is emptied rather than erased, as erasing would shift later sources away from
        // the index kept in their moduleSlot_. The next lateFrame() closes the gap.
        sources_[s->moduleSlot_] = nullptr;
        s->moduleSlot_ = kNoSlot;
        holes_ = true;
    }
    void addListener(AudioListener* l) {
        removeListener(l);
        listeners_.push_back(l);
    }
    void removeListener(AudioListener* l) {
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
    }

    // Ids start at 1, which leaves 0 for watchSounds() to return when the scene has no audio
    // module.
    int watch(SoundWatcher w) {
        watchers_.push_back({++lastWatch_, std::move(w)});
        return lastWatch_;
    }
    void unwatch(int id) {
        std::erase_if(watchers_, [id](const auto& w) { return w.first == id; });
    }
    void played(const SoundPlayed& p) {
        // A watcher may stop watching from inside its call.
        auto copy = watchers_;
        for (auto& [id, w] : copy) w(p);
    }

private:
    static constexpr std::size_t kNoSlot = static_cast<std::size_t>(-1);

    // Closes the gaps in place and keeps the order: {A, null, C} becomes {A, C}, with C's
    // moduleSlot_ going from 2 to 1.
    void compact() {
        std::size_t n = 0;
        for (AudioSource* s : sources_)
            if (s) {
                s->moduleSlot_ = n;
                sources_[n++] = s;
            }
        sources_.resize(n);
        holes_ = false;
    }

    Scene& scene_;
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
    AudioSource::Listener listener_;
    bool holes_ = false;
    std::vector<std::pair<int, SoundWatcher>> watchers_;
    int lastWatch_ = 0;
};

int watchSounds(Scene& scene, SoundWatcher watcher) {
    auto* m = scene.module<AudioModule>();
    return m ? m->watch(std::move(watcher)) : 0;
}

void unwatchSounds(Scene& scene, int id) {
    if (auto* m = scene.module<AudioModule>()) m->unwatch(id);
}

namespace {
[[maybe_unused]] const bool moduleRegistered =
    registerSceneModule({"audio", 600, [](Scene& s) -> std::unique_ptr<SceneModule> {
                             return std::make_unique<AudioModule>(s);
                         }});

// A source keeps this many one-shots; one more ends the oldest.
constexpr std::size_t kMaxOneShots = 16;
} // namespace

// ---------------------------------------------------------------- AudioSource

AudioSource::AudioSource(const AudioSource& o)
    : Component(o), clip(o.clip), loop(o.loop), playOnAwake(o.playOnAwake), spatialBlend(o.spatialBlend),
      minDistance(o.minDistance), maxDistance(o.maxDistance), channel(o.channel), volume_(o.volume_) {}

// onDisable has stopped every voice by now; the device may already be gone.
AudioSource::~AudioSource() = default;

// Clamps on reading as well as in setVolume(), so a value that reached volume_ by another way
// still gives 0..1, and NaN gives silence.
float AudioSource::volume() const {
    return std::isnan(volume_) ? 0.0f : std::clamp(volume_, 0.0f, 1.0f);
}

void AudioSource::setVolume(float v) {
    volume_ = std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

// The device new sounds should go to, which may differ from voiceDevice(), where the current
// voices were started.
AudioDevice* AudioSource::device() const {
    AudioDevice* d = runtime().service<AudioDevice>();
    return AudioDevice::live(d) ? d : nullptr;
}

// If the device that owns the voices has gone, their handles are zeroed without calling it, since
// they would mean nothing to another device.
AudioDevice* AudioSource::voiceDevice() {
    if (voiceDevice_ && !AudioDevice::live(voiceDevice_, voiceSerial_)) {
        voiceDevice_ = nullptr;
        voice_ = 0;
        for (auto& s : oneShots_) s.voice = 0;
    }
    return voiceDevice_;
}

void AudioSource::onEnable() {
    if (auto* m = scene().module<AudioModule>()) m->add(this);
    // Despite its name, playOnAwake acts on every enabling, from the start of the clip.
    if (playOnAwake && clip) play();
}

void AudioSource::onDisable() {
    stop();
    if (auto* m = scene().module<AudioModule>()) m->remove(this);
}

void AudioSource::trace(const AudioClip& c, const char* kind) {
    if (auto* m = scene().module<AudioModule>()) m->played({this, &c, kind});
    Trace& t = runtime().trace();
    if (t.enabled())
        t.emit("sound_played", {{"object", object().path()}, {"clip", c.name()}, {"kind", kind}});
}

// Works out how a sound reaches the listener. With minDistance 1, maxDistance 10, a distance of 4
// and blend 0.5, the attenuation is 1/4, the blend raises it to 0.625, and a volume of 0.8 gives
// 0.5 before the channel gain. Looping is left off, so callers set it for the main sound.
VoiceParams AudioSource::params(float scale, const Listener& l) const {
    VoiceParams p;
    p.loop = false;
    float gain = volume() * std::max(0.0f, scale);
    if (const AudioDevice* d = device()) gain *= d->channelGain(channel);
    float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    if (blend > 0) {
        Vec3 rel = glm::inverse(l.rotation) * (transform().position() - l.position);
        float d = length(rel);
        // The lower bound keeps the division below from being 0/0 when minDistance is 0 and the
        // source sits on the listener.
        float near = std::max(minDistance, 0.01f);
        float far = std::max(maxDistance, near);
        // Full gain up to `near`, then falling with distance until `far`; beyond that it stays at
        // near/far rather than reaching zero.
        float attenuation = near / std::clamp(d, near, far);
        gain *= lerpf(1.0f, attenuation, blend);
        Vec3 dir = d > 1e-4f ? rel / d : kForward;
        // Slides the direction from straight ahead to the real one as the blend grows. A source
        // right behind at blend 0.5 cancels out to zero, and straight ahead is used instead.
        Vec3 mixed = normalizeOrZero(kForward + (dir - kForward) * blend);
        p.spatial = true;
        p.direction = mixed == Vec3(0) ? kForward : mixed;
    }
    p.gain = std::clamp(gain, 0.0f, 1.0f);
    return p;
}

// Releases the voices but leaves positions and one-shots alone, so the sounds carry on silently
// and advance() can restart the main one on another device.
void AudioSource::dropVoices() {
    if (AudioDevice* d = voiceDevice()) {
        if (voice_) d->stop(voice_);
        for (auto& s : oneShots_)
            if (s.voice) d->stop(s.voice);
    }
    voice_ = 0;
    for (auto& s : oneShots_) s.voice = 0;
    voiceDevice_ = nullptr;
}

// Must run before voice_ or a one-shot's handle is used with `d`: it stops voices left on a
// different device, so the handles that remain belong to `d`.
void AudioSource::useDevice(AudioDevice* d) {
    if (voiceDevice() != d) dropVoices();
    voiceDevice_ = d;
    voiceSerial_ = d ? d->serial() : 0;
}

void AudioSource::play() {
    if (!alive() || !isActiveAndEnabled()) {
        logOnce("audio|inactive|" + object().path(), LogLevel::Warning,
                object().path() + ": AudioSource: cannot play while it is switched off");
        return;
    }
    if (!clip) {
        logOnce("audio|noclip|" + object().path(), LogLevel::Warning,
                object().path() + ": AudioSource: play() without a clip");
        return;
    }
    AudioDevice* d = device();
    useDevice(d);
    if (voice_ && d) d->stop(voice_);
    voice_ = 0;
    // Holds its own reference, so assigning another clip during playback changes nothing until the
    // next play().
    playingClip_ = clip.ptr;
    playing_ = true;
    // The next advance() must not add its frame time, which began before the sound did; otherwise
    // a sound started in a 16 ms frame would already stand at 0.016.
    fresh_ = true;
    time_ = 0;
    if (d) {
        const Listener* l = nullptr;
        if (auto* m = scene().module<AudioModule>()) l = &m->listener();
        VoiceParams p = params(1, l ? *l : Listener{});
        p.loop = loop;
        voice_ = d->start(playingClip_, 0, p);
    }
    trace(*playingClip_, "main");
}

void AudioSource::playOneShot(const Asset<AudioClip>& c, float volumeScale) {
    if (!alive() || !isActiveAndEnabled()) {
        logOnce("audio|inactive|" + object().path(), LogLevel::Warning,
                object().path() + ": AudioSource: cannot play while it is switched off");
        return;
    }
    if (!c) {
        logOnce("audio|nooneshot|" + object().path(), LogLevel::Warning,
                object().path() + ": AudioSource: playOneShot() without a clip");
        return;
    }
    AudioDevice* d = device();
    useDevice(d);
    // One-shots are kept in starting order, so the front is the oldest. Its voice is stopped
    // first, because the handle goes with the entry.
    if (oneShots_.size() >= kMaxOneShots) {
        if (d && oneShots_.front().voice) d->stop(oneShots_.front().voice);
        oneShots_.erase(oneShots_.begin());
    }
    OneShot s;
    s.clip = c.ptr;
    // Kept because advance() recomputes the gain every frame.
    s.scale = volumeScale;
    if (d) {
        const Listener* l = nullptr;
        if (auto* m = scene().module<AudioModule>()) l = &m->listener();
        s.voice = d->start(s.clip, 0, params(volumeScale, l ? *l : Listener{}));
    }
    oneShots_.push_back(std::move(s));
    trace(*c.ptr, "oneshot");
}

void AudioSource::stop() {
    dropVoices();
    oneShots_.clear();
    playing_ = false;
    time_ = 0;
}

// Measures against the clip last played, or the assigned one before any play(). Since play()
// resets the position to 0, a start further in needs setTime() after play().
void AudioSource::setTime(double seconds) {
    const AudioClip* c = playingClip_ ? playingClip_.get() : clip.get();
    double len = c ? c->length() : 0;
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    // A position at or past the end becomes the last frame: 5 in a 2-second clip at 22050 Hz gives
    // 2 - 1/22050.
    if (len > 0 && seconds >= len) seconds = std::max(0.0, len - 1.0 / c->sampleRate());
    time_ = seconds;
    fresh_ = true;
    if (AudioDevice* d = voiceDevice(); d && voice_) d->seek(voice_, time_);
}

// Keeps time first and talks to the device afterwards, so sounds progress and end the same way
// without one.
void AudioSource::advance(double seconds, const Listener& listener, AudioDevice* d) {
    useDevice(d);
    if (playing_) {
        if (fresh_) {
            fresh_ = false;
        } else {
            time_ += seconds;
            double len = playingClip_->length();
            if (time_ >= len) {
                // Carries the overshoot into the next round: 2.2 in a 2-second clip becomes 0.2.
                // An empty clip ends even when looping, as fmod by 0 would give NaN.
                if (loop && len > 0) {
                    time_ = std::fmod(time_, len);
                } else {
                    playing_ = false;
                    time_ = 0;
                    if (voice_ && d) d->stop(voice_);
                    voice_ = 0;
                }
            }
        }
    }
    for (std::size_t i = 0; i < oneShots_.size();) {
        OneShot& s = oneShots_[i];
        if (s.fresh)
            s.fresh = false;
        else
            s.time += seconds;
        if (s.time >= s.clip->length()) {
            if (s.voice && d) d->stop(s.voice);
            oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
    }
    if (!d) return;
    // A device that came after play(), or a voice the device gave to a newer sound: start again
    // where the sound is now.
    if (playing_ && !voice_) {
        VoiceParams p = params(1, listener);
        p.loop = loop;
        voice_ = d->start(playingClip_, time_, p);
    }
    if (voice_) {
        VoiceParams p = params(1, listener);
        p.loop = loop;
        d->update(voice_, p);
    }
    // A one-shot without a voice is not restarted when a device appears; it runs out silently.
    for (OneShot& s : oneShots_)
        if (s.voice) d->update(s.voice, params(s.scale, listener));
}

// ---------------------------------------------------------------- AudioListener

void AudioListener::onEnable() {
    if (auto* m = scene().module<AudioModule>()) m->addListener(this);
}

void AudioListener::onDisable() {
    if (auto* m = scene().module<AudioModule>()) m->removeListener(this);
}

GORVO_REGISTER(AudioSource) {
    c.field("clip", &AudioSource::clip);
    c.field("volume", AudioSource::volumeMember());
    c.field("loop", &AudioSource::loop);
    c.field("playOnAwake", &AudioSource::playOnAwake);
    c.field("spatialBlend", &AudioSource::spatialBlend);
    c.field("minDistance", &AudioSource::minDistance);
    c.field("maxDistance", &AudioSource::maxDistance);
    // Static because the field is given its address, which has to stay valid after this function
    // returns.
    static const EnumInfo kChannels =
        enumNames<AudioChannel>({{"Effects", AudioChannel::Effects}, {"Music", AudioChannel::Music}});
    c.field("channel", &AudioSource::channel, &kChannels);
    c.op("Play", &AudioSource::play);
    c.op("Stop", &AudioSource::stop);
}

GORVO_REGISTER(AudioListener) {}

} // namespace gorvo
