// The arena's toys: crates that break, the fragments they leave, the ball and its goal.
#include "bonus_fixture.h"
#include "engine/scene/instantiate.h"
#include "game/bonus/breakables.h"
#include "game/bonus/football.h"

#include <glm/geometric.hpp>

namespace gorvo::bonustest {
namespace {

using BonusToys = BonusFixture;

std::string crate(const char* name, float x, float y, bool grass) {
    return std::string(R"(, {"name": ")") + name + R"(", "position": [)" + std::to_string(x) + ", " +
           std::to_string(y) + R"(, 0], "scale": [1.5, 1.5, 1.5], "components": [
        {"type": "BoxCollider", "size": [0.8, 0.8, 0.8]},
        {"type": "BoxCollider", "isTrigger": true, "size": [0.9, 0.9, 0.9]},
        {"type": "RigidBody", "mass": 10},
        {"type": "CrackedBoxes", "BoxDebris": "Templates/Remains", "GrassFloor": )" +
           (grass ? "true" : "false") + "}]}";
}

TEST_F(BonusToys, ALogBreaksAnyCrateAndGrassOnlyThoseMadeToBreakOnIt) {
    extra = crate("GrassBox", -6, 2, true) + crate("PlainBox", -3, 2, false) +
            crate("Twice", 3, 2, true) +
            // A log lying flush with the grass under "Twice": it meets both in the same step.
            R"(, {"name": "FlatLog", "tag": "Log", "position": [3, -0.05, 0],
                 "components": [{"type": "BoxCollider", "size": [2, 0.1, 2]}]})"
            R"(, {"name": "Log", "tag": "Log", "position": [-3, 0.4, -5],
                 "components": [{"type": "RigidBody", "isKinematic": true, "mass": 20},
                                {"type": "CapsuleCollider", "radius": 0.3, "height": 2, "direction": "X"}]})"
            R"(, {"name": "Stick", "position": [-6, 0.4, -5],
                 "components": [{"type": "RigidBody", "isKinematic": true},
                                {"type": "CapsuleCollider", "radius": 0.3, "height": 2, "direction": "X"}]})";
    load();
    GameObject& plain = obj("PlainBox");
    Vec3 before = obj("GrassBox").transform().position();
    seconds(2);
    EXPECT_EQ(scene().findPath("GrassBox"), nullptr); // burst on landing
    EXPECT_EQ(scene().findPath("Twice"), nullptr);
    EXPECT_TRUE(plain.alive()); // landed on grass and stayed whole
    EXPECT_EQ(count("Remains"), 2); // one each: the log and the grass together broke "Twice" once
    GameObject& remains = *all("Remains").front();
    EXPECT_EQ(remains.transform().localScale(), Vec3(1.5f));
    EXPECT_NEAR(remains.transform().position().x, before.x, 1e-3f);

    // Something that is not a log coming down on a crate changes nothing; a log breaks it.
    auto drop = [&](const char* name) {
        obj(name).transform().setPosition({-3, 2.5f, 0});
        obj(name).get<RigidBody>()->isKinematic = false;
        seconds(1);
    };
    drop("Stick");
    EXPECT_TRUE(plain.alive());
    obj("Stick").transform().setPosition({-20, 0.4f, 0}); // out of the log's way
    drop("Log");
    EXPECT_EQ(scene().findPath("PlainBox"), nullptr);
    EXPECT_EQ(count("Remains"), 3);
}

TEST_F(BonusToys, FragmentsFlyTheWayThePlayerFacesAndAreRemovedFourToSixSecondsLater) {
    load();
    obj("FPSController").transform().setRotation(eulerToQuat({0, 90, 0})); // facing +x
    GameObject& remains = instantiate(scene(), obj("Templates/Remains"), Vec3{0, 3, 0}, Quat{1, 0, 0, 0});
    Ref<GameObject> remainsRef = remains.ref(); // the object is freed once removed
    GameObject* piece = remains.transform().find("Piece");
    frames(1); // thrown on its first activation
    Vec3 v = piece->get<RigidBody>()->velocity();
    // 10 along the player's facing, plus 5 in a random direction (1 kg).
    EXPECT_GE(glm::dot(v, Vec3(1, 0, 0)), 5 - 1e-3f);
    EXPECT_NEAR(glm::length(v - Vec3(10, 0, 0)), 5, 1e-3f);
    seconds(3.9);
    EXPECT_TRUE(remainsRef);
    seconds(2.2);
    EXPECT_FALSE(remainsRef); // the root (Debris1) and its piece are both gone by 6 s
    EXPECT_EQ(count("Remains"), 0);

    // Without the player's body a fragment is still removed, but not thrown.
    obj("FPSController").setActive(false);
    GameObject& still = instantiate(scene(), obj("Templates/Remains"), Vec3{0, 3, 0}, Quat{1, 0, 0, 0});
    Ref<GameObject> stillRef = still.ref();
    frames(1);
    EXPECT_EQ(still.transform().find("Piece")->get<RigidBody>()->velocity(), Vec3(0));
    seconds(6.1);
    EXPECT_FALSE(stillRef);
}

const char* kBallAndGoal = R"(,
  {"name": "Ball", "position": [0, 0.3, 3.5], "components": [
     {"type": "SphereCollider", "radius": 0.3}, {"type": "RigidBody", "mass": 0.5, "drag": 0.1},
     {"type": "ForceKick", "ActionButton": "UI/InteractiveControls/ActionButton",
      "Cannon": "FPSController/Muzzle", "ShotForce": 6}],
   "children": [{"name": "KickZone", "components": [{"type": "SphereCollider", "isTrigger": true, "radius": 1.5}]}]},
  {"name": "Gate", "position": [0, 0, 9], "rotation": [0, 30, 0], "components": [
     {"type": "BoxCollider", "isTrigger": true, "center": [0, 1, 0], "size": [4, 2, 1]},
     {"type": "FootballGate", "GoalEffect": "Templates/Cheer"}]})";

TEST_F(BonusToys, TheBallIsKickedOnlyFromCloseByAndTheGoalCelebratesOnceAsItLeaves) {
    extra = kBallAndGoal;
    load();
    GameObject& button = obj("UI/InteractiveControls/ActionButton");
    EXPECT_FALSE(button.activeSelf());
    RigidBody& ball = *obj("Ball").get<RigidBody>();
    pressKey(Key::E); // out of range: neither the key nor a click kicks
    button.get<Button>()->click();
    frames(2);
    EXPECT_LT(glm::length(ball.velocity()), 0.05f);

    walkTo(1.2f);
    EXPECT_TRUE(button.activeSelf());
    pressKey(Key::E);
    EXPECT_GT(ball.velocity().z, 8); // 6 N·s on 0.5 kg along the muzzle
    EXPECT_TRUE(button.activeSelf()); // still shown: it could be kicked again

    auto rollTo = [&](float z) {
        for (int i = 0; i < 180 && obj("Ball").transform().position().z < z; ++i) frames(1);
    };
    rollTo(9); // inside the goal's volume: nothing yet
    EXPECT_EQ(count("Cheer"), 0);
    rollTo(11); // out of it
    frames(2);
    ASSERT_EQ(count("Cheer"), 1);
    GameObject& cheer = *all("Cheer").front();
    EXPECT_NEAR(glm::length(cheer.transform().position() - Vec3(0, 0.8f, 9)), 0, 1e-4f);
    EXPECT_NEAR(glm::dot(cheer.transform().rotation(), obj("Gate").transform().rotation()), 1, 1e-5f);
    seconds(1.1);
    EXPECT_EQ(count("Cheer"), 0);
}

} // namespace
} // namespace gorvo::bonustest
