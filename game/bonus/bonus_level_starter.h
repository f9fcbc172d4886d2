#pragma once
// The start of a bonus match: the level waits, frozen, until the player walks into this trigger
// volume; then the spawner starts, one of the two music tracks plays (they take turns from one
// match to the next, through "musicIndex") and the animated props come alive.
#include "engine/core/behaviour.h"

#include <vector>

namespace gorvo {

class BonusLevelStarter : public Behaviour {
public:
    Ref<GameObject> EnemySpawner;
    Ref<GameObject> Music;
    Ref<GameObject> Music1;
    int musicIndex = 0; // the track of the next match: 0 Music, 1 Music1
    std::vector<Ref<GameObject>> AnimationObjects;
    bool Play = false; // no operation reads it
    Ref<GameObject> GorvoPlayCam;

protected:
    void onStart() override;
    void onTriggerEnter(Collider& other) override;

private:
    void setAnimated(bool on);
};

} // namespace gorvo
