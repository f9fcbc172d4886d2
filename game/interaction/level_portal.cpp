#include "game/interaction/level_portal.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/scene/instantiate.h"
#include "game/flow/game_manager.h"
#include "game/flow/names.h"
#include "game/save/collectables_inventory.h"
#include "game/save/inventory.h"
#include "game/save/save_world_condition.h"

namespace gorvo {

namespace {
// The bonus arch opens with this many collectables.
constexpr int kBonusCollectables = 10;

template <class T>
T& on(const Ref<GameObject>& o, const char* field) {
    T* t = o->get<T>();
    if (!t) throwMissingReference(typeid(T), field);
    return *t;
}
} // namespace

void LevelPortal::onStart() {
    Manager = refTo(scene().findWithTag(names::kGameManagerTag));
    if (Manager) animator = Manager->getRef<Animator>();
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    Inventory = refTo(scene().findWithTag(names::kInventoryTag));
    obtainActionButton();
    if (Hint) Hint->setActive(false);
}

bool LevelPortal::targetExists() const {
    return LevelManager >= 0 && LevelManager < scenes().count();
}

void LevelPortal::refuse() {
    logError("the portal " + object().path() + " leads to scene " + std::to_string(LevelManager) +
             ", which is not in the build list; it stays shut");
}

void LevelPortal::rememberSpawnPoint() {
    GameManager& gm = on<GameManager>(Manager, "Manager");
    gm.PortalIndex = PortalIndex;
    gm.PortalIndexSave();
}

void LevelPortal::recordProgress() {
    GameManager& gm = on<GameManager>(Manager, "Manager");
    gm.levelmanager = LevelManager - 1;
    gm.LevelManagerSave();
}

void LevelPortal::saveInventory() {
    on<gorvo::Inventory>(Player, "Player").SaveInventory();
}

void LevelPortal::saveWorld() {
    on<SaveWorldCondition>(Manager, "Manager").SaveWorld();
}

void LevelPortal::makeOpenSound() {
    if (OpenSound) instantiate(OpenSound, transform().position(), transform().rotation());
}

void LevelPortal::DoSmthng() {
    if (!Active) return;
    bool bonus = object().name() == names::kBonusPortal;
    bool refusesForNow = Locked ? !pickedKey : bonus && on<CollectablesInventory>(Inventory, "Inventory").ItemCount < kBonusCollectables;
    if (refusesForNow) {
        if (Hint) Hint->setActive(true);
        startSequence(ShowHint());
        return;
    }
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

Sequence LevelPortal::ShowHint() {
    co_await wait(5);
    if (Hint) Hint->setActive(false);
}

Sequence LevelPortal::LevelSwitch() {
    co_await wait(1);
    on<GameManager>(Manager, "Manager").ShowAd();
    scenes().load(LevelManager);
}

struct LevelPortalFields {
    static void describe(ClassBuilder<LevelPortal>& c) {
        using P = LevelPortal;
        c.base<Interactive>();
        c.field("Hint", &P::Hint)
            .field("OpenSound", &P::OpenSound)
            .field("LoadPan", &P::LoadPan)
            .field("Locked", &P::Locked)
            .field("pickedKey", &P::pickedKey)
            .field("LevelManager", &P::LevelManager)
            .field("PortalIndex", &P::PortalIndex)
            .field("Open", &P::Open)
            .field("_animator", &P::_animator)
            .field("animator", &P::animator)
            .field("Manager", &P::Manager)
            .field("Player", &P::Player)
            .field("Inventory", &P::Inventory);
        c.op("BackToHausButton", &P::BackToHausButton)
            .op("ShowHint", &P::ShowHint)
            .op("LevelSwitch", &P::LevelSwitch);
    }
};

GORVO_REGISTER(LevelPortal) {
    LevelPortalFields::describe(c);
}

} // namespace gorvo
