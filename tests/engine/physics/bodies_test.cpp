// Rigid bodies, constant forces, gravity and moving static colliders.
#include "engine/scene/instantiate.h"
#include "physics_fixture.h"

namespace gorvo::physicstest {
namespace {

using PhysicsBodies = PhysicsFixture;

TEST_F(PhysicsBodies, BoxFallsOntoTheFloorAndItsObjectFollows) {
    build = [](Scene& s) {
        floor(s);
        GameObject& b = boxAt(s, "Crate", {0, 3, 0}, Vec3(1));
        b.add<RigidBody>().mass = 2;
    };
    load();
    GameObject* crate = find("Crate");
    steps(10);
    float y = crate->transform().position().y;
    EXPECT_LT(y, 3.0f);
    EXPECT_LT(crate->get<RigidBody>()->velocity().y, -1.0f);
    // The fall of 2.5 m takes about 0.7 s, some 36 steps of 0.02 s, so 200 steps leave it time to
    // settle. At rest the centre of the 1 m box is half its height above the floor.
    steps(200);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(glm::length(crate->get<RigidBody>()->velocity()), 0.0f, 0.05f);
}

TEST_F(PhysicsBodies, ImpulseChangesVelocityByImpulseOverMassAtOnce) {
    build = [](Scene& s) {
        GameObject& b = boxAt(s, "Ball", {0, 0, 0}, Vec3(1));
        auto& rb = b.add<RigidBody>();
        rb.mass = 4;
        rb.useGravity = false;
    };
    load();
    auto* rb = find("Ball")->get<RigidBody>();
    // Up first, then forward, in one step: both add up.
    rb->addImpulse({0, 12, 0});
    rb->addImpulse({0, 0, 20});
    // Read before any step runs, so the change must come from the impulse itself: 12 / 4 = 3
    // upwards and 20 / 4 = 5 forwards. The second impulse adds to the first and does not replace
    // it.
    EXPECT_NEAR(rb->velocity().y, 3.0f, 1e-4f);
    EXPECT_NEAR(rb->velocity().z, 5.0f, 1e-4f);
    steps(50); // one second
    EXPECT_NEAR(find("Ball")->transform().position().z, 5.0f, 0.05f);
}

TEST_F(PhysicsBodies, ACopiedProjectileTakesItsImpulseAtOnce) {
    // The cannon copies its projectile template and pushes the copy in the same call.
    load();
    GameObject& t = scene().createDetached("Bullet");
    t.add<SphereCollider>().radius = 0.1f;
    auto& body = t.add<RigidBody>();
    body.mass = 0.5f;
    body.useGravity = false;
    EXPECT_FALSE(body.inWorld()) << "a template is not in the world";
    // The copy is live as soon as instantiate returns, without a step in between, so an impulse
    // given right here finds a body to act on.
    GameObject& shot = instantiate(scene(), t, Vec3(0, 1, 0), identityQuat());
    auto* rb = shot.get<RigidBody>();
    ASSERT_TRUE(rb->inWorld());
    rb->addImpulse({0, 0, 10});
    // 10 / 0.5 = 20 m/s, which shows that the copy took over the template's mass. Five steps are
    // 0.1 s, hence the 2 m below, with no gravity to bend the way.
    EXPECT_NEAR(rb->velocity().z, 20.0f, 1e-3f);
    steps(5);
    EXPECT_NEAR(shot.transform().position().z, 2.0f, 0.01f);
}

TEST_F(PhysicsBodies, KinematicBodyFollowsItsObjectAndIgnoresImpulses) {
    build = [](Scene& s) {
        floor(s);
        GameObject& lift = boxAt(s, "Lift", {0, 1, 0}, Vec3(1));
        lift.add<RigidBody>().isKinematic = true;
    };
    load();
    GameObject* lift = find("Lift");
    auto* rb = lift->get<RigidBody>();
    rb->addImpulse({0, 100, 0});
    steps(20);
    EXPECT_NEAR(lift->transform().position().y, 1.0f, 1e-5f) << "no gravity or impulse on a kinematic body";
    // While kinematic, the body takes its place from the object. After one step a ray from above
    // meets the box at its new top, 2 + 0.5 = 2.5.
    lift->transform().setPosition({3, 2, 0});
    steps(1);
    auto hit = raycast(scene(), {3, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->object().name(), "Lift");
    EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);

    // Released, it falls (the log pile's logs).
    rb->isKinematic = false;
    steps(100);
    EXPECT_NEAR(lift->transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsBodies, ConstantForceActsWhileEnabled) {
    build = [](Scene& s) {
        GameObject& b = boxAt(s, "Log", {0, 10, 0}, Vec3(1));
        b.add<RigidBody>().mass = 2;
        // Twice its weight: it rises against gravity.
        b.add<ConstantForce>().force = {0, 2 * 2 * 9.81f, 0};
    };
    load();
    GameObject* wood = find("Log");
    steps(50);
    // The force of 39.24 N less the weight of 19.62 N leaves 19.62 N on 2 kg, so one second adds
    // 9.81 m/s upwards.
    EXPECT_NEAR(wood->get<RigidBody>()->velocity().y, 9.81f, 0.1f);
    wood->get<ConstantForce>()->setEnabled(false);
    steps(50);
    // With the force off, gravity alone takes those 9.81 m/s away again in the next second. Were
    // the force still acting, the speed would have doubled.
    EXPECT_NEAR(wood->get<RigidBody>()->velocity().y, 0.0f, 0.1f);
}

TEST_F(PhysicsBodies, RotationFreezeStopsTurningFromAnOffCentreImpulse) {
    build = [](Scene& s) {
        for (const char* name : {"Free", "Frozen"}) {
            GameObject& b = boxAt(s, name, {name[1] == 'r' ? 0.0f : 5.0f, 0, 0}, Vec3(1));
            auto& rb = b.add<RigidBody>();
            rb.useGravity = false;
            rb.angularDrag = 0;
            bool frozen = std::string(name) == "Frozen";
            rb.freezeRotationX = rb.freezeRotationY = rb.freezeRotationZ = frozen;
        }
    };
    load();
    for (const char* name : {"Free", "Frozen"}) {
        auto* rb = find(name)->get<RigidBody>();
        Vec3 p = find(name)->transform().position();
        // The push along z lands half a metre to the side of the centre, so it has a lever arm and
        // turns the box about y. That is why the y angle is the one checked at the end.
        rb->addImpulseAtPoint({0, 0, 1}, p + Vec3(0.5f, 0, 0));
    }
    steps(5);
    EXPECT_GT(glm::length(find("Free")->get<RigidBody>()->angularVelocity()), 10.0f);
    EXPECT_NEAR(glm::length(find("Frozen")->get<RigidBody>()->angularVelocity()), 0.0f, 1e-4f);
    EXPECT_NEAR(find("Frozen")->transform().eulerAngles().y, 0.0f, 1e-3f);
}

TEST_F(PhysicsBodies, SpinAboutYTurnsTheObjectToTheRight) {
    build = [](Scene& s) {
        GameObject& b = boxAt(s, "Top", {0, 0, 0}, Vec3(1));
        auto& rb = b.add<RigidBody>();
        rb.useGravity = false;
        // Drag would slow the spin during the second that follows, and the turn would fall short
        // of a quarter.
        rb.angularDrag = 0;
    };
    load();
    // Angular velocity is in degrees per second: 90 over 50 steps of 0.02 s makes 90 degrees.
    find("Top")->get<RigidBody>()->setAngularVelocity({0, 90, 0});
    steps(50);
    // A quarter turn to the right: forward now points along +x.
    Vec3 f = find("Top")->transform().forward();
    EXPECT_NEAR(f.x, 1.0f, 0.02f);
    EXPECT_NEAR(f.z, 0.0f, 0.05f);
}

TEST_F(PhysicsBodies, SceneGravityComesFromTheSettings) {
    build = [](Scene& s) {
        s.setSettings({{"gravity", {0, -2, 0}}});
        boxAt(s, "Crate", {0, 0, 0}, Vec3(1)).add<RigidBody>();
    };
    load();
    EXPECT_EQ(gravity(scene()), Vec3(0, -2, 0));
    steps(50);
    // Nothing lies under the crate, so after one second of free fall its speed equals the scene's
    // gravity, -2 and not the default -9.81.
    EXPECT_NEAR(find("Crate")->get<RigidBody>()->velocity().y, -2.0f, 0.05f);
}

TEST_F(PhysicsBodies, BadGravityIsReportedAndTheDefaultKept) {
    build = [](Scene& s) {
        s.setSettings({{"gravity", "down"}});
        boxAt(s, "Crate", {0, 0, 0}, Vec3(1)).add<RigidBody>();
    };
    load();
    EXPECT_EQ(gravity(scene()), Vec3(0, -9.81f, 0));
    // The load goes on despite the bad value. This has to stop the test when the list is empty,
    // because the next line reads its first element.
    ASSERT_FALSE(warnings.empty());
    EXPECT_NE(warnings[0].find("gravity"), std::string::npos);
}

TEST_F(PhysicsBodies, MovingAStaticObjectByCodeMovesItsColliders) {
    build = [](Scene& s) {
        GameObject& door = s.create("Door");
        boxAt(s, "Leaf", {0, 1, 0}, {1, 2, 0.1f}, &door);
    };
    load();
    steps(1);
    ASSERT_TRUE(raycast(scene(), {0, 1, -5}, {0, 0, 1}, 10));
    // Only the parent is moved; the leaf, which holds the collider and has no body, goes along to
    // x 4. The ray through the old place must then miss, so no collider is left behind.
    find("Door")->transform().setPosition({4, 0, 0});
    steps(1);
    EXPECT_FALSE(raycast(scene(), {0, 1, -5}, {0, 0, 1}, 10));
    auto hit = raycast(scene(), {4, 1, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Leaf");
}

TEST_F(PhysicsBodies, ColliderFieldsChangedByCodeTakeEffectAtTheNextStep) {
    build = [](Scene& s) { boxAt(s, "Crate", {0, 0, 0}, Vec3(1)); };
    load();
    find("Crate")->get<BoxCollider>()->size = {4, 1, 1};
    steps(1);
    auto hit = raycast(scene(), {-10, 0, 0}, {1, 0, 0}, 20);
    ASSERT_TRUE(hit);
    // The box now reaches 4 / 2 = 2 m to each side, so the ray from the left stops at x -2. With
    // the old size it would have gone on to -0.5.
    EXPECT_NEAR(hit->point.x, -2.0f, 1e-3f);
}

} // namespace
} // namespace gorvo::physicstest

namespace gorvo::physicstest {
namespace {

TEST_F(PhysicsBodies, ColliderPutUnderABodyMovesWithItAndStaysWhenTakenOut) {
    build = [](Scene& s) {
        GameObject& cart = s.create("Cart");
        cart.add<RigidBody>().useGravity = false;
        cart.add<SphereCollider>().radius = 0.2f;
        boxAt(s, "Crate", {3, 0, 0}, Vec3(1));
    };
    load();
    GameObject* crate = find("Crate");
    crate->transform().setParent(find("Cart"));
    steps(1);
    // After the step the crate's collider belongs to the nearest body above it, though the crate
    // has none of its own.
    EXPECT_EQ(crate->get<BoxCollider>()->body(), find("Cart")->get<RigidBody>());
    find("Cart")->get<RigidBody>()->setVelocity({0, 0, 1});
    steps(50);
    auto hit = raycast(scene(), {3, 5, 1}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, crate);
    // A hit tells the two apart: object is the one holding the collider, owner the one whose body
    // carries it.
    EXPECT_EQ(hit->owner, find("Cart"));
    // Taken out, the crate keeps its place in the world, z 1 after one second at 1 m/s. It has no
    // body any more and stays there, while the cart rolls on to z 2.
    crate->transform().setParent(nullptr);
    steps(50);
    EXPECT_EQ(crate->get<BoxCollider>()->body(), nullptr);
    EXPECT_NEAR(crate->transform().position().z, 1.0f, 0.05f);
    EXPECT_NEAR(find("Cart")->transform().position().z, 2.0f, 0.05f);
}

} // namespace
} // namespace gorvo::physicstest
