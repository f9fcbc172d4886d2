#pragma once
// The cannon on the player's view in the bonus level, and its projectile. The fire button (its
// click bound to Shoot in the scene data) hides for FireRate seconds after each shot; the left
// Alt key fires at any rate.
#include "engine/core/behaviour.h"
#include "engine/scene/registry.h"

#include <vector>

namespace gorvo {

class CannonPlayer : public Behaviour {
public:
    Ref<GameObject> Cannon; // the muzzle: projectiles leave along its forward axis
    Template Bullet;
    Ref<GameObject> ShootButton;
    float FireRate = 0;
    float ShotForce = 0;

    void Shoot();
    Sequence ActiveButtonDelay();

    Ref<GameObject> lastBullet() const { return bullet; }

protected:
    void onFrame() override;

private:
    Ref<GameObject> bullet; // the projectile fired last
};

// A projectile counts (tag "Bullet") only while it flies at 8 units a second or more; hitting a
// Gorvo then leaves a burst and ends it. It lives 4 s at most.
class Bullet : public Behaviour {
public:
    static constexpr float kKillSpeed = 8.0f;
    Template BoxDebris;

protected:
    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onTriggerEnter(Collider& other) override;

private:
    // Gorvos whose volume this projectile was about to enter while it counted. The older of two
    // colliders hears of their contact first, so a Gorvo has usually died of the projectile (and
    // lost its tag) by the time the projectile hears of it; one it was aimed at still counts.
    std::vector<Ref<GameObject>> aimedAt_;
    bool aimed(const GameObject& g) const;
};

} // namespace gorvo
