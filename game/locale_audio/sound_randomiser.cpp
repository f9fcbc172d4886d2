/*
 * Draws one clip at random on start and plays it through the referenced source.
 */
#include "game/locale_audio/sound_randomiser.h"

#include "engine/audio/audio_source.h"
#include "engine/core/random.h"

namespace gorvo {

void SoundRandomiser::onStart() {
    // With no clips there is no index to draw, and the source keeps its own clip.
    if (audioArray.empty()) return;
    AudioSource& source = *_as;
    source.clip = audioArray[static_cast<std::size_t>(random().indexBelow(static_cast<int>(audioArray.size())))];
    // Over whatever the source already plays.
    source.playOneShot(source.clip);
}

GORVO_REGISTER(SoundRandomiser) {
    c.field("_as", &SoundRandomiser::_as).field("audioArray", &SoundRandomiser::audioArray);
}

} // namespace gorvo
