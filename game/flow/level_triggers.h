#pragma once
// Three small switches through which the scene data restarts the scene or moves on to the area.
#include "engine/core/behaviour.h"

namespace gorvo {

class GameManager;

// Restarts the scene `TimerDelay` seconds of game time after it is told to.
class LevelRestarter : public Behaviour {
public:
    Ref<GameManager> Manager;
    float TimerDelay = 0;

    void Restart();
    Sequence RestartDelay();

protected:
    void onStart() override;
};

// Restarts the scene as soon as its object becomes active.
class Restarter : public Behaviour {
public:
    Ref<GameManager> Manager;

protected:
    void onStart() override;
};

// Moves on to the area scene in every frame while its object is active.
class LevelSwitcher : public Behaviour {
public:
    Ref<GameObject> Manager;

protected:
    void onFrame() override;
};

} // namespace gorvo
