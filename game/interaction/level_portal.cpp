/*
 * Takes the player to another scene in two stages: a use first checks, stores and starts the
 * animation, then a sequence waits and loads the target. Three kinds of portal share this path and
 * differ in what they store: locked ones, ordinary ones and the bonus arch, which is told apart by
 * its object's name. The stores go through components on the objects found by tag in onStart, so
 * that has to run first. The scene check at the end tests the same target and spawn point numbers
 * against the build list ahead of play.
 */
#include "game/interaction/level_portal.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/loader.h"
#include "engine/scene/scene_checks.h"
#include "game/core/names.h"
#include "game/flow/game_manager.h"
#include "game/save/collectables_inventory.h"
#include "game/save/inventory.h"
#include "game/save/save_world_condition.h"

#include <map>

namespace gorvo {

namespace {
// The bonus arch opens with this many collectables.
constexpr int kBonusCollectables = 10;
} // namespace

void LevelPortal::onStart() {
    Manager = refTo(scene().findWithTag(names::kGameManagerTag));
    if (Manager) animator = Manager->getRef<Animator>();
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    Inventory = refTo(scene().findWithTag(names::kInventoryTag));
    obtainActionButton();
    if (Hint) Hint->setActive(false);
}

// LevelManager is a zero-based index: with five scenes in the list 0 to 4 pass, while -1 and 5 are
// refused.
bool LevelPortal::targetExists() const {
    return LevelManager >= 0 && LevelManager < scenes().count();
}

void LevelPortal::refuse() {
    logError("the portal " + object().path() + " leads to scene " + std::to_string(LevelManager) +
             ", which is not in the build list; it stays shut");
}

void LevelPortal::rememberSpawnPoint() {
    GameManager& gm = Manager->require<GameManager>("Manager");
    // The number is copied into the manager before the save, which takes no argument and so has to
    // find it there.
    gm.PortalIndex = PortalIndex;
    gm.PortalIndexSave();
}

void LevelPortal::recordProgress() {
    GameManager& gm = Manager->require<GameManager>("Manager");
    // Progress is kept one below the target's index: a portal to scene 3 records 2.
    gm.levelmanager = LevelManager - 1;
    gm.LevelManagerSave();
}

void LevelPortal::saveInventory() {
    Player->require<gorvo::Inventory>("Player").SaveInventory();
}

void LevelPortal::saveWorld() {
    Manager->require<SaveWorldCondition>("Manager").SaveWorld();
}

void LevelPortal::makeOpenSound() {
    if (OpenSound) instantiate(OpenSound, transform().position(), transform().rotation());
}

void LevelPortal::DoSmthng() {
    if (!Active) return;
    bool bonus = object().name() == names::kBonusPortal;
    // The lock takes precedence: a locked portal asks only for its key, even if it bears the bonus
    // name, and the collectables are counted only for an unlocked bonus arch. Nine collectables
    // are refused, ten pass.
    bool refusesForNow = Locked ? !pickedKey
                                : bonus && Inventory->require<CollectablesInventory>("Inventory").ItemCount <
                                               kBonusCollectables;
    if (refusesForNow) {
        refuseWithHint();
        return;
    }
    // Tested before the first store, so a portal with a bad target leaves the saved spawn point,
    // progress and inventory untouched.
    if (!targetExists()) {
        refuse();
        return;
    }
    if (Locked) {
        // The key opens the way; the progress stays as it was and no opening sound plays.
        rememberSpawnPoint();
        animator->setTrigger(names::kDo);
        saveInventory();
        saveWorld();
        startSequence(LevelSwitch());
        return;
    }
    if (!bonus) {
        rememberSpawnPoint();
        recordProgress();
        animator->setTrigger(names::kDo);
        saveInventory();
        // A portal used inside the bonus level still records spawn point, progress and inventory,
        // but leaves the stored world as it was.
        if (scenes().currentName() != names::kBonusLevel) saveWorld();
        startSequence(LevelSwitch());
        makeOpenSound();
        return;
    }
    // The bonus arch: neither the progress nor the world is stored.
    rememberSpawnPoint();
    animator->setTrigger(names::kDo);
    saveInventory();
    startSequence(LevelSwitch());
    makeOpenSound();
}

// Asks for neither Active, key nor collectables, only for a valid target. Spawn point and progress
// are stored, but not the inventory or the world, and no trigger is fired on the animator.
void LevelPortal::BackToHausButton() {
    if (!targetExists()) {
        refuse();
        return;
    }
    rememberSpawnPoint();
    recordProgress();
    if (LoadPan) LoadPan->setActive(true);
    startSequence(LevelSwitch());
}

Sequence LevelPortal::LevelSwitch() {
    co_await wait(1);
    Manager->require<GameManager>("Manager").ShowAd();
    scenes().load(LevelManager);
}

struct LevelPortalFields {
    static void describe(ClassBuilder<LevelPortal>& c) {
        using P = LevelPortal;
        // The base is registered as Interactive although the class derives from Lockable; the
        // lock's own fields are added by describeLock.
        c.base<Interactive>();
        P::describeLock(c);
        c.field("OpenSound", &P::OpenSound)
            .field("LoadPan", &P::LoadPan)
            .field("LevelManager", &P::LevelManager)
            .field("PortalIndex", &P::PortalIndex)
            .field("Open", &P::Open)
            .field("_animator", &P::_animator)
            .field("animator", &P::animator)
            .field("Manager", &P::Manager)
            .field("Player", &P::Player)
            .field("Inventory", &P::Inventory);
        c.op("BackToHausButton", &P::BackToHausButton).op("LevelSwitch", &P::LevelSwitch);
    }
};

GORVO_REGISTER(LevelPortal) {
    LevelPortalFields::describe(c);
}

} // namespace gorvo

namespace gorvo {

namespace {
// How many spawn points the scene in `file` offers (its GameManager's list), or -1 when it does
// not build.
int spawnPointsOf(Runtime& rt, const BuildListEntry& entry) {
    Scene target(rt, -1, entry.name);
    std::vector<LoadError> errors;
    // A file that fails to load yields -1, which is kept apart from the 0 of a scene that loads
    // but has no GameManager: the caller skips the first and warns about the second.
    if (!loadSceneFile(target, entry.file, errors)) return -1;
    int count = -1;
    target.forEach([&](GameObject& o) {
        if (auto* gm = o.get<GameManager>()) count = static_cast<int>(gm->SpawnPoint.size());
        return count < 0;
    });
    return count < 0 ? 0 : count;
}
} // namespace

GORVO_SCENE_CHECK(levelPortals) {
    const auto& list = report.buildList();
    std::map<int, int> spawns; // by target index
    report.scene().forEach([&](GameObject& o) {
        for (LevelPortal* p : o.getAll<LevelPortal>()) {
            if (p->LevelManager < 0 || p->LevelManager >= static_cast<int>(list.size())) {
                report.warn(&o, "LevelPortal", "LevelManager",
                            "scene " + std::to_string(p->LevelManager) + " is not in the build list");
                continue;
            }
            if (p->PortalIndex < 0 || p->PortalIndex > 4) {
                report.warn(&o, "LevelPortal", "PortalIndex",
                            std::to_string(p->PortalIndex) + " is not a spawn point (0 to 4)");
                continue;
            }
            // Templates get only the range checks above; the target scenes are not loaded for
            // them.
            if (report.isTemplate()) continue;
            // Loading a whole scene just to count is costly, so the result is kept per target, a
            // failed load included. Two portals to the same scene load it once.
            auto [it, fresh] = spawns.try_emplace(p->LevelManager, 0);
            if (fresh) it->second = spawnPointsOf(report.scene().runtime(), list[static_cast<std::size_t>(p->LevelManager)]);
            // Indices start at 0: with three spawn points, PortalIndex 2 passes and 3 is reported.
            if (it->second >= 0 && p->PortalIndex >= it->second)
                report.warn(&o, "LevelPortal", "PortalIndex",
                            "\"" + list[static_cast<std::size_t>(p->LevelManager)].name + "\" has " +
                                std::to_string(it->second) + " spawn points, so spawn point " +
                                std::to_string(p->PortalIndex) + " leaves the player where the scene put them");
        }
        return true;
    });
}

} // namespace gorvo
