#pragma once
// Variety for one-off sounds: when its object first becomes active it picks one of its clips at
// random and plays it once on its source. Every copy of a template draws its own.
#include "engine/audio/audio_clip.h"
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"

#include <vector>

namespace gorvo {

class AudioSource;

class SoundRandomiser : public Behaviour {
public:
    SoundRandomiser() = default;
    SoundRandomiser(const SoundRandomiser& o) : Behaviour(o), _as(o._as), audioArray(o.audioArray) {}

    Ref<AudioSource> _as;
    std::vector<Asset<AudioClip>> audioArray;

protected:
    void onStart() override;
};

} // namespace gorvo
