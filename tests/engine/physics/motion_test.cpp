// What moves each collider, as the world tells it (Collider::motion): what --dump-physics prints.
#include "physics_fixture.h"

namespace gorvo::physicstest {
namespace {

using ColliderMotions = PhysicsFixture;

TEST_F(ColliderMotions, EachColliderNamesWhatMovesIt) {
    build = [](Scene& s) {
        boxAt(s, "Wall", {0, 0, 0}, Vec3(1));
        boxAt(s, "Pushed", {3, 0, 0}, Vec3(1));
        boxAt(s, "Shown", {6, 0, 0}, Vec3(1)).setActive(false);
        boxAt(s, "Off", {9, 0, 0}, Vec3(1)).get<BoxCollider>()->setEnabled(false);
        boxAt(s, "Crate", {0, 5, 0}, Vec3(1)).add<RigidBody>();
        boxAt(s, "Lift", {3, 5, 0}, Vec3(1)).add<RigidBody>().isKinematic = true;
        // Out of the world, a collider still names the body it would have.
        GameObject& cart = s.create("Cart");
        cart.add<RigidBody>().isKinematic = true;
        boxAt(s, "Lid", {0, 1, 0}, Vec3(1), &cart).get<BoxCollider>()->setEnabled(false);
        GameObject& player = s.create("Player");
        player.transform().setPosition({0, 1, -6});
        player.add<CharacterCapsule>();
        GameObject& probe = s.create("Probe", &player);
        auto& sphere = probe.add<SphereCollider>();
        sphere.isTrigger = true;
    };
    load();
    // After the load: a collider shown for the first time, and a static one moved by code.
    find("Shown")->setActive(true);
    find("Pushed")->transform().setPosition({3, 0, 1});
    steps(1);

    struct Row {
        const char* path;
        ColliderMotion motion;
    };
    const Row rows[] = {
        {"Wall", ColliderMotion::Static},
        {"Pushed", ColliderMotion::Moving},
        {"Shown", ColliderMotion::Moving},
        {"Off", ColliderMotion::Static},
        {"Crate", ColliderMotion::DynamicBody},
        {"Lift", ColliderMotion::KinematicBody},
        {"Cart/Lid", ColliderMotion::KinematicBody},
        {"Player", ColliderMotion::Character},
        {"Player/Probe", ColliderMotion::Carried},
    };
    for (const Row& r : rows) {
        GameObject* o = find(r.path);
        ASSERT_NE(o, nullptr) << r.path;
        EXPECT_EQ(o->get<Collider>()->motion(), r.motion) << r.path;
    }
    EXPECT_EQ(find("Player/Probe")->get<Collider>()->carrier(), find("Player")->get<CharacterCapsule>());
    EXPECT_EQ(find("Wall")->get<Collider>()->carrier(), nullptr);
}

} // namespace
} // namespace gorvo::physicstest
