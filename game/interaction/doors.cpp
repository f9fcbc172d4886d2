#include "game/interaction/doors.h"

#include "engine/anim/animator.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_checks.h"
#include "game/core/names.h"
#include "game/enemy/ai_character_control.h"
#include "game/enemy/hide_trigger.h"
#include "game/flow/game_manager.h"

namespace gorvo {

namespace {
constexpr const char* kHinge = "Hinge";
constexpr const char* kClosedState = "Closed";

// People: the player's capsule, and the capsule of a body (Gorvo's).
bool isSomeone(const Collider& c) {
    return c.kind() == ColliderKind::Character || (c.kind() == ColliderKind::Capsule && c.body() != nullptr);
}
} // namespace

void Doors::onStart() {
    animator = object().getRef<Animator>();
    // Looked up once and kept: close() may take this tag away, and open() must still reach the
    // player to give it back.
    Player = refTo(scene().findWithTag(names::kPlayerTag));
    Manager = refTo(scene().findWithTag(names::kGameManagerTag));
    Enemy = refTo(scene().findWithTag(names::kEnemyTag));
    obtainActionButton();
    if (Locked && Hint) Hint->setActive(false);
    // Only colliders that are solid and enabled now are collected, so setLeaves never switches on
    // a trigger or a collider that started disabled.
    if (GameObject* hinge = object().transform().find(kHinge))
        for (Collider* c : hinge->getInChildren<Collider>())
            if (!c->isTrigger && c->enabled()) leaves_.push_back(refTo(*c));
}

void Doors::onFrame() {
    Interactive::onFrame();
    // Once the swing back has ended (and no new swing is asked for), the leaf blocks again as
    // soon as nobody stands in it.
    if (!leavesLoose_ || !animator) return;
    if (!animator->isCurrentState(kClosedState) || animator->inTransition() ||
        animator->getTrigger(names::kOpen))
        return;
    if (someoneInLeaf()) return;
    setLeaves(true);
}

void Doors::swing(bool open) {
    animator->setTrigger(open ? names::kOpen : names::kClose);
    Open = open;
    setLeaves(false);
}

void Doors::setLeaves(bool solid) {
    leavesLoose_ = !solid;
    for (auto& c : leaves_)
        if (c) c->setEnabled(solid);
}

// Where each leaf would stand if it were solid now (it is switched off while loose).
bool Doors::someoneInLeaf() const {
    const QueryFilter everyLayer{.layers = kAllLayers};
    for (auto& leaf : leaves_) {
        auto* box = dynamic_cast<BoxCollider*>(leaf.get());
        if (!box) continue;
        const Transform& t = box->object().transform();
        Vec3 half = box->size * 0.5f * glm::abs(t.lossyScale());
        for (Collider* c : overlapBox(scene(), t.transformPoint(box->center), half, t.rotation(), everyLayer))
            if (isSomeone(*c)) return true;
    }
    return false;
}

void Doors::DoSmthng() {
    if (!Active) return;
    if (Locked) {
        if (!pickedKey) {
            refuseWithHint();
            return;
        }
        // A locked door that has its key only swings; its blocker, the player's tag and the
        // button stay as they are.
        if (!LevelDoor) swing(!Open);
        if (MetalDoor) {
            swing(true);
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
    swing(false);
    setBlocker(false);
    if (!HideTrigger) return;
    if (!HideTrigger->require<gorvo::HideTrigger>("HideTrigger").Drobed) return;
    // Shut in from inside: Gorvo can no longer see or catch the player.
    Player->setTag(names::kUntagged);
    stopEnemy();
}

void Doors::open() {
    swing(true);
    setBlocker(true);
    Player->setTag(names::kPlayerTag);
    // The player is still in range, so the Use button stays: a touch player closes the door (or
    // shuts himself into the wardrobe) with it, as E would. Doors that are done with on this
    // opening hide it.
    if (NeedUnlock) {
        startSequence(UnlockDelay());
        setBlocker(false);
        ActionButton->setActive(false);
    }
    // The wardrobe that opens the way behind it is done with once it has.
    if (ClosetOpenTrigger) {
        ActionButton->setActive(false);
        ClosetOpenTrigger->setActive(false);
        setEnabled(false);
        object().remove(*this);
    }
}

void Doors::setBlocker(bool on) {
    require<BoxCollider>("BoxCollider").setEnabled(on);
}

void Doors::stopEnemy() {
    // Scenes without Gorvo have no "Enemy"; one held back (the attic, the pantry) has no chase
    // to call off, nor the navigation agent to send him anywhere.
    if (!Enemy || !Enemy->activeInHierarchy()) return;
    Enemy->require<AICharacterControl>("Enemy").StopMethod();
}

Sequence Doors::NextLevel() {
    co_await wait(4);
    Manager->require<GameManager>("Manager").nextLevel();
}

Sequence Doors::UnlockDelay() {
    co_await wait(2);
    // The replacement is switched on first, because destroying this object ends the door and its
    // sequence with it.
    NeedUnlock->setActive(true);
    scene().destroy(object());
}

void Doors::onTriggerEnter(Collider& other) {
    Interactive::onTriggerEnter(other);
    if (other.object().name() == names::kAIThirdPersonController && !Locked && !Open) swing(true);
}

void Doors::onTriggerLeave(Collider& other) {
    Interactive::onTriggerLeave(other);
    if (other.object().name() == names::kAIThirdPersonController && !Locked && Open && !Drobe) swing(false);
}

struct DoorsFields {
    static void describe(ClassBuilder<Doors>& c) {
        c.base<Interactive>();
        c.field("_animator", &Doors::_animator)
            .field("animator", &Doors::animator)
            .field("Player", &Doors::Player)
            .field("Manager", &Doors::Manager)
            .field("Open", &Doors::Open);
        Doors::describeLock(c);
        c.field("LevelDoor", &Doors::LevelDoor)
            .field("MetalDoor", &Doors::MetalDoor)
            .field("Drobe", &Doors::Drobe)
            .field("HideTrigger", &Doors::HideTrigger)
            .field("Enemy", &Doors::Enemy)
            .field("NeedUnlock", &Doors::NeedUnlock)
            .field("ClosetOpenTrigger", &Doors::ClosetOpenTrigger);
        c.op("NextLevel", &Doors::NextLevel).op("UnlockDelay", &Doors::UnlockDelay);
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
                            d->HideTrigger->path() +
                                " has no HideTrigger: shutting the wardrobe stops there");
            if (!o.get<BoxCollider>())
                report.warn(&o, "Doors", "", "the door has no box collider of its own to switch");
        }
        return true;
    });
}

} // namespace gorvo
