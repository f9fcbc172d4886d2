/*
 * Counts the bonus match's kills, keeps the best score in the preference store and shows both
 * numbers. A kill raises gorvoCounter at once, while its trace event waits for traceKills, which
 * runs from onFrame and at the start of SaveRecord. The two label classes hold no score of their
 * own: they read it each frame from the Record on their Records object, once onStart has found
 * that this is the bonus level.
 */
#include "game/bonus/record.h"

#include "engine/core/runtime.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/core/keys.h"
#include "game/core/names.h"
#include "game/enemy/enemy_spawner.h"

#include <string>

namespace gorvo {

namespace {

// The score shows in the bonus level only; a scene keeps its name while it runs, so each asks once.
bool inBonusLevel(const Behaviour& b) {
    return b.scene().name() == names::kBonusLevel;
}

} // namespace

void Record::onStart() {
    // With nothing stored, recordCounter keeps the value it was loaded with, 0 by default.
    if (prefs().hasKey(keys::kRecordCounter)) recordCounter = prefs().getInt(keys::kRecordCounter);
    // gorvoCounter is a registered field and may start above 0; starting level with it keeps that
    // initial score from being traced as kills.
    tracedKills_ = gorvoCounter;
    if (inBonusLevel(*this)) Records->setActive(true);
}

void Record::onFrame() {
    traceKills();
    GorvoCounter->setText(std::to_string(gorvoCounter));
    RecordCounter->setText(std::to_string(recordCounter));
}

// Every kill is traced once, in the frame it happened; the spawner names the Gorvo that fell.
void Record::traceKills() {
    Trace& trace = runtime().trace();
    // With 3 traced and a score of 5, this emits scores 4 and 5. The count also advances while
    // tracing is off, so turning it on later does not report old kills.
    while (tracedKills_ < gorvoCounter) {
        ++tracedKills_;
        if (!trace.enabled()) continue;
        EnemySpawner* s = spawner();
        const GameObject* fallen = s ? s->nextFallen() : nullptr;
        trace.emit("enemy_killed", {{"object", fallen ? fallen->path() : std::string()}, {"score", tracedKills_}});
    }
    // If the score was set back, say from 5 to 0, the count follows it down; otherwise the next
    // five kills would go untraced.
    if (tracedKills_ > gorvoCounter) tracedKills_ = gorvoCounter;
}

EnemySpawner* Record::spawner() {
    // The search runs only while no spawner is held, and ends at the first one found.
    if (!spawner_)
        scene().forEach([&](GameObject& o) {
            spawner_ = o.getRef<EnemySpawner>();
            return !spawner_;
        });
    return spawner_.get();
}

void Record::enemyKilled() {
    EnemySpawner* s = spawner();
    // Thrown before the score changes, so a scene without a spawner never counts the kill.
    if (!s) throwMissingReference(typeid(EnemySpawner), "EnemySpawner");
    s->enemyKilled();
    gorvoCounter += 1;
}

void Record::SaveRecord() {
    // Traces outstanding kills first, so that they come before match_lost in the trace.
    traceKills();
    // Only a strictly higher score is written; equalling the record leaves the store untouched.
    if (recordCounter < gorvoCounter) {
        recordCounter = gorvoCounter;
        prefs().setInt(keys::kRecordCounter, recordCounter);
        prefs().save();
    }
    // Two Gorvos can reach the player at once; the match is lost once.
    if (!lost_) {
        lost_ = true;
        Trace& trace = runtime().trace();
        if (trace.enabled()) trace.emit("match_lost", {{"score", gorvoCounter}, {"record", recordCounter}});
    }
}

void GorvoCounter::onStart() {
    shown_ = inBonusLevel(*this);
}

void GorvoCounter::onFrame() {
    if (!shown_) return;
    Label& label = require<Label>("Label");
    label.setText(std::to_string(Records->require<Record>("Records").gorvoCounter) + " Gorvo");
}

void RecordCounter::onStart() {
    shown_ = inBonusLevel(*this);
}

void RecordCounter::onFrame() {
    if (!shown_) return;
    require<Label>("Label").setText(std::to_string(Records->require<Record>("Records").recordCounter));
}

GORVO_REGISTER(Record) {
    c.field("Records", &Record::Records)
        .field("GorvoCounter", &Record::GorvoCounter)
        .field("RecordCounter", &Record::RecordCounter)
        .field("gorvoCounter", &Record::gorvoCounter)
        .field("recordCounter", &Record::recordCounter);
    c.op("SaveRecord", &Record::SaveRecord);
}

GORVO_REGISTER(GorvoCounter) {
    c.field("Records", &GorvoCounter::Records);
}

GORVO_REGISTER(RecordCounter) {
    c.field("Records", &RecordCounter::Records);
}

} // namespace gorvo
