#pragma once
// Fades the music on its own object's audio source: out while MusicOff is set, back in up to
// Volume while MusicOn is set, at 0.1 of full volume a second of game time (a whole fade from 1
// to silence takes 10 s, and a paused game holds it). The enemy cross-fades the level music and
// the chase music with it.
#include "engine/core/behaviour.h"

namespace gorvo {

class VolumeControler : public Behaviour {
public:
    static constexpr float kRate = 0.1f; // volume per second

    float Volume = 0; // what a fade-in climbs to; the chase music also starts at it
    bool MusicOff = false;
    bool MusicOn = false;

protected:
    void onFrame() override;
};

} // namespace gorvo
