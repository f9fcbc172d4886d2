#pragma once
// The bonus match's score and the best score so far. It sits on the "GameManager" object of the
// bonus level and keeps the match there: each Gorvo killed by a projectile makes room at the
// spawner and adds one to gorvoCounter, and the catch calls SaveRecord, which keeps the score in
// the store when it beats the record.
#include "engine/core/behaviour.h"
#include "game/core/enemy_match.h"

namespace gorvo {

class EnemySpawner;
class Label;

class Record : public Behaviour, public EnemyMatch {
public:
    Ref<GameObject> Records; // the score panel
    Ref<Label> GorvoCounter;
    Ref<Label> RecordCounter;
    int gorvoCounter = 0;
    int recordCounter = 0;

    void SaveRecord();

    void enemyKilled() override;
    void playerCaught() override { SaveRecord(); }

protected:
    void onStart() override;
    void onFrame() override;

private:
    // The scene's spawner, found whether it is on or off; nullptr if there is none.
    EnemySpawner* spawner();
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
    void onStart() override;
    void onFrame() override;

private:
    bool shown_ = false;
};

// The label on its own object shows the record (in the bonus level only).
class RecordCounter : public Behaviour {
public:
    Ref<GameObject> Records;

protected:
    void onStart() override;
    void onFrame() override;

private:
    bool shown_ = false;
};

} // namespace gorvo
