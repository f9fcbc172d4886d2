#include "game/interaction/doors.h"

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_checks.h"
#include "game/enemy/ai_character_control.h"
#include "game/enemy/hide_trigger.h"
#include "game/flow/game_manager.h"
#include "game/flow/names.h"

namespace gorvo {

void Doors::onStart() {
    animator = object().getRef<Animator>();
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    Manager = refTo(scene().findWithTag(names::kGameManagerTag));
    Enemy = refTo(scene().findWithTag(names::kEnemyTag));
    obtainActionButton();
    if (Locked && Hint) Hint->setActive(false);
}

void Doors::DoSmthng() {
    if (!Active) return;
    if (Locked) {
        if (!pickedKey) {
            if (Hint) Hint->setActive(true);
            startSequence(ShowHint());
            return;
        }
        // A locked door that has its key only swings; its blocker, the player's tag and the
        // button stay as they are.
        if (!LevelDoor) {
            if (Open) {
                animator->setTrigger(names::kClose);
                Open = false;
            } else {
                animator->setTrigger(names::kOpen);
                Open = true;
            }
        }
        if (MetalDoor) {
            animator->setTrigger(names::kOpen);
            Open = true;
            startSequence(NextLevel());
        }
        return;
    }
    if (LevelDoor) return;
    if (Open)
        close();
    else
        open();
}

void Doors::close() {
    animator->setTrigger(names::kClose);
    Open = false;
    setBlocker(false);
    if (!HideTrigger) return;
    auto* hide = HideTrigger->get<gorvo::HideTrigger>();
    if (!hide) throwMissingReference(typeid(gorvo::HideTrigger), "HideTrigger");
    if (!hide->Drobed) return;
    // Shut in from inside: Gorvo can no longer see or catch the player.
    Player->setTag(names::kUntagged);
    stopEnemy();
}

void Doors::open() {
    animator->setTrigger(names::kOpen);
    Open = true;
    setBlocker(true);
    Player->setTag(names::kPlayerTag);
    ActionButton->setActive(false);
    if (NeedUnlock) {
        startSequence(UnlockDelay());
        setBlocker(false);
        ActionButton->setActive(false);
    }
    if (object().name() == names::kMagicDrobe) {
        ClosetOpenTrigger->setActive(false);
        setEnabled(false);
        object().remove(*this);
    }
}

void Doors::setBlocker(bool on) {
    auto* box = object().get<BoxCollider>();
    if (!box) throwMissingReference(typeid(BoxCollider), "BoxCollider");
    box->setEnabled(on);
}

void Doors::stopEnemy() {
    // Scenes without Gorvo (or before he is released) have no "Enemy".
    if (!Enemy) return;
    auto* brain = Enemy->get<AICharacterControl>();
    if (!brain) throwMissingReference(typeid(AICharacterControl), "Enemy");
    brain->StopMethod();
}

Sequence Doors::ShowHint() {
    co_await wait(5);
    if (Hint) Hint->setActive(false);
}

Sequence Doors::NextLevel() {
    co_await wait(4);
    auto* gm = Manager->get<GameManager>();
    if (!gm) throwMissingReference(typeid(GameManager), "Manager");
    gm->nextLevel();
}

Sequence Doors::UnlockDelay() {
    co_await wait(2);
    NeedUnlock->setActive(true);
    scene().destroy(object());
}

void Doors::onTriggerEnter(Collider& other) {
    Interactive::onTriggerEnter(other);
    if (other.object().name() == names::kAIThirdPersonController && !Locked && !Open) {
        animator->setTrigger(names::kOpen);
        Open = true;
    }
}

void Doors::onTriggerLeave(Collider& other) {
    Interactive::onTriggerLeave(other);
    if (other.object().name() == names::kAIThirdPersonController && !Locked && Open && !Drobe) {
        animator->setTrigger(names::kClose);
        Open = false;
    }
}

struct DoorsFields {
    static void describe(ClassBuilder<Doors>& c) {
        c.base<Interactive>();
        c.field("_animator", &Doors::_animator)
            .field("animator", &Doors::animator)
            .field("Player", &Doors::Player)
            .field("Hint", &Doors::Hint)
            .field("Manager", &Doors::Manager)
            .field("Open", &Doors::Open)
            .field("Locked", &Doors::Locked)
            .field("pickedKey", &Doors::pickedKey)
            .field("LevelDoor", &Doors::LevelDoor)
            .field("MetalDoor", &Doors::MetalDoor)
            .field("Drobe", &Doors::Drobe)
            .field("HideTrigger", &Doors::HideTrigger)
            .field("Enemy", &Doors::Enemy)
            .field("NeedUnlock", &Doors::NeedUnlock)
            .field("ClosetOpenTrigger", &Doors::ClosetOpenTrigger);
        c.op("ShowHint", &Doors::ShowHint).op("NextLevel", &Doors::NextLevel).op("UnlockDelay", &Doors::UnlockDelay);
    }
};

GORVO_REGISTER(Doors) {
    DoorsFields::describe(c);
}

} // namespace gorvo

namespace gorvo {

GORVO_SCENE_CHECK(wardrobeDoors) {
    report.scene().forEach([&](GameObject& o) {
        for (Doors* d : o.getAll<Doors>()) {
            if (d->HideTrigger && !d->HideTrigger->get<gorvo::HideTrigger>())
                report.warn(&o, "Doors", "HideTrigger",
                            d->HideTrigger->path() + " has no HideTrigger: shutting the wardrobe stops there");
            if (!o.get<BoxCollider>())
                report.warn(&o, "Doors", "", "the door has no box collider of its own to switch");
        }
        return true;
    });
}

} // namespace gorvo
