// Containers that open and close or show their content once, and the garage car: the canister
// fills the tank, a closed gate gets its hint, then the escape plays and hands the player back.
#include "engine/platform/prefs_store.h"
#include "game/interaction/car_in_garage.h"
#include "game/interaction/open_smn.h"
#include "game/save/inventory.h"
#include "tests/game/interaction/cutscene_fixture.h"

namespace gorvo::cutscenetest {
namespace {

// No transition has an exit time, so "Opening" and "Closing" hold after their 0.3 s clips until
// the other trigger comes. "Closed" is only the starting state: a drawer that was shut again rests
// in "Closing", which is the name the tests compare with.
const char* kDrawerMachine = R"({
  "parameters": [{"name": "Open", "type": "trigger"}, {"name": "Close", "type": "trigger"}],
  "clips": {"Slide": {"length": 0.3, "curves": [
      {"path": "Front", "property": "position", "interpolation": "smooth", "keys": [[0, [0, 0, 0]], [0.3, [0, 0, 0.4]]]}]},
            "Back": {"length": 0.3, "curves": [
      {"path": "Front", "property": "position", "interpolation": "smooth", "keys": [[0, [0, 0, 0.4]], [0.3, [0, 0, 0]]]}]}},
  "layers": [{"default": "Closed",
    "states": [{"name": "Closed"}, {"name": "Opening", "clip": "Slide"}, {"name": "Closing", "clip": "Back"}],
    "transitions": [{"from": "Closed", "to": "Opening", "conditions": [{"param": "Open"}]},
                    {"from": "Opening", "to": "Closing", "conditions": [{"param": "Close"}]},
                    {"from": "Closing", "to": "Opening", "conditions": [{"param": "Open"}]}]}]
})";

struct ContainerTest : CutsceneFixture {
    void SetUp() override {
        CutsceneFixture::SetUp();
        // The stage loader reads this map while it builds the scene, so the entry has to be there
        // before load(). Its key must name an object with an Animator, or the load reports an
        // error.
        machines["Drawer"] = kDrawerMachine;
    }
    // Builds the stage with one drawer and loads it. The fields are spliced in right after the
    // "Object" value, so they are either empty or start with a comma. Each call replaces the
    // objects and loads afresh, which lets one test try several drawers. The trigger box spans z
    // 0.5 to 2.5, so the probe 0.8 m ahead of a player at the origin is inside it without any
    // walking. The trigger box comes before the solid one, an order the collider checks below rely
    // on.
    void drawer(const std::string& fields) {
        objects = R"(,
  {"name": "Drawer", "position": [0, 0, 1.5],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2], "center": [0, 1, 0]},
                  {"type": "BoxCollider", "size": [0.6, 0.4, 0.5], "center": [0, 0.6, 0]},
                  {"type": "Animator"}, {"type": "OpenSmn", "Object": "Drawer/HairPin")" +
                  fields + R"(}],
   "children": [{"name": "Front"}, {"name": "HairPin", "active": false, "position": [0, 0.6, 0]}]})";
        load();
    }
    std::string state() { return machine("Drawer").currentStateName(); }
};

TEST_F(ContainerTest, AnEmptyContainerOpensAndClosesAtEveryUse) {
    drawer("");
    EXPECT_TRUE(button().activeSelf());
    ASSERT_TRUE(obj("Drawer").get<OpenSmn>()->Active);
    const char* expected[] = {"Opening", "Closing", "Opening", "Closing"};
    for (const char* s : expected) {
        pressE();
        EXPECT_EQ(state(), s);
        // 20 steps of 0.02 s are 0.4 s, enough for the 0.3 s clip to run out. They also take in
        // the key release that pressE only queues, so that the next press counts as a new one.
        steps(20);
    }
    // Without "Filled" the content stays hidden, and the component stays on the drawer to serve
    // the next use.
    EXPECT_FALSE(obj("Drawer/HairPin").activeSelf());
    EXPECT_NE(obj("Drawer").get<OpenSmn>(), nullptr);
}

TEST_F(ContainerTest, AFilledContainerShowsItsContentOnceAndStaysOpen) {
    drawer(R"(, "Filled": true)");
    pressE();
    EXPECT_EQ(state(), "Opening");
    EXPECT_TRUE(obj("Drawer/HairPin").activeSelf());
    EXPECT_EQ(obj("Drawer").get<OpenSmn>(), nullptr);          // done for good
    EXPECT_FALSE(obj("Drawer").get<BoxCollider>()->enabled()); // the first box collider
    // The second box is the solid one: only the use volume is switched off, and the drawer keeps
    // its body.
    EXPECT_TRUE(obj("Drawer").getAll<BoxCollider>()[1]->enabled());
    steps(20);
    // Both ways of using it are tried, the key and the on-screen button, since either could still
    // send "Close".
    pressE();
    button().get<Button>()->click();
    steps(2);
    EXPECT_EQ(state(), "Opening"); // no "Close"
}

TEST_F(ContainerTest, ALockedContainerOpensOnlyWithItsKeyAndThenNeverShowsItsContent) {
    struct Case {
        bool pickedKey;
        const char* afterUse;
    };
    for (Case c : {Case{false, "Closed"}, Case{true, "Opening"}}) {
        SCOPED_TRACE(c.pickedKey);
        // "Filled" is set in both cases to show that the lock takes precedence: even with the key,
        // the content stays hidden and the component is kept.
        drawer(std::string(R"(, "Locked": true, "Filled": true, "pickedKey": )") +
               (c.pickedKey ? "true" : "false"));
        pressE();
        steps(20);
        EXPECT_EQ(state(), c.afterUse);
        EXPECT_FALSE(obj("Drawer/HairPin").activeSelf());
        EXPECT_NE(obj("Drawer").get<OpenSmn>(), nullptr);
        pressE();
        // Once unlocked, the drawer goes on like an empty one, so the second use closes it;
        // without the key the second use changes nothing either.
        EXPECT_EQ(state(), c.pickedKey ? "Closing" : "Closed");
    }
}

// ---------------------------------------------------------------- the car

const char* kCarMachine = R"({
  "parameters": [{"name": "TankFill", "type": "trigger"}, {"name": "CarEscape", "type": "trigger"}],
  "clips": {"Drive": {"length": 2, "curves": [
      {"path": "", "property": "position", "interpolation": "smooth", "keys": [[0, [0, 0, 6]], [2, [0, 0, 16]]]},
      {"path": "ScenePlayer", "property": "position", "keys": [[0, [0, 0, 0]], [1.8, [0, 0, 0]], [2, [2, 0.02, 0]]]}]}},
  "layers": [{"default": "Parked",
    "states": [{"name": "Parked"}, {"name": "TankFill"}, {"name": "CarEscape", "clip": "Drive"}, {"name": "End"}],
    "transitions": [{"from": "Parked", "to": "TankFill", "conditions": [{"param": "TankFill"}]},
                    {"from": "TankFill", "to": "CarEscape", "conditions": [{"param": "CarEscape"}]},
                    {"from": "CarEscape", "to": "End", "exitTime": 1}]}]
})";

struct CarTest : CutsceneFixture {
    void SetUp() override {
        CutsceneFixture::SetUp();
        machines["Car"] = kCarMachine;
        // The objects are only prepared here and each test calls load() itself, so that it can
        // fill the store first. Both hints and the "Open" marker start inactive, which makes a
        // closed gate the default.
        objects = std::string(R"(,
  {"name": "Car", "position": [0, 0, 6],
   "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 3, 4], "center": [0, 1.5, 0]},
                  {"type": "Animator"},
                  {"type": "CarInGarage", "PlayerCam": "FPSController/FirstPersonCharacter",
                   "ScenePlayer": "Car/ScenePlayer", "ScenePlayerCam": "Car/ScenePlayer/Cam",
                   "TankHint": "Hints/Tank", "GateHint": "Hints/Gate", "OpenGateMarker": "Gate/Open", "UI": ")") +
                  kHud + R"("}],
   "children": [)" +
                  scenePlayerChild() +
                  R"(]},
  {"name": "Hints", "children": [{"name": "Tank", "active": false}, {"name": "Gate", "active": false}]},
  {"name": "Gate", "children": [{"name": "Open", "active": false}]})";
    }
    // Looked up anew at every call, because the component is gone after the escape; a pointer kept
    // from before would dangle, while this gives null.
    CarInGarage* car() { return obj("Car").get<CarInGarage>(); }
    // The car's trigger box spans z 4 to 8. From z 3.5 the probe 0.8 m ahead is at 4.3, just
    // inside, while from the start at the origin it is well short.
    void toTheCar() { walkTo({0, 0, 3.5}); }
};

TEST_F(CarTest, WithoutTheCanisterTheTankHintShowsForFiveSeconds) {
    load();
    toTheCar();
    ASSERT_TRUE(car()->Active);
    pressE();
    EXPECT_TRUE(obj("Hints/Tank").activeSelf());
    EXPECT_FALSE(car()->TankFilled);
    EXPECT_EQ(machine("Car").currentStateName(), "Parked");
    // The press took one step, so this checks at about 4.82 s and the next wait at about 5.12 s,
    // one on each side of the five seconds.
    seconds(4.8);
    EXPECT_TRUE(obj("Hints/Tank").activeSelf());
    seconds(0.3);
    EXPECT_FALSE(obj("Hints/Tank").activeSelf());
}

TEST_F(CarTest, TheCanisterFillsTheTankThenTheClosedGateHintsThenTheEscapeHandsBack) {
    store->setInt("Canister", 1);
    load();
    EXPECT_FALSE(button().activeSelf()); // the Playable HUD starts with it hidden; the car leaves it so
    toTheCar();
    EXPECT_TRUE(button().activeSelf());
    pressE();
    // "TankFill" has no clip and no exit time, so the machine waits there until "CarEscape" is
    // triggered.
    EXPECT_EQ(machine("Car").currentStateName(), "TankFill");
    EXPECT_TRUE(car()->TankFilled);
    EXPECT_TRUE(button().activeSelf()); // still in range: the drive off is the next press
    // Filling the tank does not use up the canister in the inventory.
    EXPECT_EQ(player().get<Inventory>()->Canister, 1);
    EXPECT_FALSE(obj("Hints/Tank").activeSelf());

    pressE(); // the gate is closed
    EXPECT_TRUE(obj("Hints/Gate").activeSelf());
    EXPECT_EQ(machine("Car").currentStateName(), "TankFill");

    // The marker's active state is all the car needs to take the gate as open, so the test sets it
    // directly instead of staging a lever.
    obj("Gate/Open").setActive(true); // the lever opened it
    pressE();
    EXPECT_FALSE(player().activeSelf()); // at once
    EXPECT_FALSE(hud().activeSelf());
    EXPECT_EQ(machine("Car").currentStateName(), "CarEscape");
    EXPECT_EQ(mainCamera(scene()), obj("Car/ScenePlayer/Cam").get<Camera>());
    // The drive lasts 2 s and goes to "End" by exit time; the extra 0.2 s leaves room for the
    // hand-back that follows.
    seconds(2.2);
    EXPECT_EQ(machine("Car").currentStateName(), "End");
    EXPECT_TRUE(player().activeSelf());
    EXPECT_TRUE(hud().activeSelf());
    EXPECT_FALSE(button().activeSelf());
    EXPECT_EQ(car(), nullptr);
    // The clip leaves the car at (0, 0, 16) and the double at (2, 0.02, 0) within it. The car is
    // not turned, so the double's world position is the plain sum, (2, 0.02, 16).
    EXPECT_LT(glm::length(player().transform().position() - Vec3(2, 0.02, 16)), 1e-3f);

    // Nothing after it: walking back to the car and pressing E does nothing.
    walkTo({0, 0, 14});
    // The box moved with the car and now spans z 14 to 18, so the probe at 14.8 is inside it. The
    // press has no effect because the component is gone, not because the player is out of range.
    pressE();
    steps(3);
    EXPECT_EQ(machine("Car").currentStateName(), "End");
    EXPECT_TRUE(player().activeSelf());
}

} // namespace
} // namespace gorvo::cutscenetest
