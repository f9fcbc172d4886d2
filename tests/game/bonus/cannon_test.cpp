// The cannon, its fire button and the projectiles: what counts as a hit and what does not.
#include "bonus_fixture.h"
#include "game/bonus/cannon_player.h"

#include <glm/geometric.hpp>

namespace gorvo::bonustest {
namespace {

using BonusCannon = BonusFixture;

CannonPlayer& cannon(BonusFixture& f) {
    return *f.obj("FPSController").get<CannonPlayer>();
}

TEST_F(BonusCannon, TheButtonFiresAlongTheMuzzleAndHidesForFireRateWhileAltFiresAtAnyRate) {
    load();
    GameObject& button = obj("UI/Fire");
    button.get<Button>()->click();
    ASSERT_EQ(count("Shot"), 1);
    GameObject& shot = *all("Shot").front();
    Transform& muzzle = obj("FPSController/Muzzle").transform();
    EXPECT_EQ(shot.transform().position(), muzzle.position());
    // The impulse (40 N·s on 2 kg) is a change of speed at once, along the muzzle's forward axis.
    Vec3 v = shot.get<RigidBody>()->velocity();
    EXPECT_NEAR(glm::length(v), 20, 1e-3f);
    EXPECT_NEAR(glm::dot(glm::normalize(v), muzzle.forward()), 1, 1e-5f);
    EXPECT_FALSE(button.activeSelf());

    // The key fires while the button is hidden, every press.
    seconds(0.1);
    pressKey(Key::LeftAlt);
    pressKey(Key::LeftAlt);
    pressKey(Key::LeftAlt);
    EXPECT_EQ(count("Shot"), 4);
    EXPECT_FALSE(button.activeSelf());
    seconds(0.5 - 0.1 - 6.0 / 60 - 1.0 / 60); // just before FireRate after the click
    EXPECT_FALSE(button.activeSelf());
    frames(2);
    // The click's delay shows it again, although the key's later shots hid it meanwhile (each shot
    // runs its own delay).
    EXPECT_TRUE(button.activeSelf());
}

TEST_F(BonusCannon, AProjectileKeepsItsTemplatesTagUntilItsFirstFrameThenTakesItFromItsSpeed) {
    load();
    cannon(*this).Shoot();
    GameObject& shot = *all("Shot").front();
    EXPECT_EQ(shot.tag(), "Projectile");
    frames(1);
    EXPECT_EQ(shot.tag(), "Bullet"); // 20 m/s
    shot.get<RigidBody>()->setVelocity({0, 0, 8.0f});
    frames(1);
    EXPECT_EQ(shot.tag(), "Bullet"); // 8 still counts
    shot.get<RigidBody>()->setVelocity({0, 0, 7.9f});
    frames(1);
    EXPECT_EQ(shot.tag(), "Untagged");
    seconds(3.8);
    EXPECT_EQ(count("Shot"), 1);
    seconds(0.2);
    EXPECT_EQ(count("Shot"), 0); // 4 s at most
}

// A stand-in Gorvo from the spawner, standing `metres` ahead of the muzzle, its trigger sphere on
// the line of fire.
FixtureGorvo& gorvoAhead(BonusFixture& f, float metres) {
    Transform& muzzle = f.obj("FPSController/Muzzle").transform();
    Vec3 at = muzzle.position() + muzzle.forward() * metres - Vec3{0, 1, 0};
    for (const char* point : {"Points/A", "Points/B"}) f.obj(point).transform().setPosition(at);
    f.spawner().Spawn();
    return *f.spawner().enemy->get<FixtureGorvo>();
}

TEST_F(BonusCannon, AFastProjectileKillsAGorvoAndBurstsAndASecondOneFindsItDying) {
    load();
    FixtureGorvo& gorvo = gorvoAhead(*this, 5);
    GameObject& enemy = gorvo.object();
    cannon(*this).Shoot();
    seconds(0.5);
    EXPECT_EQ(gorvo.deaths, 1);
    EXPECT_EQ(enemy.tag(), "Untagged");
    EXPECT_EQ(count("Shot"), 0);  // ended where it hit
    EXPECT_EQ(count("Burst"), 1); // and left its burst
    EXPECT_EQ(record().gorvoCounter, 1);

    cannon(*this).Shoot(); // reaches the dying Gorvo: it is no enemy any more
    seconds(0.2);
    EXPECT_EQ(gorvo.deaths, 1);
    EXPECT_EQ(record().gorvoCounter, 1);
    EXPECT_EQ(count("Burst"), 1);
    EXPECT_EQ(count("Shot"), 1); // flies on
    auto kills = events("enemy_killed");
    ASSERT_EQ(kills.size(), 1u);
    EXPECT_EQ(kills[0]["score"], 1);
    EXPECT_EQ(kills[0]["object"], "Gorvo");
}

TEST_F(BonusCannon, ASlowProjectileRollingIntoAGorvoNeitherKillsNorBursts) {
    load();
    FixtureGorvo& gorvo = gorvoAhead(*this, 3);
    cannon(*this).ShotForce = 12; // 6 m/s on 2 kg: never dangerous
    cannon(*this).Shoot();
    seconds(1.5);
    EXPECT_EQ(gorvo.deaths, 0);
    EXPECT_EQ(gorvo.object().tag(), "Enemy");
    EXPECT_EQ(count("Burst"), 0);
    EXPECT_EQ(record().gorvoCounter, 0);
}

} // namespace
} // namespace gorvo::bonustest
