/*
 * Fires projectiles from a muzzle and decides which of their contacts count. Shoot makes the
 * projectile, pushes it and hides the button until ActiveButtonDelay shows it again. In flight,
 * onFrame keeps the tag in step with the speed, onPhysicsStep notes the targets just ahead while
 * the tag is on, and onTriggerEnter relies on both to tell a hit from a mere touch.
 */
#include "game/bonus/cannon_player.h"

#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_checks.h"
#include "game/core/names.h"

#include <algorithm>

namespace gorvo {

void CannonPlayer::onFrame() {
    if (input().keyDown(Key::LeftAlt)) Shoot();
}

void CannonPlayer::Shoot() {
    Transform& muzzle = Cannon->transform();
    GameObject* shot = instantiate(Bullet, muzzle.position(), muzzle.rotation());
    // Thrown before the button is hidden, so a failed shot leaves it on screen.
    if (!shot) throwMissingReference(typeid(GameObject), "Bullet");
    bullet = refTo(shot);
    shot->require<RigidBody>("Bullet").addImpulse(muzzle.forward() * ShotForce);
    ShootButton->setActive(false);
    startSequence(ActiveButtonDelay());
}

Sequence CannonPlayer::ActiveButtonDelay() {
    // FireRate is a delay in seconds, not shots per second: 0.5 brings the button back after half
    // a second.
    co_await wait(FireRate);
    ShootButton->setActive(true);
}

void Bullet::onStart() {
    scene().destroy(object(), 4.0);
}

void Bullet::onFrame() {
    float speed = glm::length(require<RigidBody>("RigidBody").velocity());
    // Set anew each frame, so a projectile slowed to 7.9 loses the tag and one that speeds up to 8
    // gets it back.
    object().setTag(speed >= kKillSpeed ? names::kBulletTag : names::kUntagged);
}

bool Bullet::aimed(const GameObject& g) const {
    return std::any_of(aimedAt_.begin(), aimedAt_.end(), [&](const Ref<GameObject>& a) { return a.get() == &g; });
}

void Bullet::onPhysicsStep() {
    std::erase_if(aimedAt_, [](const Ref<GameObject>& g) { return !g; });
    if (!object().compareTag(names::kBulletTag)) return;
    RigidBody* body = object().get<RigidBody>();
    if (!body) return;
    Vec3 v = body->velocity();
    // The distance covered in one physics step: at 20 units a second and a step of 0.02 s, 0.4
    // units.
    float reach = glm::length(v) * static_cast<float>(time().fixedDeltaTime());
    if (reach <= 0) return;
    const SphereCollider* own = object().get<SphereCollider>();
    float radius = own ? own->radius * transform().lossyScale().x : 0.1f;
    QueryFilter filter{kAllLayers, true};
    // Goes through all the hits, not just the nearest, so a collider in front does not hide a
    // target behind it.
    for (const RayHit& hit : sphereCastAll(scene(), transform().position(), radius, v, reach, filter))
        if (hit.collider->isTrigger && hit.object->compareTag(names::kEnemyTag) && !aimed(*hit.object))
            aimedAt_.push_back(hit.object->ref());
}

void Bullet::onTriggerEnter(Collider& other) {
    // Goes by the tag from the last onFrame, not the speed now, so a projectile slowed by this
    // very contact still counts.
    if (!object().compareTag(names::kBulletTag)) return;
    GameObject& hit = other.object();
    if (!hit.compareTag(names::kEnemyTag) && !aimed(hit)) return;
    instantiate(BoxDebris, transform().position(), transform().rotation());
    scene().destroy(object());
}

GORVO_REGISTER(CannonPlayer) {
    using C = CannonPlayer;
    c.field("Cannon", &C::Cannon)
        .field("Bullet", &C::Bullet)
        .field("ShootButton", &C::ShootButton)
        .field("FireRate", &C::FireRate)
        .field("ShotForce", &C::ShotForce);
    c.op("Shoot", &C::Shoot).op("ActiveButtonDelay", &C::ActiveButtonDelay);
}

GORVO_REGISTER(Bullet) {
    c.field("BoxDebris", &Bullet::BoxDebris);
}

GORVO_SCENE_CHECK(cannon) {
    report.scene().forEach([&](GameObject& o) {
        for (auto* cannon : o.getAll<CannonPlayer>()) {
            if (!cannon->Cannon) report.warn(&o, "CannonPlayer", "Cannon", "no muzzle to fire from");
            // The scene gives the fire button to its instance of the cannon template.
            if (!cannon->ShootButton && !report.isTemplate())
                report.warn(&o, "CannonPlayer", "ShootButton", "no fire button");
            // Shoot needs the RigidBody to push; without the Bullet behaviour the projectile would
            // have no tag upkeep and no 4 s limit.
            GameObject* shot = cannon->Bullet.get();
            if (!shot)
                report.warn(&o, "CannonPlayer", "Bullet", "no projectile to fire");
            else if (!shot->get<RigidBody>() || !shot->get<Bullet>())
                report.warn(&o, "CannonPlayer", "Bullet", "the projectile needs a RigidBody and a Bullet");
            if (cannon->FireRate <= 0) report.warn(&o, "CannonPlayer", "FireRate", "the button never hides");
            if (cannon->ShotForce <= 0) report.warn(&o, "CannonPlayer", "ShotForce", "projectiles would not fly");
        }
        return true;
    });
}

} // namespace gorvo
