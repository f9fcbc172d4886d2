// Navigation: the mesh a scene builds, agents finding their way, and the rules for unreachable
// destinations, agents off the mesh and scenes without ground, and the mesh following the level
// geometry shown, hidden or moved after it was built.
#include "../physics/physics_fixture.h"
#include "app/physics_dump.h"
#include "engine/nav/nav.h"

#include <cmath>

namespace gorvo::physicstest {
namespace {

float horizontalDistance(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// A floor 30 m square (top at y 0) with a wall 20 m long across its middle (z 0).
struct NavFixture : PhysicsFixture {
    void SetUp() override {
        PhysicsFixture::SetUp();
        build = [this](Scene& s) {
            boxAt(s, "Floor", {0, -0.5f, 0}, {30, 1, 30});
            boxAt(s, "Wall", {0, 1, 0}, {20, 2, 1});
            if (extra) extra(s);
        };
    }
    std::function<void(Scene&)> extra;
    static NavAgent& agentAt(Scene& s, const char* name, Vec3 p) {
        GameObject& o = s.create(name);
        o.transform().setPosition(p);
        return o.add<NavAgent>();
    }
    NavAgent& agent(const char* name = "Gorvo") { return *find(name)->get<NavAgent>(); }
};

using NavAgents = NavFixture;

TEST_F(NavAgents, ReachesADestinationAroundAnObstacleAndStops) {
    extra = [](Scene& s) {
        auto& a = agentAt(s, "Gorvo", {0, 0, -5});
        a.stoppingDistance = 1.0f;
    };
    load();
    EXPECT_TRUE(navMeshInfo(scene()).built);
    Vec3 goal{0, 0, 5};
    ASSERT_TRUE(agent().setDestination(goal));
    steps(2);
    EXPECT_TRUE(agent().hasPath());
    float first = agent().remainingDistance();
    EXPECT_GT(first, 15.0f) << "the way round the wall, not through it";
    float last = first;
    int rises = 0;
    for (int i = 0; i < 600; ++i) {
        steps(1);
        float r = agent().remainingDistance();
        if (r > last + 0.05f) ++rises;
        last = r;
    }
    EXPECT_EQ(rises, 0) << "the remaining distance only falls";
    EXPECT_LE(last, 1.0f + 0.05f);
    Vec3 p = find("Gorvo")->transform().position();
    EXPECT_LE(distance(p, goal), 1.0f + 0.1f);
    EXPECT_GT(distance(p, goal), 0.5f) << "it stops at its stopping distance, not on the goal";
    EXPECT_NEAR(glm::length(agent().desiredVelocity()), 0.0f, 0.05f);
}

TEST_F(NavAgents, UnreachableDestinationLeadsToTheNearestReachablePoint) {
    extra = [](Scene& s) {
        // A tall crate: its top is walkable but nothing leads up to it.
        boxAt(s, "Crate", {8, 1.5f, 8}, {4, 3, 4});
        agentAt(s, "Gorvo", {-8, 0, 8});
    };
    load();
    ASSERT_TRUE(agent().setDestination({8, 3, 8}));
    steps(500);
    EXPECT_TRUE(agent().hasPath());
    EXPECT_LT(agent().remainingDistance(), 0.5f);
    Vec3 p = find("Gorvo")->transform().position();
    EXPECT_NEAR(p.y, 0.0f, 0.3f);
    // At the foot of the crate (2 m from its centre to its sides, and the agent's radius).
    float fromCentre = std::max(std::fabs(p.x - 8), std::fabs(p.z - 8));
    EXPECT_GT(fromCentre, 2.0f);
    EXPECT_LT(fromCentre, 3.0f);
}

TEST_F(NavAgents, AgentOffTheMeshHasNoPathUntilItsObjectComesBack) {
    extra = [](Scene& s) {
        agentAt(s, "Gorvo", {0, 50, -5});
        agentAt(s, "Hovering", {0, 1.2f, -5});
    };
    load();
    EXPECT_FALSE(agent().isOnNavMesh());
    EXPECT_TRUE(agent("Hovering").isOnNavMesh()) << "placed on the floor below";
    EXPECT_TRUE(agent().setDestination({5, 0, -5}));
    steps(10);
    EXPECT_FALSE(agent().hasPath());
    EXPECT_TRUE(std::isinf(agent().remainingDistance()));
    EXPECT_EQ(agent().desiredVelocity(), Vec3(0));
    EXPECT_EQ(find("Gorvo")->transform().position(), Vec3(0, 50, -5));
    find("Gorvo")->transform().setPosition({0, 0, -5});
    steps(200);
    EXPECT_LT(horizontalDistance(find("Gorvo")->transform().position(), Vec3(5, 0, -5)), 0.3f);
    // It turned its object the way it walked.
    EXPECT_GT(find("Gorvo")->transform().forward().x, 0.95f);
}

TEST_F(NavAgents, DestinationFarFromTheMeshGivesNoPath) {
    extra = [](Scene& s) { agentAt(s, "Gorvo", {0, 0, -5}); };
    load();
    EXPECT_FALSE(agent().setDestination({100, 0, 100}));
    steps(5);
    EXPECT_FALSE(agent().hasPath());
    EXPECT_LT(horizontalDistance(find("Gorvo")->transform().position(), Vec3(0, 0, -5)), 1e-4f);
}

TEST_F(NavAgents, CrowdSteersAroundEachOther) {
    extra = [](Scene& s) {
        for (int i = 0; i < 6; ++i) {
            std::string name = "Enemy" + std::to_string(i);
            GameObject& o = s.create(name);
            o.transform().setPosition({-5.0f + 2.0f * static_cast<float>(i), 0, -10});
            o.add<NavAgent>().radius = 0.4f;
        }
        // One coming the other way along the same line.
        GameObject& o = s.create("Oncoming");
        o.transform().setPosition({0, 0, -3});
        o.add<NavAgent>().radius = 0.4f;
    };
    load();
    for (int i = 0; i < 6; ++i) agent(("Enemy" + std::to_string(i)).c_str()).setDestination({0, 0, -3});
    agent("Oncoming").setDestination({0, 0, -12});
    float closest = 1e9f;
    for (int s = 0; s < 300; ++s) {
        steps(1);
        std::vector<Vec3> ps;
        for (int i = 0; i < 6; ++i)
            ps.push_back(find(("Enemy" + std::to_string(i)).c_str())->transform().position());
        ps.push_back(find("Oncoming")->transform().position());
        for (std::size_t a = 0; a < ps.size(); ++a)
            for (std::size_t b = a + 1; b < ps.size(); ++b)
                closest = std::min(closest, horizontalDistance(ps[a], ps[b]));
    }
    EXPECT_GT(closest, 0.5f) << "two agents of radius 0.4 nearly never overlap";
    EXPECT_LT(distance(find("Oncoming")->transform().position(), Vec3(0, 0, -12)), 0.5f);
}

TEST_F(NavAgents, WithoutUpdatePositionTheAgentFollowsItsObject) {
    extra = [](Scene& s) {
        auto& a = agentAt(s, "Gorvo", {0, 0, -5});
        a.updatePosition = false;
        a.updateRotation = false;
    };
    load();
    agent().setDestination({5, 0, -5});
    steps(20);
    EXPECT_EQ(find("Gorvo")->transform().position(), Vec3(0, 0, -5)) << "the agent does not move its object";
    EXPECT_GT(agent().desiredVelocity().x, 1.0f) << "but wants to go there";
    // The body moves the object; the agent goes along and its way gets shorter.
    float before = agent().remainingDistance();
    find("Gorvo")->transform().setPosition({3, 0, -5});
    steps(2);
    EXPECT_NEAR(agent().nextPosition().x, 3.0f, 0.3f);
    EXPECT_LT(agent().remainingDistance(), before - 2.0f);
}

TEST_F(NavAgents, AgentOnADynamicBodyWalksWithItsFeetOnTheFloor) {
    // The enemy: a body with a capsule, rotation frozen, and an agent that moves it.
    extra = [](Scene& s) {
        GameObject& e = s.create("AIThirdPersonController");
        e.transform().setPosition({-5, 0, -5});
        auto& rb = e.add<RigidBody>();
        rb.mass = 60;
        rb.freezeRotationX = rb.freezeRotationY = rb.freezeRotationZ = true;
        auto& c = e.add<CapsuleCollider>();
        c.center = {0, 0.9f, 0};
        c.radius = 0.3f;
        c.height = 1.8f;
        auto& a = e.add<NavAgent>();
        a.speed = 1;
        a.updateRotation = false;
    };
    load();
    agent("AIThirdPersonController").setDestination({5, 0, -5});
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < 700; ++i) {
        steps(1);
        float y = find("AIThirdPersonController")->transform().position().y;
        if (i > 20) {
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
        }
    }
    Vec3 p = find("AIThirdPersonController")->transform().position();
    EXPECT_LT(horizontalDistance(p, {5, 0, -5}), 0.3f);
    EXPECT_NEAR(lowest, 0.0f, 0.05f);
    EXPECT_NEAR(highest, 0.0f, 0.05f);
}

using NavMesh = NavFixture;

TEST_F(NavMesh, BuiltFromStaticCollidersWithTheScenesSettings) {
    extra = [](Scene& s) {
        s.setSettings(
            {{"navigation",
              {{"agentRadius", 0.3}, {"agentHeight", 1.8}, {"stepHeight", 0.3}, {"maxSlope", 40}}}});
        // Dynamic bodies and trigger volumes are not part of it.
        boxAt(s, "Crate", {5, 0.5f, 5}, Vec3(1)).add<RigidBody>();
        boxAt(s, "Volume", {-5, 0.5f, 5}, Vec3(2)).get<BoxCollider>()->isTrigger = true;
    };
    load();
    NavMeshInfo info = navMeshInfo(scene());
    ASSERT_TRUE(info.built);
    EXPECT_GT(info.polygons, 0);
    EXPECT_EQ(info.agentRadius, 0.3f);
    EXPECT_EQ(info.maxSlope, 40.0f);
    // The walkable floor, shrunk by the agent's radius; the wall's top counts too but is eroded away.
    EXPECT_NEAR(info.boundsMin.x, -15 + 0.3f, 0.3f);
    EXPECT_NEAR(info.boundsMax.z, 15 - 0.3f, 0.3f);
    EXPECT_NEAR(info.boundsMin.y, 0.0f, 0.2f);
    auto onCrate = nearestOnNavMesh(scene(), {5, 0, 5}, 0.1f);
    ASSERT_TRUE(onCrate) << "the crate's place is walkable";
    EXPECT_NEAR(onCrate->y, 0.0f, 0.2f);
    auto under = nearestOnNavMesh(scene(), {-5, 0, 5}, 0.1f);
    EXPECT_TRUE(under) << "so is the volume's";
    auto path = findPath(scene(), {0, 0, -5}, {0, 0, 5});
    ASSERT_GE(path.size(), 3u) << "round the end of the wall";
    EXPECT_NEAR(path.back().z, 5.0f, 0.2f);
}

// The mesh is built on helper threads from the scene as it loaded and waited for by whoever
// needs it first: an agent that comes later, a path, a query. A wall taken away after the load
// still cuts it; built again, it does not.
TEST_F(NavMesh, IsTheSameWhoeverAsksForItFirst) {
    // Small tiles: many of them, for several threads.
    extra = [](Scene& s) { s.setSettings({{"navigation", {{"tileSize", 16}}}}); };
    for (int ask = 0; ask < 3; ++ask) {
        SCOPED_TRACE(ask);
        load();
        find("Wall")->setActive(false);
        steps(2);
        std::vector<Vec3> path;
        if (ask == 0) {
            NavAgent& a = agentAt(scene(), "Gorvo", {0, 0, -5});
            EXPECT_TRUE(a.isOnNavMesh());
        } else if (ask == 1) {
            EXPECT_TRUE(nearestOnNavMesh(scene(), {0, 0, -5}, 0.5f));
        }
        path = findPath(scene(), {0, 0, -5}, {0, 0, 5});
        EXPECT_GT(path.size(), 2u) << "the change waited for the mesh, and is built on a helper thread";
        steps(kNavTileLandSteps);
        path = findPath(scene(), {0, 0, -5}, {0, 0, 5});
        EXPECT_EQ(path.size(), 2u) << "straight over where the wall was: the mesh follows it hidden";
        NavMeshInfo followed = navMeshInfo(scene());
        EXPECT_GT(followed.tiles, 8);
        EXPECT_GT(followed.tilesRebuilt, 0);
        NavMeshInfo now = rebuildNavMesh(scene());
        EXPECT_EQ(now.tiles, followed.tiles);
        EXPECT_EQ(now.polygons, followed.polygons) << "the tiles built again are those of a whole new build";
        EXPECT_EQ(findPath(scene(), {0, 0, -5}, {0, 0, 5}).size(), 2u);
    }
    // A scene left before anyone asked lets its unfinished mesh go.
    for (int i = 0; i < 5; ++i) load();
    EXPECT_TRUE(navMeshInfo(load()).built);
}

TEST_F(NavMesh, BadSettingsAreReportedAndTheDefaultsKept) {
    extra = [](Scene& s) { s.setSettings({{"navigation", {{"agentRadius", -1}, {"stepHieght", 0.3}}}}); };
    load();
    EXPECT_EQ(navMeshInfo(scene()).agentRadius, 0.5f);
    bool radius = false, unknown = false;
    for (auto& w : warnings) {
        radius |= w.find("agentRadius") != std::string::npos;
        unknown |= w.find("stepHieght") != std::string::npos;
    }
    EXPECT_TRUE(radius);
    EXPECT_TRUE(unknown);
}

TEST_F(NavMesh, SceneWithoutGroundHasNoMeshAndItsAgentsStandStill) {
    build = [](Scene& s) {
        boxAt(s, "Volume", {0, 0, 0}, Vec3(4)).get<BoxCollider>()->isTrigger = true;
        s.create("Gorvo").add<NavAgent>();
    };
    load();
    EXPECT_FALSE(navMeshInfo(scene()).built);
    NavAgent& a = *find("Gorvo")->get<NavAgent>();
    EXPECT_FALSE(a.setDestination({1, 0, 1}));
    steps(5);
    EXPECT_FALSE(a.hasPath());
    EXPECT_FALSE(a.isOnNavMesh());
    EXPECT_TRUE(std::isinf(a.remainingDistance()));
    EXPECT_EQ(a.desiredVelocity(), Vec3(0));
    EXPECT_TRUE(findPath(scene(), {0, 0, 0}, {1, 0, 1}).empty());
    EXPECT_NE(dumpPhysics(scene()).find("navigation mesh: none"), std::string::npos);
}

// Two floors 30 m long with a 2 m gap between them (x from -1 to 1) and a bridge over it that the
// scene starts without, as the attic stair before it is pulled down.
struct NavFollows : NavFixture {
    void SetUp() override {
        NavFixture::SetUp();
        build = [this](Scene& s) {
            boxAt(s, "West", {-8, -0.5f, 0}, {14, 1, 30});
            boxAt(s, "East", {8, -0.5f, 0}, {14, 1, 30});
            boxAt(s, "Bridge", {0, -0.5f, 0}, {3, 1, 2}).setActive(false);
            agentAt(s, "Gorvo", {-6, 0, 0});
            if (extra) extra(s);
        };
    }
    GameObject& bridge() { return *find("Bridge"); }
    int rebuilt() { return navMeshInfo(scene()).tilesRebuilt; }
    // Whether a path from the west floor gets to the east one.
    bool across() {
        auto p = findPath(scene(), {-6, 0, 0}, {6, 0, 0});
        return !p.empty() && horizontalDistance(p.back(), {6, 0, 0}) < 0.2f;
    }
};

TEST_F(NavFollows, AWayShownLaterIsWalkedAndOneHiddenOrMovedIsNot) {
    load();
    int tiles = navMeshInfo(scene()).tiles;
    ASSERT_TRUE(agent().setDestination({6, 0, 0}));
    steps(300);
    EXPECT_FALSE(across());
    EXPECT_LT(find("Gorvo")->transform().position().x, -1.0f) << "it waits at the edge of the gap";

    bridge().setActive(true);
    steps(kNavTileLandSteps);
    EXPECT_FALSE(across()) << "its tiles are still being built";
    EXPECT_EQ(rebuilt(), 0);
    steps(1);
    EXPECT_TRUE(across()) << "in the mesh from the step after next";
    EXPECT_GT(rebuilt(), 0);
    EXPECT_LT(rebuilt(), tiles) << "only the tiles around the bridge";
    steps(300);
    EXPECT_LT(horizontalDistance(find("Gorvo")->transform().position(), {6, 0, 0}), 0.3f)
        << "the agent that had stopped short walks on over it";

    const int land = 1 + kNavTileLandSteps;
    bridge().setActive(false);
    steps(land);
    EXPECT_FALSE(across()) << "hidden, it is gone from the mesh";
    bridge().setActive(true);
    steps(land);
    EXPECT_TRUE(across()) << "shown again where it was";
    bridge().transform().setPosition({0, -0.5f, 0.5f});
    steps(land);
    EXPECT_FALSE(across()) << "something that moves is no ground to plan on";
    bridge().transform().setPosition({0, -0.5f, 0});
    steps(land);
    EXPECT_FALSE(across()) << "not even once it stands still again";
    // Changes a step apart: the second waits for the first to be in, then goes in as soon.
    int before = rebuilt();
    bridge().transform().setPosition({0, -0.5f, 0.2f});
    find("East")->setActive(false);
    steps(1);
    find("East")->setActive(true);
    steps(land);
    EXPECT_GT(rebuilt(), before);
    int first = rebuilt();
    steps(land);
    EXPECT_GT(rebuilt(), first) << "the change seen meanwhile";
}

TEST_F(NavFollows, GeometryShownBeyondTheMeshBuildsItAllAgain) {
    extra = [](Scene& s) { boxAt(s, "Far", {40, -0.5f, 0}, {10, 1, 10}).setActive(false); };
    load();
    int tiles = navMeshInfo(scene()).tiles;
    find("Far")->setActive(true);
    steps(1 + kNavTileLandSteps);
    EXPECT_GT(navMeshInfo(scene()).tiles, tiles);
    EXPECT_TRUE(nearestOnNavMesh(scene(), {40, 0, 0}, 0.5f));
}

} // namespace
} // namespace gorvo::physicstest
