// The checker's look at the scenes' sounds: music plays on the music channel, so that the
// player's music volume reaches it (and the effects volume does not).
#include "engine/audio/audio_source.h"
#include "engine/core/scene.h"
#include "engine/scene/scene_checks.h"

namespace gorvo {

GORVO_SCENE_CHECK(music_channel) {
    report.scene().forEach([&](GameObject& o) {
        for (const AudioSource* s : o.getAll<AudioSource>())
            if (s->clip.name.find("music_") != std::string::npos && s->channel != AudioChannel::Music)
                report.warn(&o, "AudioSource", "channel",
                            "plays music (" + s->clip.name +
                                ") but not on the \"Music\" channel: the music volume "
                                "would not reach it");
        return true;
    });
}

} // namespace gorvo
