// Trigger events against the geometry: small random scenes of boxes or spheres (static, lone and
// moved by code, on kinematic bodies that turn dynamic now and then, under a kinematic body,
// carried by a character capsule) that move, teleport, hide and switch their colliders off, step
// by step. At every step the pairs that stay are the pairs that overlap, give or take a margin:
// no stay of a pair that has come apart (a lost leave), none missing of one that overlaps.
#include "physics_fixture.h"

#include <random>
#include <set>

namespace gorvo::physicstest {
namespace {

enum class Kind { Static, KinematicBody, Lone, UnderABody, DynamicVolume, Carried, Count };

struct Thing {
    std::string name;
    Kind kind;
    bool trigger;
    Vec3 half; // half extents (a sphere's radius: x)
    Vec3 at{0};
    bool moved = false, hidden = false, off = false;
    // The object that moves (a body or capsule above the collider, or its own) and the collider's.
    std::string mover() const { return kind == Kind::UnderABody || kind == Kind::Carried ? name + "P" : name; }
    std::string collider() const { return kind == Kind::UnderABody || kind == Kind::Carried ? name + "P/" + name : name; }
    bool isStatic() const { return kind == Kind::Static || (kind == Kind::Lone && !moved); }
};

// Plays one random scene; false (with the test's failures) at the first step that disagrees.
bool play(int seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    auto anywhere = [&] { return Vec3(uniform(-3, 3), uniform(-3, 3), uniform(-3, 3)); };
    const bool spheres = seed % 2 == 0;
    // One scene in five runs long and quiet, so that dynamic bodies come to rest and sleep.
    const bool quiet = seed % 5 == 0;
    std::vector<Thing> things;
    for (int i = 0, n = 3 + seed % 5; i < n; ++i) {
        Kind k = static_cast<Kind>(rng() % static_cast<unsigned>(Kind::Count));
        bool trigger = rng() % 2 || k == Kind::Static || k == Kind::DynamicVolume || k == Kind::Carried;
        things.push_back({"B" + std::to_string(i), k, trigger, Vec3(uniform(0.2f, 1.5f), uniform(0.2f, 1.5f), uniform(0.2f, 1.5f))});
        things.back().at = anywhere();
    }
    std::vector<std::string> log;
    Runtime rt{1};
    rt.scenes().add({"Random", [&](Scene& s, std::vector<std::string>&) {
                         for (Thing& t : things) {
                             GameObject* parent = nullptr;
                             if (t.kind == Kind::UnderABody || t.kind == Kind::Carried) {
                                 parent = &s.create(t.mover());
                                 parent->transform().setPosition(t.at);
                                 if (t.kind == Kind::Carried) {
                                     auto& capsule = parent->add<CharacterCapsule>();
                                     capsule.radius = 0.2f;
                                     capsule.height = 0.5f;
                                 } else {
                                     auto& rb = parent->add<RigidBody>();
                                     rb.useGravity = false;
                                     rb.isKinematic = true;
                                 }
                             }
                             GameObject& o = s.create(t.name, parent);
                             if (!parent) o.transform().setPosition(t.at);
                             Collider* c = nullptr;
                             if (spheres) {
                                 auto& sphere = o.add<SphereCollider>();
                                 sphere.radius = t.half.x;
                                 c = &sphere;
                             } else {
                                 auto& box = o.add<BoxCollider>();
                                 box.size = t.half * 2.0f;
                                 c = &box;
                             }
                             c->isTrigger = t.trigger;
                             if (t.kind == Kind::KinematicBody || t.kind == Kind::DynamicVolume) {
                                 auto& rb = o.add<RigidBody>();
                                 rb.useGravity = false;
                                 rb.isKinematic = t.kind == Kind::KinematicBody;
                                 // Boxes stay square to the axes when something pushes them.
                                 rb.freezeRotationX = rb.freezeRotationY = rb.freezeRotationZ = true;
                             }
                             o.add<Recorder>().log = &log;
                         }
                         return true;
                     }});
    EXPECT_TRUE(rt.loadNow(0));
    auto find = [&](const std::string& path) { return rt.scene()->findPath(path); };
    rt.frame(rt.time().fixedDeltaTime() + 1e-6);
    for (int step = 0; step < (quiet ? 400 : 100); ++step) {
        for (Thing& t : things) {
            if (t.kind == Kind::Static || rng() % (quiet ? 200 : 3)) continue;
            t.at = rng() % 2 ? t.at + Vec3(uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f), uniform(-0.5f, 0.5f)) : anywhere();
            t.moved = true;
            Transform& m = find(t.mover())->transform();
            m.setPosition(t.at);
            if (spheres && rng() % 2) m.setRotation(eulerToQuat({uniform(0, 360), uniform(0, 360), uniform(0, 360)}));
        }
        for (Thing& t : things) {
            unsigned r = rng() % (quiet ? 400 : 12);
            if (r == 0) find(t.mover())->setActive(!(t.hidden = !t.hidden));
            if (r == 1) find(t.collider())->get<Collider>()->setEnabled(!(t.off = !t.off));
            if (r == 2 && t.kind == Kind::KinematicBody) {
                RigidBody& rb = *find(t.collider())->get<RigidBody>();
                rb.isKinematic = !rb.isKinematic;
            }
        }
        // Contacts are found where things are as the step begins (pushed bodies move after).
        for (Thing& t : things) {
            Vec3 p = find(t.collider())->transform().position();
            if (!t.hidden && glm::length(p - t.at) > 1e-4f) t.moved = true;
            t.at = p;
        }
        std::set<std::string> overlap, close;
        for (const Thing& a : things)
            for (const Thing& b : things) {
                if (&a == &b || !(a.trigger || b.trigger) || (a.isStatic() && b.isStatic())) continue;
                if (a.hidden || b.hidden || a.off || b.off) continue;
                Vec3 d = glm::abs(a.at - b.at) - (a.half + b.half);
                float apart = spheres ? glm::length(a.at - b.at) - a.half.x - b.half.x : std::max({d.x, d.y, d.z});
                std::string pair = a.name + " stay " + b.name;
                if (apart < -0.12f) overlap.insert(pair);
                else if (apart < 0.12f) close.insert(pair);
            }
        log.clear();
        rt.frame(rt.time().fixedDeltaTime() + 1e-6);
        std::set<std::string> stays;
        for (const std::string& l : log)
            if (l.find(" stay ") != std::string::npos && l.back() != 'P') stays.insert(l); // not the capsules
        for (const std::string& p : overlap)
            EXPECT_TRUE(stays.count(p)) << "scene " << seed << ", step " << step << ": no stay of " << p;
        for (const std::string& p : stays)
            EXPECT_TRUE(overlap.count(p) || close.count(p)) << "scene " << seed << ", step " << step << ": " << p
                                                           << " apart";
        if (::testing::Test::HasFailure()) return false;
    }
    return true;
}

TEST(PhysicsTriggerGeometry, StaysAreThePairsThatOverlap) {
    for (int seed = 1; seed <= 400; ++seed)
        if (!play(seed)) return;
}

} // namespace
} // namespace gorvo::physicstest
