// Ray and sphere casts: the first hit, layer masks, trigger volumes, and what a hit tells; and
// what a box placed anywhere overlaps.
#include "physics_fixture.h"

#include <algorithm>

namespace gorvo::physicstest {
namespace {

using PhysicsQueries = PhysicsFixture;

// Along +z from the origin: a window pane on "Ignore Raycast" at z 2, a door trigger volume at
// z 4, a wall at z 6 and another at z 8.
struct CorridorFixture : PhysicsFixture {
    void SetUp() override {
        PhysicsFixture::SetUp();
        // A ray from the origin meets the near faces at 1.95 (pane), 3.5 (volume), 5.9 (wall: 6
        // less half of 0.2) and 7.9 (far wall). The distances and ranges in the tests below rest
        // on these numbers.
        build = [](Scene& s) {
            boxAt(s, "Pane", {0, 0, 2}, {2, 2, 0.1f}).get<BoxCollider>()->layer = Layer{kIgnoreRaycastLayer};
            boxAt(s, "DoorVolume", {0, 0, 4}, {2, 2, 1}).get<BoxCollider>()->isTrigger = true;
            boxAt(s, "Wall", {0, 0, 6}, {2, 2, 0.2f});
            boxAt(s, "FarWall", {0, 0, 8}, {2, 2, 0.2f});
        };
    }
};
using PhysicsRays = CorridorFixture;

TEST_F(PhysicsRays, FirstHitPassesMaskedLayersAndTriggerVolumes) {
    load();
    // With no filter given, the default one applies: it passes the pane because of its layer and
    // the volume because it is a trigger, though both are nearer than the wall.
    auto hit = raycast(scene(), {0, 0, 0}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Wall");
    EXPECT_NEAR(hit->distance, 5.9f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 5.9f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
    EXPECT_EQ(hit->owner, hit->object) << "no body: the collider's own object";
}

TEST_F(PhysicsRays, MaskAndTriggerOptionsChooseWhatIsHit) {
    load();
    // A filter here is a layer mask and then whether triggers count. The two are independent:
    // opening every layer finds the pane but would still pass the volume, while letting triggers
    // in keeps the default layers, so the pane is passed and the volume answers. A null first
    // means that nothing may be hit.
    struct Case {
        const char* what;
        QueryFilter filter;
        const char* first;
    } cases[] = {
        {"every layer", {kAllLayers, false}, "Pane"},
        {"volumes too", {kDefaultQueryLayers, true}, "DoorVolume"},
        {"only layer 5", {LayerMask{1u << 5}, false}, nullptr},
    };
    for (auto& c : cases) {
        auto hit = raycast(scene(), {0, 0, 0}, {0, 0, 1}, 20, c.filter);
        if (!c.first) {
            EXPECT_FALSE(hit) << c.what;
            continue;
        }
        ASSERT_TRUE(hit) << c.what;
        EXPECT_EQ(hit->object->name(), c.first) << c.what;
    }
}

TEST_F(PhysicsRays, RangeAndAllHits) {
    load();
    // The wall's face is at 5.9, so 5.5 falls short of it; the volume at 3.5 is within range but
    // is not hit by default.
    EXPECT_FALSE(raycast(scene(), {0, 0, 0}, {0, 0, 1}, 5.5f)) << "the wall is beyond the range";
    // The direction has length 2, so this also covers one that is not normalised. Hits are
    // expected nearest first, triggers and the pane included.
    auto all = raycastAll(scene(), {0, 0, 0}, {0, 0, 2}, 20, {kAllLayers, true});
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].object->name(), "Pane");
    EXPECT_EQ(all[1].object->name(), "DoorVolume");
    EXPECT_EQ(all[2].object->name(), "Wall");
    EXPECT_EQ(all[3].object->name(), "FarWall");
    EXPECT_FALSE(raycast(scene(), {0, 0, 0}, {0, 0, 0}, 20)) << "no direction, no hit";
}

TEST_F(PhysicsRays, RayStartingInsideAColliderPassesOutOfIt) {
    load();
    // The ray starts at the centre of the wall, which spans z 5.9 to 6.1. Its far face must not
    // count as a hit on the way out, so the next collider answers.
    auto hit = raycast(scene(), {0, 0, 6}, {0, 0, 1}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "FarWall");
}

TEST_F(PhysicsQueries, RotatedColliderIsHitWhereItsObjectTurnedIt) {
    build = [](Scene& s) {
        GameObject& beam = boxAt(s, "Beam", {0, 0, 0}, {1, 1, 4});
        beam.transform().setEulerAngles({0, 90, 0}); // its length now lies along x
    };
    load();
    // The box is 1 wide and 4 long, so after the quarter turn it reaches 2 along x and 0.5 along
    // z. If the rotation were ignored, the two results would change places.
    auto alongX = raycast(scene(), {10, 0, 0}, {-1, 0, 0}, 20);
    ASSERT_TRUE(alongX);
    EXPECT_NEAR(alongX->point.x, 2.0f, 1e-3f);
    auto alongZ = raycast(scene(), {0, 0, 10}, {0, 0, -1}, 20);
    ASSERT_TRUE(alongZ);
    EXPECT_NEAR(alongZ->point.z, 0.5f, 1e-3f);
}

TEST_F(PhysicsQueries, HitOnAChildColliderNamesTheBodysObject) {
    build = [](Scene& s) {
        GameObject& player = s.create("FPSController");
        player.setTag("Player");
        auto& rb = player.add<RigidBody>();
        // Only the parent has a body, and the collider sits on the child. The hit must keep the
        // two apart: object is the child that was struck, owner the object that carries the body,
        // which is where the tag is found.
        rb.isKinematic = true;
        boxAt(s, "Torso", {0, 1, 0}, {0.5f, 1, 0.5f}, &player);
    };
    load();
    auto hit = raycast(scene(), {0, 1, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Torso");
    EXPECT_EQ(hit->owner->name(), "FPSController");
    ASSERT_NE(hit->body, nullptr);
    EXPECT_EQ(hit->owner->tag(), "Player");
}

// A sphere cast down onto a slope reports the slope's normal.
struct SlopeCase {
    const char* what;
    // True builds a ramp mesh, false a box turned by 45 degrees; both must give the same normal,
    // so one expectation serves the two shapes.
    bool mesh;
};

class PhysicsSphereCast : public PhysicsFixture, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(PhysicsSphereCast, DownASlopeReturnsTheSlopesNormal) {
    bool mesh = GetParam().mesh;
    build = [mesh](Scene& s) {
        GameObject& slope = s.create("Slope");
        if (mesh) {
            // A ramp 10 long rising 10 along +z: 45 degrees.
            auto& m = slope.add<MeshCollider>();
            m.mesh = MeshCollider::Shape::Ramp;
            m.size = {10, 10, 10};
        } else {
            slope.add<BoxCollider>().size = {10, 1, 20};
            slope.transform().setEulerAngles({-45, 0, 0}); // pitched up: rises along +z
        }
    };
    load();
    auto hit = sphereCast(scene(), {0, 20, 0}, 0.5f, {0, -1, 0}, 40);
    ASSERT_TRUE(hit) << GetParam().what;
    // The surface climbs towards +z, so its normal leans back towards -z: about (0, 0.707,
    // -0.707).
    Vec3 expected = glm::normalize(Vec3(0, 1, -1));
    EXPECT_NEAR(hit->normal.x, expected.x, 1e-3f) << GetParam().what;
    EXPECT_NEAR(hit->normal.y, expected.y, 1e-3f) << GetParam().what;
    EXPECT_NEAR(hit->normal.z, expected.z, 1e-3f) << GetParam().what;
    EXPECT_EQ(hit->object->name(), "Slope");
}

INSTANTIATE_TEST_SUITE_P(Shapes, PhysicsSphereCast,
                         ::testing::Values(SlopeCase{"pitched box", false}, SlopeCase{"ramp mesh", true}),
                         [](const auto& c) {
                             // The name comes from the flag and not from what, because a test name
                             // may not hold the space in "pitched box". Names must also be unique,
                             // so a further case with the same flag needs a different rule here.
                             return c.param.mesh ? std::string("Ramp") : std::string("Box");
                         });

TEST_F(PhysicsQueries, SphereCastIgnoresWhatItStartsIn) {
    // The player's ground probe starts inside its own capsule.
    build = [](Scene& s) {
        floor(s);
        GameObject& p = s.create("FPSController");
        p.transform().setPosition({0, 1, 0});
        p.add<CharacterCapsule>();
    };
    load();
    // The distance is how far the sphere's centre travels: from y 1 it comes to rest at y 0.5, its
    // radius above the floor, which makes 0.5.
    auto hit = sphereCast(scene(), {0, 1, 0}, 0.5f, {0, -1, 0}, 1.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Floor");
    EXPECT_NEAR(hit->distance, 0.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
}

// Rays and sphere casts among round things (a crowd of Gorvos): what they pass close by, start
// inside or graze. Each case names the first thing it must hit, or none.
TEST_F(PhysicsQueries, RaysAndSphereCastsAmongRoundThingsAndOnTheFloor) {
    build = [](Scene& s) {
        floor(s);
        GameObject& a = s.create("Upright"); // a capsule from y 0 to 2 at the origin, on a body
        a.transform().setPosition({0, 1, 0});
        auto& ca = a.add<CapsuleCollider>();
        ca.radius = 0.3f;
        // The height includes the rounded ends, so their centres are at y 0.3 and 1.7. The ray at
        // y 1.95 passes 0.25 above the upper one, where the cap is still sqrt(0.09 - 0.0625) =
        // 0.166 wide to each side; from x -2 it therefore hits at 1.834.
        ca.height = 2;
        a.add<RigidBody>().isKinematic = true;
        GameObject& b = s.create("Lying"); // along x at z 2, 0.5 up
        b.transform().setPosition({0, 0.5f, 2});
        auto& cb = b.add<CapsuleCollider>();
        cb.radius = 0.25f;
        cb.height = 3;
        // Lying along x, it spans x -1.5 to 1.5 and its top is at y 0.75, which gives the 1.5 from
        // its end and the 2.25 from y 3 above it.
        cb.direction = Axis::X;
        GameObject& ball = s.create("Ball");
        ball.transform().setPosition({2, 0.5f, 0});
        // A sphere of radius 0.25 touches the ball when their centres pass within 0.65 of each
        // other: 0.6 to the side reaches it, 0.66 misses.
        ball.add<SphereCollider>().radius = 0.4f;
    };
    load();
    struct Case {
        const char* what;
        // The direction need not have unit length, but distances are in world units along it. The
        // last row falls 0.85 while moving as far across, so it expects 0.85 * sqrt(2) = 1.202.
        Vec3 from, dir;
        float radius, range;
        const char* hit; // nullptr: nothing
        // Zero in a row that names a hit means that the distance is left unchecked.
        float distance;
    } cases[] = {
        {"down from inside the upright one: the floor", {0, 0.5f, 0}, {0, -1, 0}, 0, 1, "Floor", 0.5f},
        {"up out of the upright one: nothing", {0, 0.5f, 0}, {0, 1, 0}, 0, 5, nullptr, 0},
        {"at the upright one's side", {-2, 1, 0}, {1, 0, 0}, 0, 5, "Upright", 1.7f},
        {"a hair beside it", {-2, 1, 0.305f}, {1, 0, 0}, 0, 5, nullptr, 0},
        {"grazing its rounded top", {-2, 1.95f, 0}, {1, 0, 0}, 0, 5, "Upright", 1.834f},
        {"along the lying one from its end", {-3, 0.5f, 2}, {1, 0, 0}, 0, 5, "Lying", 1.5f},
        {"across the lying one", {0.9f, 3, 2}, {0, -1, 0}, 0, 5, "Lying", 2.25f},
        {"the ball, from inside the lying one", {1.4f, 0.5f, 2}, {0.6f, 0, -2}, 0, 5, "Ball", 0},
        {"a sphere just reaching the ball", {2.6f, 0.5f, -2}, {0, 0, 1}, 0.25f, 5, "Ball", 0},
        {"a sphere just missing it", {2.66f, 0.5f, -2}, {0, 0, 1}, 0.25f, 5, nullptr, 0},
        {"a sphere up out of the upright one", {0, 0.3f, 0}, {0, 1, 0}, 0.15f, 3, nullptr, 0},
        {"a sphere touching it, up past it", {0.4f, 0.3f, 0}, {0, 1, 0}, 0.15f, 3, nullptr, 0},
        {"a sphere beside it, up to the lying one", {0.9f, 0.0f, 2}, {0, 1, 0}, 0.1f, 3, "Lying", 0.15f},
        {"a sphere resting on the floor, up: nothing", {3, 0.15f, 3}, {0, 1, 0}, 0.15f, 2, nullptr, 0},
        {"one resting on it, along it: nothing", {3, 0.15f, 3}, {1, 0, 0}, 0.15f, 2, nullptr, 0},
        {"one sunk into it, up out of it: nothing", {3, 0.1f, 3}, {0, 1, 0}, 0.15f, 2, nullptr, 0},
        {"one above it, down: the floor", {3, 1, 3}, {0, -1, 0}, 0.15f, 2, "Floor", 0.85f},
        {"one above it, down and across: the floor", {3, 1, 3}, {1, -1, 0}, 0.15f, 2, "Floor", 1.202f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A radius of 0 marks a ray; other rows are swept as spheres.
        auto hit = c.radius > 0 ? sphereCast(scene(), c.from, c.radius, c.dir, c.range)
                                : raycast(scene(), c.from, c.dir, c.range);
        if (!c.hit) {
            // The message is evaluated only if the expectation fails, which is exactly when hit
            // holds something to name.
            EXPECT_FALSE(hit) << hit->object->name();
            continue;
        }
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object->name(), c.hit);
        if (c.distance > 0) {
            EXPECT_NEAR(hit->distance, c.distance, 5e-3f);
        }
    }
}

// A box asked where it would stand (a door's leaf that is switched off): what it touches or reaches
// into, a body's solids each once, with the casts' filter.
TEST_F(PhysicsQueries, ABoxOverlapsWhatItTouchesOrReachesIntoAndPassesWhatItClears) {
    build = [](Scene& s) {
        boxAt(s, "Wall", {0, 0, 0}, {0.2f, 2, 2}); // x from -0.1 to 0.1
        boxAt(s, "Volume", {0, 0, 5}, {1, 1, 1}).get<BoxCollider>()->isTrigger = true;
        boxAt(s, "Pane", {0, 0, 10}, {1, 1, 0.1f}).get<BoxCollider>()->layer = Layer{kIgnoreRaycastLayer};
        GameObject& gorvo = s.create("Gorvo");
        gorvo.transform().setPosition({0, 0, 15});
        gorvo.add<RigidBody>().isKinematic = true;
        auto& body = s.create("Body", &gorvo).add<CapsuleCollider>();
        body.radius = 0.3f;
        body.height = 1.8f;
        // The hat spans 1.0 to 1.2 above its parent and the capsule ends at 0.9. The query from y
        // 0.4 to 1.4 reaches both, and each collider must be listed though they share one body.
        boxAt(s, "Hat", {0, 1.1f, 0}, {0.4f, 0.2f, 0.4f}, &gorvo);
        boxAt(s, "Off", {0, 0, 20}, {1, 1, 1}).get<BoxCollider>()->setEnabled(false);
        GameObject& player = s.create("Player");
        player.transform().setPosition({0, 0, 25});
        auto& capsule = player.add<CharacterCapsule>();
        capsule.radius = 0.35f;
        capsule.height = 1.8f;
    };
    load();
    // Taken after the load, since the collider exists only then; the row that leaves the wall out
    // passes it as the filter's ignore.
    const Collider* wall = find("Wall")->get<BoxCollider>();
    struct Case {
        const char* what;
        // These are half extents, unlike the full sizes given to boxAt. At x 0.15 a half width of
        // 0.1 reaches in to 0.05, past the wall's face at 0.1; at 0.22 it stops at 0.12, two
        // centimetres short.
        Vec3 centre, half;
        // The turned row needs this: at x 0.6 the thin box reaches only to 0.55, but a quarter
        // turn swings its half length of 1 onto x, and it then reaches to -0.4, right through the
        // wall.
        float turn; // degrees about y
        QueryFilter filter;
        std::vector<std::string> found; // object names, sorted
    } cases[] = {
        {"reaching into the wall", {0.15f, 0, 0}, {0.1f, 0.5f, 0.5f}, 0, {}, {"Wall"}},
        {"two centimetres clear of it", {0.22f, 0, 0}, {0.1f, 0.5f, 0.5f}, 0, {}, {}},
        {"a thin one clear of it...", {0.6f, 0, 0}, {0.05f, 0.5f, 1}, 0, {}, {}},
        {"...turned across it", {0.6f, 0, 0}, {0.05f, 0.5f, 1}, 90, {}, {"Wall"}},
        {"the wall, left out", {0.15f, 0, 0}, {0.1f, 0.5f, 0.5f}, 0, {.ignore = wall}, {}},
        {"in a trigger volume", {0, 0, 5}, {0.2f, 0.2f, 0.2f}, 0, {}, {}},
        {"in it, volumes asked for", {0, 0, 5}, {0.2f, 0.2f, 0.2f}, 0, {.hitTriggers = true}, {"Volume"}},
        {"on a layer not tested", {0, 0, 10}, {0.5f, 0.5f, 0.5f}, 0, {}, {}},
        {"on it, every layer", {0, 0, 10}, {0.5f, 0.5f, 0.5f}, 0, {.layers = kAllLayers}, {"Pane"}},
        {"across a body's solids", {0, 0.9f, 15}, {1, 0.5f, 1}, 0, {}, {"Body", "Hat"}},
        {"where a collider is switched off", {0, 0, 20}, {1, 1, 1}, 0, {}, {}},
        {"on a character's capsule", {0, 0, 25.3f}, {0.5f, 0.5f, 0.1f}, 0, {}, {"Player"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> found;
        for (Collider* col : overlapBox(scene(), c.centre, c.half, angleAxis(c.turn, kUp), c.filter))
            found.push_back(col->object().name());
        // Sorting makes the comparison independent of the order of the results. Duplicates are
        // kept, so a collider reported twice fails the test.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found);
    }
    // The centre lies inside the wall, so a negative half extent must give an empty result by
    // itself and not be taken as its absolute value.
    EXPECT_TRUE(overlapBox(scene(), {0, 0, 0}, {-1, 1, 1}, identityQuat()).empty()) << "no such box";
}

} // namespace
} // namespace gorvo::physicstest
