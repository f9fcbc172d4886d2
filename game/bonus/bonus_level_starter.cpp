/*
 * Holds the level still until the player enters the trigger, then starts the match and passes the
 * music turn on. onStart switches everything off and loads the stored turn; onTriggerEnter
 * switches it on, stores the other track's index and retires the object. The scene check at the
 * end warns about references that these two use without testing.
 */
#include "game/bonus/bonus_level_starter.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_checks.h"
#include "game/core/keys.h"
#include "game/core/names.h"

#include <string>

namespace gorvo {

void BonusLevelStarter::onStart() {
    EnemySpawner->setActive(false);
    Music->setActive(false);
    Music1->setActive(false);
    // The value set in the scene counts only until a turn has been stored.
    if (prefs().hasKey(keys::kMusicIndex)) musicIndex = prefs().getInt(keys::kMusicIndex);
    setAnimated(false);
    // The camera is optional, and the scene check does not ask for it.
    if (GorvoPlayCam) GorvoPlayCam->setActive(false);
}

void BonusLevelStarter::setAnimated(bool on) {
    for (auto& prop : AnimationObjects) prop->require<Animator>("AnimationObjects").setEnabled(on);
}

void BonusLevelStarter::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag(names::kPlayerTag)) return;
    EnemySpawner->setActive(true);
    // A stored value other than 0 or 1 can only come from a damaged store: it is taken as 0, so
    // the matches keep their music and the turns start again.
    if (musicIndex != 0 && musicIndex != 1) {
        logWarning("BonusLevelStarter: musicIndex " + std::to_string(musicIndex) +
                   " is not a track; the first track plays");
        musicIndex = 0;
    }
    // Decided before the index flips, because the trace below still needs the track that plays
    // now: a stored 1 starts Music1, stores 0 and traces 1.
    const bool second = musicIndex == 1;
    (second ? Music1 : Music)->setActive(true);
    musicIndex = second ? 0 : 1;
    // Stored as the match starts, not when it ends, so a match left halfway still uses up its
    // turn.
    prefs().setInt(keys::kMusicIndex, musicIndex);
    prefs().save();
    if (Trace& trace = runtime().trace(); trace.enabled())
        trace.emit("match_started", {{"music", second ? 1 : 0}});
    setAnimated(true);
    // Comes last: the inactive trigger volume cannot start the match a second time.
    object().setActive(false);
}

GORVO_REGISTER(BonusLevelStarter) {
    using C = BonusLevelStarter;
    c.field("EnemySpawner", &C::EnemySpawner)
        .field("Music", &C::Music)
        .field("Music1", &C::Music1)
        .field("musicIndex", &C::musicIndex)
        .field("AnimationObjects", &C::AnimationObjects)
        .field("Play", &C::Play)
        .field("GorvoPlayCam", &C::GorvoPlayCam);
}

GORVO_SCENE_CHECK(bonus_level_starter) {
    report.scene().forEach([&](GameObject& o) {
        for (auto* s : o.getAll<BonusLevelStarter>()) {
            if (!s->EnemySpawner) report.warn(&o, "BonusLevelStarter", "EnemySpawner", "no spawner to start");
            if (!s->Music || !s->Music1) report.warn(&o, "BonusLevelStarter", "Music", "two music tracks are needed");
            for (auto& prop : s->AnimationObjects)
                if (!prop || !prop->get<Animator>())
                    report.warn(&o, "BonusLevelStarter", "AnimationObjects", "every prop needs an Animator");
        }
        return true;
    });
}

} // namespace gorvo
