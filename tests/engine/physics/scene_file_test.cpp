// Physics components configured in a scene file, and the inspection dump.
#include "app/physics_dump.h"
#include "engine/nav/nav.h"
#include "physics_fixture.h"

#include <limits>

namespace gorvo::physicstest {
namespace {

using PhysicsSceneFile = PhysicsFixture;

TEST_F(PhysicsSceneFile, ComponentsReadTheirFields) {
    sceneText = R"({
      "settings": {"gravity": [0, -5, 0]},
      "objects": [
        {"name": "Floor", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [20, 1, 20], "layer": "Ground"}]},
        {"name": "Log", "position": [0, 2, 0], "components": [
          {"type": "CapsuleCollider", "radius": 0.2, "height": 2, "direction": "X"},
          {"type": "RigidBody", "mass": 30, "drag": 0.1, "isKinematic": true, "freezeRotationY": true},
          {"type": "ConstantForce", "force": [0, 0, 50], "torque": [0, 0, 1], "enabled": false}]},
        {"name": "Door", "components": [{"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0]}]},
        {"name": "FPSController", "position": [5, 1, 0], "components": [
          {"type": "CharacterCapsule", "radius": 0.3, "height": 1.6, "stepOffset": 0.25, "slopeLimit": 50,
           "layer": "Player"}]},
        {"name": "Stairs", "position": [-5, 0, 0],
         "components": [{"type": "MeshCollider", "mesh": "Stairs", "steps": 5, "size": [2, 1, 3]}]}
      ]})";
    // No build is set, so all that is checked below comes from the text alone.
    load();
    EXPECT_EQ(gravity(scene()), Vec3(0, -5, 0));
    auto* floorBox = find("Floor")->get<BoxCollider>();
    EXPECT_EQ(floorBox->size, Vec3(20, 1, 20));
    // The file names a layer and the collider holds an index, so both sides are compared through
    // the name lookup.
    EXPECT_EQ(floorBox->layerIndex(), layerFromName("Ground"));
    auto* cap = find("Log")->get<CapsuleCollider>();
    EXPECT_EQ(cap->direction, Axis::X);
    auto* rb = find("Log")->get<RigidBody>();
    EXPECT_EQ(rb->mass, 30);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_TRUE(rb->freezeRotationY);
    // A component switched off in the file is still created and can be looked up, with its fields
    // filled in.
    EXPECT_FALSE(find("Log")->get<ConstantForce>()->enabled());
    EXPECT_EQ(find("Log")->get<ConstantForce>()->force, Vec3(0, 0, 50));
    EXPECT_TRUE(find("Door")->get<BoxCollider>()->isTrigger);
    auto* cc = find("FPSController")->get<CharacterCapsule>();
    EXPECT_EQ(cc->stepOffset, 0.25f);
    EXPECT_EQ(cc->layerIndex(), layerFromName("Player"));
    // The capsule lies along x: a ray down hits it at its radius.
    auto hit = raycast(scene(), {0.8f, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Log");
    // The axis is at y 2 and the radius is 0.2, hence 2.2. At x 0.8 the ray would miss an upright
    // capsule, so the hit also shows that the direction reached the shape.
    EXPECT_NEAR(hit->point.y, 2.2f, 1e-3f);
    // The stairs' top step is at the top of its size.
    auto top = raycast(scene(), {-5, 5, 1.4f}, {0, -1, 0}, 10);
    ASSERT_TRUE(top);
    // The mesh is centred on its object: 1 high about y 0 puts the top at 0.5. The ray comes down
    // at z 1.4, close to the high end at 1.5.
    EXPECT_NEAR(top->point.y, 0.5f, 1e-3f);
}

TEST_F(PhysicsSceneFile, UnknownLayerIsAnErrorOfTheField) {
    sceneText = R"({"objects": [{"name": "Box", "components": [{"type": "BoxCollider", "layer": "Lava"}]}]})";
    std::vector<std::string> errors;
    // Calls the runtime directly because load() would itself record the refused scene as a
    // failure.
    EXPECT_FALSE(rt.loadNow(0, &errors));
    ASSERT_FALSE(errors.empty());
    // The message must name component and field together, so that the author of a scene can find
    // the entry.
    EXPECT_NE(errors[0].find("BoxCollider.layer"), std::string::npos) << errors[0];
}

TEST_F(PhysicsSceneFile, BrokenCustomMeshIsLeftOutWithAWarning) {
    sceneText = R"({"objects": [{"name": "Rock", "components": [
        {"type": "MeshCollider", "mesh": "Custom", "vertices": [[0, 0, 0], [1, 0, 0]], "triangles": [0, 1, 7]}]}]})";
    // Two vertices make no triangle, and index 7 points past them. This is not a load error: the
    // scene must load, and only the collider is missing from the world.
    load();
    steps(1);
    EXPECT_FALSE(raycast(scene(), {0.2f, 1, 0}, {0, -1, 0}, 2));
    ASSERT_FALSE(warnings.empty());
    // The warning has to name the object, or nobody could tell which mesh was dropped.
    EXPECT_NE(warnings[0].find("Rock"), std::string::npos);
}

TEST_F(PhysicsSceneFile, DumpListsCollidersAndTheNavigationMesh) {
    sceneText = R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
        {"name": "Door", "children": [
          {"name": "Volume", "components": [{"type": "BoxCollider", "isTrigger": true, "layer": "Trigger"}]}]},
        {"name": "Crate", "position": [0, 3, 0], "components": [{"type": "SphereCollider"}, {"type": "RigidBody"}]}]})";
    load();
    std::string text = dumpPhysics(scene());
    EXPECT_NE(text.find("Ground: box layer \"Default\", static"), std::string::npos) << text;
    EXPECT_NE(text.find("Door/Volume: box layer \"Trigger\" trigger, static"), std::string::npos) << text;
    EXPECT_NE(text.find("Crate: sphere layer \"Default\", dynamic body"), std::string::npos) << text;
    EXPECT_NE(text.find("navigation mesh: "), std::string::npos) << text;
    // The check above would also accept "navigation mesh: none", so this one rules out a dump that
    // found no mesh.
    EXPECT_EQ(text.find("navigation mesh: none"), std::string::npos) << text;
}

} // namespace
} // namespace gorvo::physicstest

namespace gorvo::physicstest {
namespace {

TEST_F(PhysicsSceneFile, NumbersThatAreNotNumbersAreReportedAndNothingBreaks) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    build = [nan](Scene& s) {
        floor(s);
        // It stands right under the ray cast below, between its start and the floor. The ray must
        // get past it to the floor, so a box with such a size may not take part in queries.
        boxAt(s, "Broken", {0, 1, 0}, {nan, 1, 1});
        boxAt(s, "Crate", {3, 1, 0}, Vec3(1)).add<RigidBody>();
        GameObject& p = s.create("FPSController");
        p.transform().setPosition({-3, 1.1f, 0});
        p.add<CharacterCapsule>();
    };
    load();
    // Together with the box's size this covers three ways in: a field set at build time, a
    // transform written by code after the load, and the argument of a capsule's move.
    find("Crate")->transform().setPosition({nan, 0, 0});
    find("FPSController")->get<CharacterCapsule>()->move({nan, 0, 0});
    steps(5);
    auto hit = raycast(scene(), {0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Floor");
    // Looks through all the warnings for a name, so neither their order nor their wording matters,
    // only that each of the three objects is mentioned.
    auto said = [&](const char* what) {
        for (auto& w : warnings)
            if (w.find(what) != std::string::npos) return true;
        return false;
    };
    EXPECT_TRUE(said("Broken"));
    EXPECT_TRUE(said("Crate"));
    EXPECT_TRUE(said("FPSController"));
}

} // namespace
} // namespace gorvo::physicstest
