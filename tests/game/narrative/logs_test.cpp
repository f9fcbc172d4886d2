// The log pile: the planks go, the logs fall free, are pushed at 0.5 s, lose their steady force
// at 4 s, and the rolling sound is there for 12 s. The logs hang in the air beyond the floor, so
// nothing but the pile's own forces moves them sideways.
#include "game/narrative/logs.h"
#include "tests/game/narrative/story_fixture.h"

namespace gorvo {
namespace {

// The pile faces west (-x); each log of 2 kg carries a steady push north (+z).
const char* kPile = R"(
  {"name": "RollSound", "tag": "LogSound"},
  {"name": "Pile", "position": [0, 1, 0], "rotation": [0, 270, 0],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
     {"type": "Logs", "Planks": "Pile/Planks", "ActionButton": "UI/ActionButton", "Woods": ["Log1", "Log2"],
      "LogSound": "RollSound", "PushForce": 6}],
   "children": [{"name": "Planks"}]},
  {"name": "Log1", "position": [0, 200, 50], "components": [{"type": "RigidBody", "isKinematic": true, "mass": 2},
     {"type": "CapsuleCollider", "radius": 0.2, "height": 2}, {"type": "ConstantForce", "force": [0, 0, 4]}]},
  {"name": "Log2", "position": [3, 200, 50], "components": [{"type": "RigidBody", "isKinematic": true, "mass": 2},
     {"type": "CapsuleCollider", "radius": 0.2, "height": 2}, {"type": "ConstantForce", "force": [0, 0, 4]}]})";

struct LogsTest : StoryFixture {
    RigidBody& log(const char* name) { return *find(name)->get<RigidBody>(); }
    int sounds() { return static_cast<int>(rt.scene()->findAllWithTag("LogSound").size()) - 1; }
};

TEST_F(LogsTest, ThePileFallsIsPushedAtHalfASecondCalmsAtFourAndItsSoundGoesAtTwelve) {
    open(kPile);
    pressE(); // out of range
    EXPECT_TRUE(shown("Pile/Planks"));
    EXPECT_TRUE(log("Log1").isKinematic);

    walkTo(0);
    ASSERT_TRUE(button().activeSelf());
    button().get<Button>()->click();
    frames(1);
    EXPECT_FALSE(button().activeSelf());
    EXPECT_FALSE(shown("Pile/Planks"));
    EXPECT_FALSE(log("Log1").isKinematic);
    EXPECT_EQ(sounds(), 1);

    seconds(0.45);
    EXPECT_NEAR(log("Log1").velocity().x, 0, 1e-3); // not pushed yet
    EXPECT_LT(log("Log1").velocity().y, -3);        // but falling
    seconds(0.1);
    // 6 N·s west on 2 kg.
    EXPECT_NEAR(log("Log1").velocity().x, -3, 0.01);
    EXPECT_NEAR(log("Log2").velocity().x, -3, 0.01);

    // The steady push north: 4 N on 2 kg, 2 m/s² until 4 s after the action.
    seconds(3.4);
    float vz = log("Log1").velocity().z;
    EXPECT_NEAR(vz, 2 * 3.95, 0.1);
    EXPECT_TRUE(find("Log1")->get<ConstantForce>()->enabled());
    seconds(0.1);
    EXPECT_FALSE(find("Log1")->get<ConstantForce>()->enabled());
    EXPECT_FALSE(find("Log2")->get<ConstantForce>()->enabled());
    float calm = log("Log1").velocity().z;
    seconds(1);
    EXPECT_NEAR(log("Log1").velocity().z, calm, 1e-3); // no more push

    seconds(6.8); // 11.9 s after the action
    EXPECT_EQ(sounds(), 1);
    seconds(0.2);
    EXPECT_EQ(sounds(), 0);
}

TEST_F(LogsTest, ActingAgainInRangePushesTheLogsAgainAndPlaysAnotherSound) {
    open(kPile);
    walkTo(0);
    pressE();
    seconds(1);
    float vx = log("Log1").velocity().x;
    find("Log2")->get<ConstantForce>()->setEnabled(false); // already off: stays off
    pressE();                                              // the button is hidden, the key still acts
    EXPECT_EQ(sounds(), 2);
    seconds(0.6);
    EXPECT_NEAR(log("Log1").velocity().x, vx - 3, 0.01);
    seconds(4);
    EXPECT_FALSE(find("Log1")->get<ConstantForce>()->enabled());
    EXPECT_FALSE(find("Log2")->get<ConstantForce>()->enabled());
}

} // namespace
} // namespace gorvo
