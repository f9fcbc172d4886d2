// The character capsule: grounding, sliding, steps, ledges, thin walls and the capsule-hit hook.
#include "physics_fixture.h"

namespace gorvo::physicstest {
namespace {

// A room: floor (top at y 0), a wall along x = 3, a step of `stepHeight` from z = 2 on, and a
// ledge: the floor ends at z = -5 with a lower floor 2 m down. The capsule (radius 0.4, height 1.8,
// centred on its object) stands at the origin.
struct CapsuleFixture : PhysicsFixture {
    float stepHeight = 0.2f;
    std::vector<CapsuleHit> hits;

    void SetUp() override {
        PhysicsFixture::SetUp();
        build = [this](Scene& s) {
            boxAt(s, "Floor", {0, -0.5f, 2.5f}, {20, 1, 15});
            boxAt(s, "Lower", {0, -2.5f, -15}, {20, 1, 20});
            boxAt(s, "Wall", {3.5f, 2, 0}, {1, 4, 40});
            boxAt(s, "Step", {-3, stepHeight / 2, 5}, {4, stepHeight, 6});
            GameObject& p = s.create("FPSController");
            p.transform().setPosition({0, 0.9f + 0.02f, 0});
            auto& c = p.add<CharacterCapsule>();
            c.radius = 0.4f;
            c.height = 1.8f;
            record(p).hits = &hits;
        };
    }
    CharacterCapsule& cap() { return *find("FPSController")->get<CharacterCapsule>(); }
    Vec3 pos() { return find("FPSController")->transform().position(); }
    // Walks like the player's controller: a stick-to-ground speed while grounded, gravity otherwise.
    void walk(Vec3 velocity, int n, float stick = 10) {
        Vec3 v = velocity;
        for (int i = 0; i < n; ++i) {
            if (cap().grounded())
                v.y = -stick;
            else
                v.y += -9.81f * 0.02f;
            cap().move(v * 0.02f);
        }
    }
};

using PhysicsCapsule = CapsuleFixture;

TEST_F(PhysicsCapsule, StandsGroundedOnTheFloor) {
    load();
    CollisionSides sides = cap().move({0, -0.2f, 0});
    EXPECT_TRUE(cap().grounded());
    EXPECT_TRUE(sides.onlyBelow());
    EXPECT_NEAR(pos().y, 0.9f + cap().skinWidth, 0.005f);
    EXPECT_NEAR(cap().velocity().y, 0.0f, 0.5f);
}

TEST_F(PhysicsCapsule, SlidesAlongAWallItWalksInto) {
    load();
    walk({0, 0, 0}, 2);
    hits.clear();
    // Towards the wall at 45 degrees: it ends against the wall and keeps going along it.
    walk({3, 0, 3}, 50);
    Vec3 p = pos();
    EXPECT_NEAR(p.x, 3.0f - 0.4f - cap().skinWidth, 0.01f);
    EXPECT_GT(p.z, 2.0f);
    EXPECT_TRUE(cap().collisionSides().sides);
    EXPECT_TRUE(cap().grounded());
    // The hook heard of the wall from the side: its normal points back along -x.
    bool wall = false;
    for (auto& h : hits)
        if (h.collider->object().name() == "Wall") {
            wall = true;
            EXPECT_NEAR(h.normal.x, -1.0f, 1e-3f);
            EXPECT_EQ(h.body, nullptr);
            EXPECT_NEAR(glm::length(h.moveDirection), 1.0f, 1e-4f);
        }
    EXPECT_TRUE(wall);
}

TEST_F(PhysicsCapsule, ClimbsAStepLowerThanItsStepOffset) {
    load();
    walk({0, 0, 0}, 2);
    walk({-2, 0, 3}, 80); // onto the step's top
    EXPECT_NEAR(pos().y, stepHeight + 0.9f + cap().skinWidth, 0.01f);
    EXPECT_TRUE(cap().grounded());
}

TEST_F(PhysicsCapsule, IsStoppedByAStepHigherThanItsStepOffset) {
    stepHeight = 0.5f;
    load();
    walk({0, 0, 0}, 2);
    walk({0, 0, 0}, 1);
    find("FPSController")->transform().setPosition({-3, 0.92f, 0});
    walk({0, 0, 3}, 80);
    EXPECT_NEAR(pos().y, 0.9f + cap().skinWidth, 0.01f);
    EXPECT_LE(pos().z, 2.0f - 0.4f);
    EXPECT_GT(pos().z, 1.4f);
}

TEST_F(PhysicsCapsule, WalksOffALedgeFallsAndLands) {
    load();
    walk({0, 0, 0}, 2);
    bool fell = false;
    for (int i = 0; i < 200 && !fell; ++i) {
        walk({0, 0, -3}, 1);
        fell = !cap().grounded();
    }
    ASSERT_TRUE(fell);
    EXPECT_LT(pos().z, -5.0f + 0.4f + 0.1f);
    walk({0, 0, -3}, 100);
    EXPECT_TRUE(cap().grounded());
    EXPECT_NEAR(pos().y, -2.0f + 0.9f + cap().skinWidth, 0.01f);
}

TEST_F(PhysicsCapsule, ThinWallStopsAFastMove) {
    build = [build = build](Scene& s) {
        build(s);
        boxAt(s, "Pane", {0, 1, 1.5f}, {4, 3, 0.02f});
    };
    load();
    walk({0, 0, 0}, 2);
    // 50 m/s for one step: a metre past the pane if nothing stopped it.
    cap().move({0, 0, 2.5f});
    EXPECT_LT(pos().z, 1.5f - 0.4f);
    EXPECT_TRUE(cap().collisionSides().sides);
    // Falling fast onto the floor does not go through it either.
    find("FPSController")->transform().setPosition({0, 10, -1});
    cap().move({0, -30, 0});
    EXPECT_NEAR(pos().y, 0.9f + cap().skinWidth, 0.01f);
}

TEST_F(PhysicsCapsule, HookLetsTheControllerPushALooseBox) {
    // The player's controller pushes bodies it walks into with an impulse at the hit point.
    struct Pusher : Behaviour {
        void onCapsuleHit(const CapsuleHit& h) override {
            if (h.body && !h.body->isKinematic)
                h.body->addImpulseAtPoint(h.capsule->velocity() * 0.1f, h.point);
        }
    };
    build = [build = build](Scene& s) {
        build(s);
        GameObject& box = boxAt(s, "Crate", {0, 0.5f, 2}, Vec3(1));
        box.add<RigidBody>().mass = 0.2f;
        s.findPath("FPSController")->add<Pusher>();
    };
    load();
    steps(20);
    walk({0, 0, 0}, 2);
    hits.clear();
    for (int i = 0; i < 80; ++i) {
        walk({0, 0, 2}, 1);
        steps(1);
    }
    bool crate = false;
    for (auto& h : hits)
        if (h.collider->object().name() == "Crate") {
            crate = true;
            ASSERT_NE(h.body, nullptr);
        }
    EXPECT_TRUE(crate);
    EXPECT_GT(find("Crate")->transform().position().z, 2.3f);
}

TEST_F(PhysicsCapsule, DoesNotCollideWithWhatItCarries) {
    build = [build = build](Scene& s) {
        build(s);
        GameObject* p = s.findPath("FPSController");
        boxAt(s, "PlayerView", {0, 0, 0.5f}, Vec3(1), p).get<BoxCollider>()->isTrigger = true;
        boxAt(s, "Backpack", {0, 0, -0.5f}, Vec3(0.5f), p);
    };
    load();
    walk({0, 0, 0}, 2);
    walk({0, 0, 2}, 10);
    EXPECT_NEAR(pos().z, 0.4f, 0.02f);
}

// Past the end of a thin door leaf, close enough to touch its edge: the capsule goes on along it
// (a sweep from within the skin of such an edge met it at once, each time, and held it there).
TEST_F(PhysicsCapsule, WalksOnPastTheEdgeOfAThinLeafItBrushes) {
    build = [build = build](Scene& s) {
        build(s);
        boxAt(s, "Leaf", {0, 1.05f, 1.0f}, {1.1f, 2.1f, 0.05f});
        s.findPath("FPSController")->get<CharacterCapsule>()->radius = 0.35f;
    };
    // From beside the leaf's end (x -0.55, z 0.975), heading east and a little south, as the bot
    // walked out of the owner's room, a few frame times.
    for (float dt : {1 / 60.0f, 1 / 30.0f, 1 / 20.0f}) {
        load();
        find("FPSController")->transform().setPosition({-0.86f, 0.92f, 0.79f});
        cap().move({0, -0.1f, 0});
        Vec3 dir = glm::normalize(Vec3{0.959f, 0, -0.285f});
        for (int i = 0; i < static_cast<int>(1.0f / dt); ++i) cap().move((dir * 3.0f + Vec3(0, -10, 0)) * dt);
        EXPECT_GT(pos().x, 0.5f) << "frame time " << dt << ": held at " << pos().x << ", " << pos().z;
    }
}

} // namespace
} // namespace gorvo::physicstest
