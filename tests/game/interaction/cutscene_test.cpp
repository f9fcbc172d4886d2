// Cutscenes: the stair is used, "Do" (or "Do1") plays with the player off and the double acting it
// out, and at "End" (or "End1") the player is handed back exactly where the double's camera was.
#include "game/interaction/interaction_obj.h"
#include "game/interaction/player_teleporter.h"
#include "game/interaction/view_interaction.h"
#include "tests/game/interaction/cutscene_fixture.h"

namespace gorvo::cutscenetest {
namespace {

// The stair stands turned a quarter to the right, so that its double's local and world
// rotations differ; the player is in its volume from the start.
std::string stair(const std::string& fields, const std::string& extraChildren = "") {
    return R"(,
  {"name": "Stair", "position": [1, 0, 3], "rotation": [0, 90, 0],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [8, 3, 8], "center": [0, 1.5, 0]},
                  {"type": "Animator"},
                  {"type": "InteractionObj", "ActionButton": ")" +
           std::string(kButton) + R"(", "Player": "FPSController",
                   "PlayerCam": "FPSController/FirstPersonCharacter", "ScenePlayer": "Stair/ScenePlayer",
                   "ScenePlayerCam": "Stair/ScenePlayer/Cam", "FlashLight": "FPSController/FlashLight",
                   "UI": ")" +
           kHud + "\"" + fields + R"(}],
   "children": [)" +
           scenePlayerChild() + extraChildren + "]}";
}

struct InteractionObjTest : CutsceneFixture {
    void SetUp() override {
        CutsceneFixture::SetUp();
        machines["Stair"] = kCutsceneMachine;
    }
    InteractionObj* stairObj() { return obj("Stair").get<InteractionObj>(); }
};

TEST_F(InteractionObjTest, TheHandBackPutsThePlayersViewExactlyWhereTheDoublesCameraWas) {
    objects = stair("");
    load();
    ASSERT_TRUE(stairObj()->Active);
    EXPECT_TRUE(button().activeSelf());
    GameObject& dbl = obj("Stair/ScenePlayer");
    GameObject& cam = obj("Stair/ScenePlayer/Cam");
    pressE();
    steps(1);
    EXPECT_FALSE(player().activeSelf());
    EXPECT_TRUE(dbl.activeSelf());
    EXPECT_FALSE(hud().activeSelf());
    EXPECT_EQ(mainCamera(scene()), cam.get<Camera>()); // the double's camera draws

    // Up to the last frame of the clip: where the double's camera is then is what the player
    // must see first.
    Vec3 lastPos{0};
    Quat lastRot{1, 0, 0, 0};
    for (int i = 0; i < 200 && machine("Stair").currentStateName() != "End"; ++i) {
        lastPos = cam.transform().position();
        lastRot = cam.transform().rotation();
        steps(1);
    }
    ASSERT_EQ(machine("Stair").currentStateName(), "End");
    // The frame the state machine reached "End" drew the double's final pose.
    lastPos = cam.transform().position();
    lastRot = cam.transform().rotation();
    Vec3 feet = dbl.transform().position();
    steps(1); // the hand-back

    ASSERT_TRUE(player().activeSelf());
    EXPECT_FALSE(dbl.activeSelf());
    EXPECT_EQ(mainCamera(scene()), pivot().get<Camera>());
    EXPECT_EQ(camerasInDrawOrder(scene()).size(), 1u);
    EXPECT_LT(glm::length(player().transform().position() - feet), 1e-3f);
    // The double stands turned 90 + 37 degrees, looks 12 degrees up.
    EXPECT_NEAR(player().transform().eulerAngles().y, 127, 0.01);
    EXPECT_NEAR(look()._RotatingX, -12, 0.01);
    EXPECT_NEAR(look()._RotatingY, -127, 0.01);
    EXPECT_LT(degreesBetween(pivot().transform().rotation(), lastRot), 0.01f);
    EXPECT_LT(glm::length(pivot().transform().position() - lastPos), 1e-3f);
    EXPECT_TRUE(hud().activeSelf());
    EXPECT_FALSE(button().activeSelf());

    // Play goes on from there: the look and the body keep the view still...
    steps(10);
    EXPECT_LT(degreesBetween(pivot().transform().rotation(), lastRot), 0.01f);
    EXPECT_LT(glm::length(pivot().transform().position() - lastPos), 1e-3f);
    // ...and a drag tilts from the double's pitch, not from where the player looked before.
    Vec2 at{1000, 300};
    rt.input().queuePointer({PointerEvent::Down, 3, at});
    steps(1);
    rt.input().queuePointer({PointerEvent::Move, 3, at + Vec2(0, 20)}); // up: 20 px at 50 = 10 degrees
    steps(1);
    rt.input().queuePointer({PointerEvent::Up, 3, at + Vec2(0, 20)});
    steps(1);
    EXPECT_NEAR(look()._RotatingX, -22, 0.01);
    EXPECT_NEAR(pivot().transform().localEulerAngles().x, 360 - 22, 0.01);

    // Spent: the E key and the button do nothing more, and 0.1 s later the stair is off.
    pressE();
    button().get<Button>()->click();
    EXPECT_FALSE(machine("Stair").getTrigger("Do"));
    EXPECT_TRUE(player().activeSelf());
    seconds(0.2);
    EXPECT_FALSE(obj("Stair").activeSelf());
    EXPECT_EQ(obj("Stair").get<InteractionObj>(), nullptr);
    EXPECT_TRUE(player().activeSelf());
}

// Activate picks the alternative; both ends are recognised, each at its own final spot.
TEST_F(InteractionObjTest, ActivateChoosesDoOrDo1AndBothEndsHandBack) {
    struct Case {
        bool activate;
        const char* playing;
        const char* end;
        float heading; // of the double at its end: 90 + 37, or 90 - 80
    };
    for (Case c : {Case{false, "Do", "End", 127}, Case{true, "Do1", "End1", 10}}) {
        SCOPED_TRACE(c.playing);
        objects = stair(c.activate ? R"(, "Activate": true)" : "");
        load();
        pressE();
        EXPECT_EQ(machine("Stair").currentStateName(), c.playing);
        seconds(1.7);
        EXPECT_EQ(machine("Stair").currentStateName(), c.end);
        EXPECT_TRUE(player().activeSelf());
        EXPECT_NEAR(player().transform().eulerAngles().y, c.heading, 0.01);
        EXPECT_LT(glm::length(player().transform().position() - obj("Stair/ScenePlayer").transform().position()),
                  1e-3f);
    }
}

// Without Cutscene the player stays on until the machine is in "Do"; with it, it goes at once.
TEST_F(InteractionObjTest, CutsceneDecidesWhetherThePlayerGoesAtTheUseOrWhenDoIsReached) {
    for (bool cutscene : {false, true}) {
        SCOPED_TRACE(cutscene);
        objects = stair(std::string(R"(, "flashLight": true, "Cutscene": )") + (cutscene ? "true" : "false"));
        load();
        rt.input().queueKey(Key::E, true);
        rt.frame(rt.time().fixedDeltaTime() + 1e-6); // the use; "Do" is reached in its animation phase
        rt.input().queueKey(Key::E, false);
        EXPECT_EQ(machine("Stair").currentStateName(), "Do");
        EXPECT_EQ(player().activeSelf(), !cutscene);
        EXPECT_EQ(hud().activeSelf(), !cutscene);
        steps(1);
        EXPECT_FALSE(player().activeSelf());
        EXPECT_FALSE(hud().activeSelf());
        EXPECT_FALSE(obj("FPSController/FlashLight").activeSelf());
        seconds(1.7);
        EXPECT_TRUE(player().activeSelf());
        EXPECT_TRUE(obj("FPSController/FlashLight").activeSelf());
    }
}

// An object that says it turns off after its cutscene does, 0.1 s after the end; one that does not
// stays in its end pose, and both are spent.
TEST_F(InteractionObjTest, NeedOffSwitchesTheObjectOffAfterTheEndAndEitherWayItIsSpent) {
    for (bool needOff : {true, false}) {
        SCOPED_TRACE(needOff);
        objects = stair(needOff ? "" : R"(, "NeedOff": false)");
        load();
        pressE();
        seconds(1.6);
        ASSERT_TRUE(player().activeSelf());
        ASSERT_EQ(machine("Stair").currentStateName(), "End");
        seconds(0.15);
        EXPECT_EQ(obj("Stair").activeSelf(), !needOff);
        EXPECT_EQ(obj("Stair").get<InteractionObj>(), nullptr);
        EXPECT_FALSE(button().activeSelf());
        pressE();
        EXPECT_TRUE(player().activeSelf());
    }
}

// Using A switches B on; B asks for its alternative, so a second later B plays "Do1".
TEST_F(InteractionObjTest, ChainingSwitchesTheSecondOnAndASecondLaterItsAlternative) {
    objects = stair(R"(, "otherObj": true, "OtherObj": "Hatch")") + R"(,
  {"name": "Hatch", "active": false, "position": [0, 0, 2],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 3, 4], "center": [0, 1.5, 0]},
                  {"type": "Animator"},
                  {"type": "InteractionObj", "ActionButton": ")" +
              kButton + R"(", "needActivate": true, "ScenePlayer": "Hatch/ScenePlayer"}],
   "children": [)" + scenePlayerChild() +
              "]}";
    machines["Hatch"] = kCutsceneMachine;
    load();
    pressE();
    ASSERT_TRUE(obj("Hatch").activeSelf());
    InteractionObj& hatch = *obj("Hatch").get<InteractionObj>();
    seconds(0.9);
    EXPECT_FALSE(hatch.Activate);
    seconds(0.2);
    EXPECT_TRUE(hatch.Activate);
}

// Called set in the data: nothing happens while the machine rests in "End" before any "Do".
TEST_F(InteractionObjTest, CalledInTheDataWaitsForTheFirstDo) {
    for (bool called : {false, true}) {
        SCOPED_TRACE(called);
        machines["Stair"] = kStartsAtEndMachine;
        objects = stair(called ? R"(, "Called": true, "NeedOff": false)" : R"(, "NeedOff": false)");
        load();
        // Without the latch the end steps run at once and the stair is spent before it is used.
        EXPECT_EQ(obj("Stair").get<InteractionObj>() == nullptr, !called);
        if (!called) continue;
        EXPECT_TRUE(player().activeSelf());
        pressE();
        steps(1);
        EXPECT_FALSE(player().activeSelf());
        seconds(0.7);
        EXPECT_TRUE(player().activeSelf());
        EXPECT_EQ(obj("Stair").get<InteractionObj>(), nullptr);
    }
}

TEST_F(InteractionObjTest, OutOfRangeNothingHappens) {
    playerPosition = "[20, 0.02, 20]";
    objects = stair(R"(, "Cutscene": true)");
    load();
    pressE();
    steps(3);
    EXPECT_EQ(machine("Stair").currentStateName(), "Idle");
    EXPECT_TRUE(player().activeSelf());
}

// ---------------------------------------------------------------- ViewInteraction

struct ViewInteractionTest : CutsceneFixture {
    void SetUp() override {
        CutsceneFixture::SetUp();
        machines["Porch"] = kCutsceneMachine;
        objects = std::string(R"(,
  {"name": "Porch", "position": [0, 0, 8],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 3, 2], "center": [0, 1.5, 0]},
                  {"type": "Animator"},
                  {"type": "ViewInteraction", "Delay": 2, "ActionButton": ")") +
                  kButton + R"(", "UI": ")" + kHud + R"(",
                   "Player": "FPSController", "PlayerCam": "FPSController/FirstPersonCharacter",
                   "ScenePlayer": "Porch/ScenePlayer", "ScenePlayerCam": "Porch/ScenePlayer/Cam",
                   "otherObj": true, "OtherObj": "Sign", "Cutscene": true, "FlashLight": "FPSController/FlashLight"}],
   "children": [)" + scenePlayerChild() +
                  R"(]},
  {"name": "Sign", "position": [5, 0, 5]})";
    }
};

TEST_F(ViewInteractionTest, WalkingInStartsItAfterTheDelayAndWalkingOutDoesNotStopIt) {
    load();
    EXPECT_FALSE(button().activeSelf());
    walkTo({0, 0, 7}); // the probe, 0.8 m ahead, is inside
    EXPECT_FALSE(obj("Sign").activeSelf());
    EXPECT_FALSE(obj("FPSController/FlashLight").activeSelf());
    EXPECT_FALSE(button().activeSelf()); // no button for this one
    pressE();
    walkTo({0, 0, 2}); // out again, about 0.6 s after walking in
    EXPECT_EQ(machine("Porch").currentStateName(), "Idle");
    seconds(0.7);
    EXPECT_EQ(machine("Porch").currentStateName(), "Idle");
    seconds(0.8); // 2 s after walking in
    EXPECT_EQ(machine("Porch").currentStateName(), "Do");
    steps(1);
    EXPECT_FALSE(player().activeSelf());
    EXPECT_FALSE(hud().activeSelf());
    seconds(1.6);
    EXPECT_EQ(machine("Porch").currentStateName(), "End");
    EXPECT_TRUE(player().activeSelf());
    EXPECT_TRUE(hud().activeSelf());
    EXPECT_TRUE(obj("Porch").get<ViewInteraction>()->Called);
    EXPECT_LT(glm::length(player().transform().position() - obj("Porch/ScenePlayer").transform().position()),
              1e-3f);
    EXPECT_NEAR(look()._RotatingX, -12, 0.01);
    EXPECT_NE(obj("Porch").get<ViewInteraction>(), nullptr); // it does not remove itself
}

// ---------------------------------------------------------------- PlayerTeleporter

TEST_F(CutsceneFixture, PlayerTeleporterHoldsThePlayerOffUntilPlayeronThenStops) {
    objects = R"(,
  {"name": "WakeUp", "position": [3, 0, 0], "rotation": [0, -90, 0],
   "components": [{"type": "PlayerTeleporter", "Player": "FPSController",
                   "PlayerCam": "FPSController/FirstPersonCharacter",
                   "ScenePlayer": "WakeUp/ScenePlayer", "ScenePlayerCam": "WakeUp/ScenePlayer/Cam"}],
   "children": [{"template": "ScenePlayer", "name": "ScenePlayer", "position": [0, 0, 2], "rotation": [0, 30, 0],
                 "overrides": {"Cam": {"rotation": [15, 0, 0]}}}]})";
    load();
    auto& tp = *obj("WakeUp").get<PlayerTeleporter>();
    tp.Ingage = true;
    steps(1);
    EXPECT_FALSE(player().activeSelf());
    EXPECT_TRUE(obj("WakeUp/ScenePlayer").activeSelf());
    player().setActive(true); // something else switching the player on does not last
    steps(1);
    EXPECT_FALSE(player().activeSelf());
    // Both flags in the same frame: the player ends on, placed at the double, and it stays so.
    tp.Playeron = true;
    steps(1);
    EXPECT_TRUE(player().activeSelf());
    EXPECT_FALSE(tp.enabled());
    EXPECT_LT(glm::length(player().transform().position() - obj("WakeUp/ScenePlayer").transform().position()),
              1e-3f);
    EXPECT_NEAR(player().transform().eulerAngles().y, 360 - 60, 0.01);
    EXPECT_NEAR(look()._RotatingX, 15, 0.01);
    steps(3);
    EXPECT_TRUE(player().activeSelf());
}

} // namespace
} // namespace gorvo::cutscenetest

namespace gorvo::cutscenetest {
namespace {

// The shipped wake-up: the double lies on the bed from the very first frame drawn, gets up, and
// hands over to the player, who stands beside the bed; the world remembers it was played.
TEST_F(CutsceneFixture, TheWakeUpHandsOverFromTheFirstFrameAndIsRemembered) {
    objects = R"(,
  {"name": "Shed", "children": [{"template": "WakeUp", "name": "WakeUp", "active": false, "position": [-2, 0, 1],
    "set": {"PlayerTeleporter": {"Player": "FPSController", "PlayerCam": "FPSController/FirstPersonCharacter"}}}]})";
    // The world condition lives on the GameManager; it shows the wake-up while it has not played.
    std::string withWorld = R"({"template": "Playable", "components": [{"type": "SaveWorldCondition", "ShedWakeUpScene": "Shed/WakeUp"}]})";
    machines.clear();
    std::vector<std::string> errors;
    std::string t = text();
    t.replace(t.find(R"({"template": "Playable"})"), std::string(R"({"template": "Playable"})").size(), withWorld);
    rt.scenes().add({"Wake", [t](Scene& s, std::vector<std::string>& errs) {
                         std::vector<LoadError> e;
                         bool ok = loadSceneText(s, t, "wake.json", e);
                         for (auto& x : e) errs.push_back(x.format());
                         return ok;
                     }});
    ASSERT_TRUE(rt.loadNow(1, &errors)) << (errors.empty() ? "" : errors[0]);
    rt.frame(1.0 / 60);
    EXPECT_TRUE(obj("Shed/WakeUp").activeSelf());
    EXPECT_FALSE(player().activeSelf());
    EXPECT_EQ(mainCamera(scene()), obj("Shed/WakeUp/ScenePlayer/Cam").get<Camera>());
    seconds(5.7);
    EXPECT_FALSE(player().activeSelf());
    EXPECT_EQ(store->getInt("WakeUpScene", 0), 0);
    seconds(0.2);
    EXPECT_TRUE(player().activeSelf());
    EXPECT_EQ(mainCamera(scene()), pivot().get<Camera>());
    EXPECT_EQ(store->getInt("WakeUpScene", 0), 1);
    Vec3 p = player().transform().position();
    EXPECT_NEAR(p.x, -0.8, 1e-3);
    EXPECT_NEAR(p.y, 0.02, 1e-3);
    EXPECT_NEAR(p.z, 1.1, 1e-3);
    EXPECT_NEAR(player().transform().eulerAngles().y, 20, 0.01);
    EXPECT_NEAR(look()._RotatingX, 0, 0.01);
}

} // namespace
} // namespace gorvo::cutscenetest
