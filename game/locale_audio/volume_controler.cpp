#include "game/locale_audio/volume_controler.h"

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/scene/registry.h"

namespace gorvo {

void VolumeControler::onFrame() {
    AudioSource& source = require<AudioSource>("AudioSource");
    float step = kRate * time().deltaTime();
    // The source keeps its volume within 0..1, so a fade-out rests at silence while it plays on.
    if (MusicOff) source.setVolume(source.volume() - step);
    if (MusicOn && source.volume() < Volume) source.setVolume(source.volume() + step);
}

GORVO_REGISTER(VolumeControler) {
    c.field("Volume", &VolumeControler::Volume)
        .field("MusicOff", &VolumeControler::MusicOff)
        .field("MusicOn", &VolumeControler::MusicOn);
}

} // namespace gorvo
