// The OpenAL Soft backend. Sources are placed relative to the listener by the audio sources
// themselves (direction and gain), so OpenAL's own distance model stays off and its listener
// never moves; that keeps the one world convention (left-handed, +z forward) out of OpenAL's.
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"
#include "engine/core/log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <vector>

namespace gorvo {

namespace {

// Slots are added on demand up to this count; with 48 voices still sounding, the next start takes
// over the one that began earliest.
constexpr std::size_t kMaxVoices = 48;

// Each playing sound ties a Slot (one OpenAL source) to a cached buffer of its clip. Callers hold
// voice numbers, not slots: a number whose slot was released or reused is no longer found, so
// update, seek and stop then do nothing.
class OpenAlDevice : public AudioDevice {
public:
    OpenAlDevice(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        const ALCchar* name = alcGetString(device_, ALC_DEVICE_SPECIFIER);
        deviceName_ = name ? name : "default";
        // Acts on the current context, so openOpenAl makes the context current before it
        // constructs this object.
        alDistanceModel(AL_NONE);
    }

    // The order matters: OpenAL refuses to delete a buffer still attached to a source, so the
    // sources go first. The context must not be current when it is destroyed, and the device
    // closes after its contexts.
    ~OpenAlDevice() override {
        for (Slot& s : slots_) {
            alSourceStop(s.source);
            alSourcei(s.source, AL_BUFFER, 0);
            alDeleteSources(1, &s.source);
        }
        for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.id);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    std::string backendName() const override { return "OpenAL Soft (" + deviceName_ + ")"; }

    // Returns 0, which is no voice, for a null or empty clip, a refused buffer, a missing slot or
    // a failed play.
    Voice start(std::shared_ptr<const AudioClip> clip, double offset, const VoiceParams& p) override {
        if (!clip || clip->frames() == 0) return 0;
        // Clears any error left by earlier calls, so the checks below report on this start.
        alGetError();
        // The buffer comes before the slot because freeSlot may end a playing voice; a clip OpenAL
        // refuses should not cost another sound its place.
        ALuint buffer = bufferFor(clip);
        if (!buffer) return 0;
        Slot* slot = freeSlot();
        if (!slot) return 0;
        alSourceStop(slot->source);
        alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(slot->source, AL_SOURCE_RELATIVE, AL_TRUE);
        apply(*slot, p);
        // Set while the source is stopped, so playback begins at the offset instead of jumping
        // there after it has started.
        alSourcef(slot->source, AL_SEC_OFFSET, static_cast<ALfloat>(std::clamp(offset, 0.0, clip->length())));
        alSourcePlay(slot->source);
        if (ALenum e = alGetError(); e != AL_NO_ERROR) {
            logOnce("openal|play", LogLevel::Warning,
                    "audio: OpenAL cannot play " + clip->name() + " (error " + std::to_string(e) + ")");
            return 0;
        }
        slot->voice = next_++;
        // Skips 0 on wrap-around, as 0 marks a free slot.
        if (next_ == 0) next_ = 1;
        slot->clip = std::move(clip);
        slot->order = ++order_;
        return slot->voice;
    }

    void update(Voice v, const VoiceParams& p) override {
        if (Slot* s = find(v)) apply(*s, p);
    }

    void seek(Voice v, double seconds) override {
        if (Slot* s = find(v))
            alSourcef(s->source, AL_SEC_OFFSET, static_cast<ALfloat>(std::max(0.0, seconds)));
    }

    void stop(Voice v) override {
        if (Slot* s = find(v)) release(*s);
    }

    // A voice that ran out on its own still counts until freeSlot reclaims its slot or stop
    // releases it.
    int voiceCount() const override {
        int n = 0;
        for (const Slot& s : slots_) n += s.voice != 0;
        return n;
    }

protected:
    // Muting through the listener's gain leaves the voices running, so they are at the right
    // position when unmuted, and it also covers voices started later.
    void applyMuted(bool muted) override { alListenerf(AL_GAIN, muted ? 0.0f : 1.0f); }

private:
    struct Slot {
        ALuint source = 0;
        Voice voice = 0;
        // Keeps the clip alive while the slot uses it, which also stops bufferFor from deleting
        // the attached buffer.
        std::shared_ptr<const AudioClip> clip;
        // Start number; the smallest among the slots is the oldest voice.
        std::uint64_t order = 0;
    };
    struct Buffer {
        // Weak, so the cache does not keep a clip in memory; expiry marks the buffer for deletion.
        std::weak_ptr<const AudioClip> clip;
        ALuint id = 0;
    };

    Slot* find(Voice v) {
        if (v == 0) return nullptr;
        for (Slot& s : slots_)
            if (s.voice == v) return &s;
        return nullptr;
    }

    // Stops first because OpenAL does not let a playing source change its buffer. The source
    // itself stays for reuse.
    void release(Slot& s) {
        alSourceStop(s.source);
        alSourcei(s.source, AL_BUFFER, 0);
        s.voice = 0;
        s.clip.reset();
    }

    // Tries a free or finished slot, then a new source, then the oldest voice. The pointer is good
    // until slots_ next grows, since push_back may move the slots.
    Slot* freeSlot() {
        // Voices that have run out on their own are free again.
        for (Slot& s : slots_) {
            if (s.voice == 0) return &s;
            ALint state = 0;
            alGetSourcei(s.source, AL_SOURCE_STATE, &state);
            if (state == AL_STOPPED) {
                release(s);
                return &s;
            }
        }
        if (slots_.size() < kMaxVoices) {
            Slot s;
            alGenSources(1, &s.source);
            // The device may allow fewer sources than kMaxVoices; on an error the search falls
            // through to taking over an existing slot.
            if (alGetError() == AL_NO_ERROR) {
                slots_.push_back(s);
                return &slots_.back();
            }
        }
        if (slots_.empty()) return nullptr;
        Slot* oldest = &*std::min_element(slots_.begin(), slots_.end(),
                                          [](const Slot& a, const Slot& b) { return a.order < b.order; });
        release(*oldest);
        return oldest;
    }

    ALuint bufferFor(const std::shared_ptr<const AudioClip>& clip) {
        auto it = buffers_.find(clip.get());
        // The expiry check matters because the key is a bare address: a new clip may be allocated
        // where a dead one was, and would otherwise play the old sound.
        if (it != buffers_.end() && !it->second.clip.expired()) return it->second.id;
        // Buffers of clips that are gone (no slot holds them: slots keep their clip alive).
        for (auto b = buffers_.begin(); b != buffers_.end();) {
            if (b->second.clip.expired()) {
                alDeleteBuffers(1, &b->second.id);
                b = buffers_.erase(b);
            } else {
                ++b;
            }
        }
        Buffer b;
        b.clip = clip;
        alGenBuffers(1, &b.id);
        const auto& samples = clip->samples();
        // The size is in bytes, two per sample: 1000 samples give 2000. OpenAL copies the data.
        alBufferData(b.id, clip->channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                     static_cast<ALsizei>(samples.size() * sizeof(std::int16_t)), clip->sampleRate());
        // Nothing is cached on failure, so a later start tries the clip again, while the warning
        // appears once per clip name.
        if (ALenum e = alGetError(); e != AL_NO_ERROR) {
            logOnce("openal|buffer|" + clip->name(), LogLevel::Warning,
                    "audio: OpenAL refuses the clip " + clip->name() + " (error " + std::to_string(e) + ")");
            alDeleteBuffers(1, &b.id);
            return 0;
        }
        buffers_[clip.get()] = b;
        return b.id;
    }

    static void apply(Slot& s, const VoiceParams& p) {
        alSourcef(s.source, AL_GAIN, std::clamp(p.gain, 0.0f, 1.0f));
        alSourcei(s.source, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
        // Our +z (ahead) is OpenAL's -z.
        Vec3 d = p.spatial ? p.direction : Vec3(0);
        // The position is relative to the listener, so a non-spatial voice at zero sits on the
        // listener and is not panned. A direction of (0.6, 0, 0.8) becomes (0.6, 0, -0.8).
        alSource3f(s.source, AL_POSITION, d.x, d.y, -d.z);
    }

    ALCdevice* device_;
    ALCcontext* context_;
    std::string deviceName_;
    std::vector<Slot> slots_;
    std::unordered_map<const AudioClip*, Buffer> buffers_;
    Voice next_ = 1;
    std::uint64_t order_ = 0;
};

// ALSA's error handler type, without ALSA's headers: OpenAL Soft loads the library itself.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);
extern "C" void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card OpenAL Soft and the ALSA library it loads fill the terminal before the
// game's own one-line warning. They keep quiet unless GORVO_AUDIO_DEBUG asks for their lines
// (or OpenAL's own ALSOFT_LOGLEVEL is set).
void quietAudioLibraries() {
#ifdef __EMSCRIPTEN__
    return; // the browser's sound has no ALSA and says nothing on the terminal
#endif
    static bool done = false;
    if (done) return;
    done = true;
    const char* debug = std::getenv("GORVO_AUDIO_DEBUG");
    // Unset, empty and "0" all mean quiet; any other value leaves both libraries' output alone.
    if (debug && *debug && std::string(debug) != "0") return;
    // The last argument 0 keeps a value the user has already set.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // Loaded here first, the library stays loaded, so OpenAL's own load finds this handler set.
    if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL)) {
        using SetHandler = int (*)(AlsaErrorHandler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
            set(&silentAlsaError);
    }
}

std::unique_ptr<AudioDevice> openOpenAl(std::string& error) {
    // Must precede alcOpenDevice, which is where the libraries would start printing.
    quietAudioLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) {
        error = "OpenAL opens no output device";
        return nullptr;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    // Until the OpenAlDevice below takes ownership, each failure has to give back what was opened,
    // context before device.
    if (!context || !alcMakeContextCurrent(context)) {
        error = "OpenAL cannot make a context on its device";
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenAlDevice>(device, context);
}

} // namespace

// Returns a device in every case, the null backend if need be, so callers need no null check.
std::unique_ptr<AudioDevice> openAudioDevice(bool headless) {
    if (headless) {
        logOnce("audio|headless", LogLevel::Info,
                "audio: headless run, sounds go to the null backend (silent)");
        return std::make_unique<NullAudioDevice>();
    }
    std::string error;
    if (auto d = openOpenAl(error)) return d;
    logOnce("audio|nodevice", LogLevel::Warning,
            "audio: " + error + "; the game goes on without sound (null backend)");
    return std::make_unique<NullAudioDevice>();
}

} // namespace gorvo
