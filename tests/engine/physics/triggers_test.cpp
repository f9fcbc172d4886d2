// Trigger volumes: the enter, stay, leave sequence, which pairs report, and what deactivation,
// disabling, destruction and copying do to an overlap.
#include "engine/scene/instantiate.h"
#include "physics_fixture.h"
#include "tests/support/case_name.h"

namespace gorvo::physicstest {
namespace {

using PhysicsTriggers = PhysicsFixture;
using V = std::vector<std::string>;

// A static volume "Volume" at the origin and a probe "Probe" far from it.
struct VolumeFixture : PhysicsFixture {
    // The builder is only stored here and runs when the scene is built. Sizes are full widths: the
    // volume of size 2 spans -1..1 on each axis, and the probe at x = 10 spans 9.75..10.25, so the
    // two start well apart.
    void SetUp() override {
        PhysicsFixture::SetUp();
        build = [this](Scene& s) {
            GameObject& v = boxAt(s, "Volume", {0, 0, 0}, Vec3(2));
            v.get<BoxCollider>()->isTrigger = true;
            record(v);
            GameObject& p = boxAt(s, "Probe", {10, 0, 0}, Vec3(0.5f));
            p.get<BoxCollider>()->isTrigger = true;
            record(p);
            if (extra) extra(s);
        };
    }
    std::function<void(Scene&)> extra;
    // Looks the object up by name on each call, so it works only while a loaded scene holds a
    // probe. A test that destroys the probe must not call this afterwards.
    GameObject& probe() { return *find("Probe"); }
};

using PhysicsTriggerVolume = VolumeFixture;

// Compares whole logs, so the order counts too: both sides hear the enter before either hears a
// stay, and the step that brings the enter already brings the first stay.
TEST_F(PhysicsTriggerVolume, EnterThenStayEveryStepThenLeaveToBothSides) {
    load();
    steps(2);
    EXPECT_TRUE(take().empty());
    probe().transform().setPosition({0, 0, 0});
    steps(1);
    EXPECT_EQ(take(),
              (V{"Volume enter Probe", "Probe enter Volume", "Volume stay Probe", "Probe stay Volume"}));
    // Two sides times three steps makes six lines. This also relies on the take() above having
    // emptied the log, or the four lines of the entering step would be counted again.
    steps(3);
    EXPECT_EQ(take().size(), 6u) << "a stay to each side at every step";
    // The step that finds the pair apart reports the leave alone, with no last stay before it.
    probe().transform().setPosition({10, 0, 0});
    steps(1);
    EXPECT_EQ(take(), (V{"Volume leave Probe", "Probe leave Volume"}));
    steps(2);
    EXPECT_TRUE(take().empty());
}

// Hiding the whole object silences its recorder along with its collider, so only the volume's side
// of the leave is logged. Compare the disabled collider below, where both sides are heard.
TEST_F(PhysicsTriggerVolume, DeactivatedProbeLeavesAndEntersAgainWhenShown) {
    load();
    probe().transform().setPosition({0, 0, 0});
    steps(1);
    take();
    probe().setActive(false);
    steps(1);
    // The hidden object's behaviours are off; the volume hears of it.
    EXPECT_EQ(take(), (V{"Volume leave Probe"}));
    // The leave comes once. Further steps with the probe still hidden add nothing.
    steps(2);
    EXPECT_TRUE(take().empty());
    // The probe has not moved since it was hidden, so this enter comes from its being shown. The
    // check looks for one line because the same step may log others.
    probe().setActive(true);
    steps(1);
    EXPECT_TRUE(contains(take(), "Volume enter Probe"));
}

// Only the collider goes off here. The probe's object and its recorder stay active, so the probe
// still hears its own leave.
TEST_F(PhysicsTriggerVolume, DisabledColliderLeavesBothSides) {
    load();
    probe().transform().setPosition({0, 0, 0});
    steps(1);
    take();
    probe().get<BoxCollider>()->setEnabled(false);
    steps(1);
    EXPECT_EQ(take(), (V{"Volume leave Probe", "Probe leave Volume"}));
    probe().get<BoxCollider>()->setEnabled(true);
    steps(1);
    EXPECT_TRUE(contains(take(), "Volume enter Probe"));
}

// Destruction differs from hiding and disabling: the volume, though still there, gets no leave.
// Code that counts who is inside can't rely on a leave for a destroyed object.
TEST_F(PhysicsTriggerVolume, DestroyedColliderEndsItsOverlapsWithoutAReport) {
    load();
    probe().transform().setPosition({0, 0, 0});
    steps(1);
    // Drops the enter and stay lines, so that a line found after the destruction can only come
    // from it.
    take();
    scene().destroyNow(probe());
    steps(2);
    EXPECT_TRUE(take().empty());
}

TEST_F(PhysicsTriggerVolume, ACopyMadeInsideEntersAtTheNextStep) {
    load();
    steps(1);
    // The copy, 0.5 wide at x = 0.5, spans 0.25..0.75 and lies within the volume. The original
    // stays at x = 10 and adds no lines of its own.
    GameObject& copy = instantiate(scene(), probe(), Vec3(0.5f, 0, 0), identityQuat());
    // Copy and original must be told apart in the log, so the name is set before the step that
    // reports the enter.
    copy.setName("Copy");
    EXPECT_TRUE(take().empty());
    steps(1);
    EXPECT_TRUE(contains(take(), "Volume enter Copy"));
}

TEST_F(PhysicsTriggerVolume, VolumeShownAroundAProbeIsEnteredAgain) {
    // A waypoint switched on under the enemy counts as a new arrival.
    load();
    probe().transform().setPosition({0, 0, 0});
    steps(1);
    take();
    // The mirror of the hidden probe: now the volume's recorder is the silent one, and the probe
    // hears the leave.
    find("Volume")->setActive(false);
    steps(1);
    EXPECT_EQ(take(), (V{"Probe leave Volume"}));
    find("Volume")->setActive(true);
    steps(1);
    EXPECT_TRUE(contains(take(), "Probe enter Volume"));
}

TEST_F(PhysicsTriggerVolume, ExcludedLayersNeitherEnterNorStayAndAChangeTakesEffectAtTheNextStep) {
    // The probe is on "Enemy"; a volume that excludes it, as a Gorvo's reach excludes the others.
    const Layer enemy{static_cast<std::uint8_t>(layerFromName("Enemy"))};
    extra = [&](Scene& s) {
        GameObject& other = boxAt(s, "Other", {10, 0, 0}, Vec3(0.5f));
        other.get<BoxCollider>()->isTrigger = true;
        record(other);
    };
    load();
    probe().get<BoxCollider>()->layer = enemy;
    find("Other")->get<BoxCollider>()->layer = enemy;
    find("Volume")->get<BoxCollider>()->excludeLayers = LayerMask{1u << static_cast<int>(enemy)};
    steps(1);
    probe().transform().setPosition({0, 0, 0});
    find("Other")->transform().setPosition({0.2f, 0, 0});
    steps(2);
    // The two probes still meet each other: only the volume looks away.
    std::vector<std::string> seen = take();
    EXPECT_TRUE(contains(seen, "Probe enter Other"));
    for (const std::string& e : seen) EXPECT_EQ(e.find("Volume"), std::string::npos) << e;
    // Excluded by the probe's own side too: a volume on an excluded layer is passed over.
    find("Volume")->get<BoxCollider>()->excludeLayers = LayerMask{0};
    probe().get<BoxCollider>()->excludeLayers = LayerMask{1u << 0};
    steps(1);
    std::vector<std::string> got = take();
    EXPECT_TRUE(contains(got, "Volume enter Other"));
    EXPECT_FALSE(contains(got, "Volume enter Probe"));
    probe().get<BoxCollider>()->excludeLayers = LayerMask{0};
    steps(1);
    EXPECT_TRUE(contains(take(), "Volume enter Probe"));
}

// Which pairs report: a table of a static trigger volume and one other collider placed inside it.
struct PairCase {
    // Serves as the failure message and, with its spaces replaced, as the name of the test.
    const char* what;
    // Applied to the other object's box. The bare capsule case has no box, so there the flag has
    // no effect.
    bool otherTrigger;
    // Selects how the other object is built and whether it is moved after the first step.
    enum Mover { Static, MovedByCode, DynamicBody, KinematicBody, CarriedByCapsule, Capsule } mover;
    bool reports;
};

class PhysicsTriggerPairs : public PhysicsFixture, public ::testing::WithParamInterface<PairCase> {};

// Builds the volume and the one other object the case asks for, lets a step pass, moves what the
// case moves, and then looks for the enter in the whole log. The volume, of size 4, spans -2..2.
TEST_P(PhysicsTriggerPairs, Reports) {
    const PairCase& c = GetParam();
    build = [&](Scene& s) {
        GameObject& v = boxAt(s, "Volume", {0, 0, 0}, Vec3(4));
        v.get<BoxCollider>()->isTrigger = true;
        record(v);
        // A box moved by code must start outside. Had it started inside, the case would not show
        // that the move itself makes it report.
        Vec3 start = c.mover == PairCase::MovedByCode ? Vec3(10, 0, 0) : Vec3(0);
        GameObject* other = nullptr;
        if (c.mover == PairCase::Capsule) {
            other = &s.create("Other");
            other->add<CharacterCapsule>().height = 1;
        } else if (c.mover == PairCase::CarriedByCapsule) {
            GameObject& player = s.create("Player");
            player.transform().setPosition({10, 0, 0});
            player.add<CharacterCapsule>().height = 1;
            other = &boxAt(s, "Other", Vec3(0), Vec3(0.5f), &player);
        } else {
            // The static, dynamic and kinematic cases start at the origin, already inside the
            // volume, and nothing moves them. For these the body alone decides whether the pair
            // reports.
            other = &boxAt(s, "Other", start, Vec3(0.5f));
        }
        // The bare capsule has no BoxCollider, hence the test for null.
        if (auto* b = other->get<BoxCollider>()) b->isTrigger = c.otherTrigger;
        if (c.mover == PairCase::DynamicBody || c.mover == PairCase::KinematicBody) {
            auto& rb = other->add<RigidBody>();
            // Without this a dynamic body would begin to fall out of the place the case puts it
            // in.
            rb.useGravity = false;
            rb.isKinematic = c.mover == PairCase::KinematicBody;
        }
    };
    load();
    steps(1);
    // Moved only after a step, so the collider has already been in the world as a static one when
    // its position changes.
    if (c.mover == PairCase::MovedByCode) find("Other")->transform().setPosition({0, 0, 0});
    if (c.mover == PairCase::CarriedByCapsule) find("Player")->transform().setPosition({0, 0, 0});
    steps(2);
    // Reads the log without emptying it in between, since the enter may come at the first step for
    // a body that starts inside, or later for one that is moved in.
    EXPECT_EQ(contains(log, "Volume enter Other"), c.reports) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, PhysicsTriggerPairs,
                         ::testing::Values(
                             // two static colliders never report, however they overlap
                             PairCase{"static solid", false, PairCase::Static, false},
                             PairCase{"static volume", true, PairCase::Static, false},
                             // a volume without a body, moved by code (it counts as moving from then on)
                             PairCase{"volume moved by code", true, PairCase::MovedByCode, true},
                             PairCase{"solid moved by code", false, PairCase::MovedByCode, true},
                             PairCase{"dynamic body", false, PairCase::DynamicBody, true},
                             PairCase{"kinematic body", false, PairCase::KinematicBody, true},
                             // the player's probe: a volume carried by the character capsule
                             PairCase{"volume carried by a capsule", true, PairCase::CarriedByCapsule, true},
                             PairCase{"the capsule itself", false, PairCase::Capsule, true}),
                         testsupport::CaseWhat{});

TEST_F(PhysicsTriggers, ChildColliderOfABodyReportsWithItsOwnObjectAndTellsItsBody) {
    Collider* seen = nullptr;
    struct Catch : Behaviour {
        // Points at the test's local variable, so the collider handed to the callback can be
        // examined after the steps.
        Collider** seen;
        void onTriggerEnter(Collider& o) override { *seen = &o; }
    };
    build = [&](Scene& s) {
        GameObject& v = boxAt(s, "Volume", {0, 0, 0}, Vec3(4));
        v.get<BoxCollider>()->isTrigger = true;
        v.add<Catch>().seen = &seen;
        GameObject& enemy = s.create("Enemy");
        auto& rb = enemy.add<RigidBody>();
        rb.useGravity = false;
        // The hand has a collider but no body. Its body is the one on the parent, and the recorder
        // sits on the parent too.
        boxAt(s, "Hand", {0, 0, 0}, Vec3(0.5f), &enemy);
        record(enemy);
    };
    load();
    steps(2);
    // The lines below dereference the pointer, so the test has to stop here if no enter came.
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->object().name(), "Hand");
    ASSERT_NE(seen->body(), nullptr);
    EXPECT_EQ(seen->body()->object().name(), "Enemy");
    // The collider's own object is the hand, but its owner is the object that holds the body.
    EXPECT_EQ(seen->owner().name(), "Enemy");
    // The body's object hears of it too.
    EXPECT_TRUE(contains(log, "Enemy enter Volume"));
}

// The sphere is a trigger, so the pair would be a candidate but for the shared body. Nothing else
// is in the scene, which is why the log as a whole must be empty.
TEST_F(PhysicsTriggers, CollidersOfOneBodyNeverReportWithEachOther) {
    build = [this](Scene& s) {
        GameObject& e = s.create("Enemy");
        e.add<RigidBody>().useGravity = false;
        e.add<CapsuleCollider>();
        auto& t = e.add<SphereCollider>();
        t.isTrigger = true;
        t.radius = 1;
        record(e);
    };
    load();
    steps(3);
    EXPECT_TRUE(log.empty());
}

// Two kinematic bodies inside one static volume: moving one out ends that pair only, while the
// other stays inside.
TEST_F(PhysicsTriggers, KinematicBodyMovedOutLeavesWhileAnotherStaysInside) {
    build = [this](Scene& s) {
        GameObject& v = boxAt(s, "Volume", {0, 0, 0}, Vec3(4));
        v.get<BoxCollider>()->isTrigger = true;
        record(v);
        // The boxes span -0.75..-0.25 and 0.25..0.75, both within the volume's -2..2 and clear of
        // each other. Neither is a trigger, so the lines come from the volume's pairs alone.
        for (auto [name, x] : {std::pair{"Stayer", -0.5f}, std::pair{"Leaver", 0.5f}}) {
            GameObject& b = boxAt(s, name, {x, 0, 0}, Vec3(0.5f));
            auto& rb = b.add<RigidBody>();
            rb.useGravity = false;
            rb.isKinematic = true;
        }
    };
    load();
    steps(2);
    ASSERT_TRUE(contains(log, "Volume enter Stayer"));
    ASSERT_TRUE(contains(log, "Volume enter Leaver"));
    // Both enters are confirmed first and then dropped, so the checks below see only what follows
    // the move.
    take();
    find("Leaver")->transform().setPosition({10, 0, 0});
    steps(2);
    V got = take();
    EXPECT_TRUE(contains(got, "Volume leave Leaver"));
    EXPECT_FALSE(contains(got, "Volume stay Leaver"));
    EXPECT_TRUE(contains(got, "Volume stay Stayer"));
    EXPECT_FALSE(contains(got, "Volume leave Stayer"));
}

// A lone collider of the scene's layout moved while it was out of the world (its object hidden or
// the collider off) has moved since the load: shown inside a static volume, it enters. Hidden
// and shown where it was (inside from the start), it is as static as before and never reports.
TEST_F(PhysicsTriggers, ColliderMovedWhileOutOfTheWorldCountsAsMoving) {
    struct Case {
        const char* what;
        float startX; // the volume spans -1..1
        // A plain function pointer: the lambdas below capture nothing and get the crate and the
        // fixture as arguments.
        void (*act)(GameObject& crate, PhysicsFixture& f);
        bool enters;
    };
    const Case cases[] = {
        {"moved in while hidden", 10,
         [](GameObject& c, PhysicsFixture& f) {
             c.setActive(false);
             // This step runs with the crate hidden, so the move that follows happens while it is
             // already out of the world.
             f.steps(1);
             c.transform().setPosition({0.5f, 0, 0});
             f.steps(1);
             c.setActive(true);
         },
         true},
        {"moved in while its collider is off", 10,
         [](GameObject& c, PhysicsFixture& f) {
             c.get<BoxCollider>()->setEnabled(false);
             f.steps(1);
             c.transform().setPosition({0.5f, 0, 0});
             c.get<BoxCollider>()->setEnabled(true);
         },
         true},
        {"moved in and hidden in one frame", 10,
         [](GameObject& c, PhysicsFixture& f) {
             // No step runs between the move and the hiding, so no step sees the crate shown at
             // its new place before it is hidden. The move must still count.
             c.transform().setPosition({0.5f, 0, 0});
             c.setActive(false);
             f.steps(1);
             c.setActive(true);
         },
         true},
        {"hidden and shown where it was", 0.5f,
         [](GameObject& c, PhysicsFixture& f) {
             c.setActive(false);
             f.steps(1);
             c.setActive(true);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one log, and an enter left over from an earlier case would make the last
        // one fail.
        log.clear();
        build = [this, &c](Scene& s) {
            GameObject& v = boxAt(s, "Volume", {0, 0, 0}, Vec3(2));
            v.get<BoxCollider>()->isTrigger = true;
            record(v);
            boxAt(s, "Crate", {c.startX, 0, 0}, Vec3(0.5f));
        };
        load();
        // Lets the crate settle as a static collider before the case acts on it. In the last case
        // it already overlaps the volume here, spanning 0.25..0.75, and still reports nothing.
        steps(2);
        c.act(*find("Crate"), *this);
        steps(2);
        EXPECT_EQ(contains(log, "Volume enter Crate"), c.enters);
    }
}

// The zone spans 2.5..3.5 in height and the rock has a radius of 0.25, so the overlap runs from a
// centre height of 3.75 down to 2.25. The rock starts at 6, clear of it.
TEST_F(PhysicsTriggers, FallingBodyPassesThroughAVolume) {
    build = [this](Scene& s) {
        floor(s);
        GameObject& v = boxAt(s, "Zone", {0, 3, 0}, {4, 1, 4});
        v.get<BoxCollider>()->isTrigger = true;
        record(v);
        GameObject& b = s.create("Rock");
        b.transform().setPosition({0, 6, 0});
        b.add<SphereCollider>().radius = 0.25f;
        b.add<RigidBody>();
    };
    load();
    // The steps must cover the fall past the whole zone, or the last line would be a stay instead
    // of the leave.
    steps(150);
    V got = take();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "Zone enter Rock");
    EXPECT_EQ(got.back(), "Zone leave Rock");
    // More than three lines means the enter, at least two stays and the leave: the rock was seen
    // inside over several steps.
    EXPECT_GT(got.size(), 3u);
}

} // namespace
} // namespace gorvo::physicstest
