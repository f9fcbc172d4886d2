#pragma once
// The bonus match's score and the best score so far. It sits on the "GameManager" object of the
// bonus level: each Gorvo killed by a projectile adds one to gorvoCounter, and the catch calls
// SaveRecord, which keeps the score in the store when it beats the record.
#include "engine/core/behaviour.h"

namespace gorvo {

class EnemySpawner;
class Label;

class Record : public Behaviour {
public:
    Ref<GameObject> Records; // the score panel
    Ref<Label> GorvoCounter;
    Ref<Label> RecordCounter;
    int gorvoCounter = 0;
    int recordCounter = 0;

    void SaveRecord();

protected:
    void onStart() override;
    void onFrame() override;

private:
    void traceKills();
    int tracedKills_ = 0;
    Ref<EnemySpawner> spawner_;
    bool lost_ = false;
};

// The label on its own object shows the score followed by " Gorvo" (in the bonus level only).
class GorvoCounter : public Behaviour {
public:
    Ref<GameObject> Records;

protected:
    void onFrame() override;
};

// The label on its own object shows the record (in the bonus level only).
class RecordCounter : public Behaviour {
public:
    Ref<GameObject> Records;

protected:
    void onFrame() override;
};

} // namespace gorvo
