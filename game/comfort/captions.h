#pragma once
// Captions for the sounds a player must hear to survive: short texts at the bottom of the screen,
// in the player's language, with an arrow towards the sound (for sounds that come from a place).
// Captions sits on the caption label's object; every Caption on an object under it names the
// sounds it stands for, so a new caption is scene data:
//
//   {"name": "DoorOpens", "components": [{"type": "Caption", "clip": "sounds/door_open.wav",
//     "EnglishText": "A door opens", "SpanishText": "Se abre una puerta",
//     "RussianText": "Открывается дверь"}]}
//
// They show only while the device's "captions" setting is on (it is off by default).
#include "engine/core/behaviour.h"

#include <string>
#include <vector>

namespace gorvo {

class Label;
struct SoundPlayed;

class Caption : public Behaviour {
public:
    // The clip's name as scene files give it ("sounds/door_open.wav"); a trailing * takes any
    // ending ("sounds/footstep_*").
    std::string clip;
    // The name of the sounding object or of one above it ("Gorvo"); empty: any object.
    std::string source;
    // Only sounds this near the player's view, metres; 0: anywhere.
    float range = 0;
    // Seconds on screen after the sound last started.
    float duration = 3;
    std::string EnglishText;
    std::string SpanishText;
    std::string RussianText;

    bool matches(const SoundPlayed& p, Vec3 listener) const;
    // The text for the stored language (1 English, 2 Spanish, 3 Russian).
    const std::string& textFor(int language) const;
};

class Captions : public Behaviour {
public:
    Captions() = default;
    Captions(const Captions& o) : Behaviour(o), Text(o.Text), lines(o.lines) {}

    Ref<Label> Text;
    // At most this many captions at once; the oldest goes first.
    int lines = 3;

    // What the label says now, one caption a line.
    std::string shown() const;

protected:
    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

private:
    void heard(const SoundPlayed& p);
    struct Line {
        const Caption* caption;
        std::string text;
        double until;
    };
    std::vector<Line> shown_;
    int watch_ = 0;
};

} // namespace gorvo
