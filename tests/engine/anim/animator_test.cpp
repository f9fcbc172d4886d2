// State machines: triggers, damped floats, current state and normalised time, clip curves and
// events, disabling, root motion, and the messages for broken controller files.
#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/light.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/loader.h"
#include "tests/support/code_scene.h"
#include "tests/support/log_capture.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gorvo {

// Steps an Animator through whole frames of a Runtime, with controllers mostly written as JSON
// text, and reads the outcome from state names, normalised time, transforms and this probe. Clip
// events and curves reach the probe by the names registered for its operations and fields, and the
// value its root motion hook returns decides whether the animator may move the object itself. In
// the fixture the order is fixed: a builder is assigned, loading the scene runs it and parses the
// controller, and then run() advances the clock. The curve and broken-file tests need no scene and
// work on the parser's result alone.
struct AnimTestProbe : Behaviour {
    int pings = 0;
    int pongs = 0;
    bool flag = false;
    float level = 0;
    bool takeMotion = false;
    std::vector<RootMotion> motions;
    void Ping() { ++pings; }
    void Pong() { ++pongs; }
    bool onRootMotion(const RootMotion& m) override {
        motions.push_back(m);
        return takeMotion;
    }
};

GORVO_REGISTER(AnimTestProbe) {
    c.field("flag", &AnimTestProbe::flag);
    c.field("level", &AnimTestProbe::level);
    c.op("Ping", &AnimTestProbe::Ping);
    c.op("Pong", &AnimTestProbe::Pong);
}

namespace {

// A broken text fails the test but does not stop it: the result is then null, so a caller that
// reads the controller itself has to check it first, as the curve test does.
std::shared_ptr<AnimatorController> parseController(const std::string& text) {
    std::string error;
    auto c = AnimatorController::parse(text, "test.json", dataPaths().assets.string(), error);
    EXPECT_TRUE(c) << error;
    return c;
}

struct AnimFixture : ::testing::Test {
    Runtime rt{3};
    // What load() runs to fill the scene. SetUp registers it while it is still empty, so a test
    // has to assign it before it loads.
    std::function<void(Scene&)> build;

    void SetUp() override {
        // A message that is logged just once would otherwise be missing here if an earlier test
        // had already caused it.
        resetLogOnce();
        testsupport::addCodeBuiltScene(rt, build);
    }
    Scene& load() { return testsupport::loadCodeBuiltScene(rt); }
    void run(double seconds, double dt = 0.1) {
        // Rounding matters: 0.3 / 0.1 is just under 3 in binary and would be cut to 2 frames. A
        // span that is no multiple of dt goes to the nearest frame count, so run(3.0, 0.35) is 9
        // frames, 3.15 seconds.
        for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) rt.frame(dt);
    }
    // An object "Actor" with a child "Arm" carrying a probe, and an Animator playing `text`.
    Animator& actor(const std::string& text) {
        // text is copied into the builder, which stays in the fixture after this call returns.
        // Another call of actor() loads the scene anew, so references taken before it must be
        // fetched again.
        build = [text](Scene& s) {
            GameObject& o = s.create("Actor");
            o.add<AnimTestProbe>();
            s.create("Arm", &o).add<AnimTestProbe>();
            o.add<Animator>().setController(parseController(text));
        };
        return *load().findPath("Actor")->get<Animator>();
    }
    AnimTestProbe& probe(const char* path = "Actor") {
        return *rt.scene()->findPath(path)->get<AnimTestProbe>();
    }
};

// Three states in a row, each reached by the same trigger.
const char* kChain = R"({
  "parameters": [{"name": "Go", "type": "trigger"}, {"name": "Other", "type": "trigger"}],
  "layers": [{"default": "A", "states": [{"name": "A"}, {"name": "B"}, {"name": "C"}],
    "transitions": [
      {"from": "A", "to": "B", "conditions": [{"param": "Go"}]},
      {"from": "B", "to": "C", "conditions": [{"param": "Go"}]},
      {"from": "C", "to": "A", "conditions": [{"param": "Other"}]}]}]
})";

TEST_F(AnimFixture, TriggerIsConsumedByExactlyOneTransition) {
    Animator& a = actor(kChain);
    a.setTrigger("Go");
    run(0.5);
    EXPECT_EQ(a.currentStateName(), "B"); // not on to C: A -> B used it up
    EXPECT_FALSE(a.getTrigger("Go"));

    // A trigger that no transition of the state tests waits until one does.
    a.setTrigger("Other");
    run(0.5);
    EXPECT_EQ(a.currentStateName(), "B");
    EXPECT_TRUE(a.getTrigger("Other"));
    // Both triggers are set now, yet the first frame ends in C and the second in A: a frame takes
    // one transition here, and the stored Other fires as soon as C is the current state.
    a.setTrigger("Go");
    run(0.1);
    EXPECT_EQ(a.currentStateName(), "C");
    run(0.1);
    EXPECT_EQ(a.currentStateName(), "A");

    a.setTrigger("Go");
    a.resetTrigger("Go");
    run(0.3);
    EXPECT_EQ(a.currentStateName(), "A");
}

TEST_F(AnimFixture, UnknownParametersAreReportedOnceAndIgnored) {
    std::vector<std::string> logged;
    testsupport::LogCapture capture(logged);
    Animator& a = actor(kChain);
    // The same wrong name twice makes one line in the log, and the wrong type below makes the
    // second. Neither changes the machine, which stays in A.
    a.setTrigger("Opne");
    a.setTrigger("Opne");
    a.setFloat("Go", 1); // a trigger, not a float
    run(0.2);
    capture.stop();
    EXPECT_EQ(a.currentStateName(), "A");
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("Actor: Animator test.json: has no parameter \"Opne\""), std::string::npos)
        << logged[0];
    EXPECT_NE(logged[1].find("\"Go\" is not a float parameter"), std::string::npos) << logged[1];
}

const char* kLocomotion = R"({
  "parameters": [{"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"},
                 {"name": "OnGround", "type": "bool", "default": true}],
  "layers": [{"default": "Grounded", "states": [
      {"name": "Grounded", "loop": true,
       "rootMotion": {"forward": {"param": "Forward", "scale": 2}, "turn": {"param": "Turn", "scale": 90}}},
      {"name": "Airborne"}],
    "transitions": [
      {"from": "Grounded", "to": "Airborne", "conditions": [{"param": "OnGround", "mode": "ifNot"}]},
      {"from": "Airborne", "to": "Grounded", "conditions": [{"param": "OnGround"}]}]}]
})";

TEST_F(AnimFixture, DampedFloatCoversNinetyPercentInTheDampTime) {
    Animator& a = actor(kLocomotion);
    struct Case {
        double fps;
        float damp, seconds, low, high;
    };
    // The bounds fit an approach that leaves a tenth of the distance after one damp time: half a
    // damp time leaves 0.32, so about 0.68 is covered, and three leave 0.001, so 0.999 is.
    const Case cases[] = {
        {60, 0.1f, 0.1f, 0.89f, 0.91f}, // the damp time: 90% of the way
        {30, 0.1f, 0.1f, 0.89f, 0.91f}, // independent of the frame rate
        {240, 0.1f, 0.1f, 0.89f, 0.91f},
        {60, 0.1f, 0.05f, 0.6f, 0.75f},   // halfway in time, well short of the target
        {60, 0.1f, 0.3f, 0.998f, 1.0f},   // three damp times: there
        {60, 0.0f, 1.0f / 60, 1.0f, 1.0f} // no damping: at once
    };
    for (const Case& c : cases) {
        // Without damping arguments the value is set at once, which gives the cases the same
        // start.
        a.setFloat("Forward", 0);
        float dt = static_cast<float>(1.0 / c.fps);
        // No frame is run: the calls themselves move the value, by the dt they are given. 0.1 s is
        // 3 calls at 30 fps and 24 at 240 fps, and both must arrive at the same place.
        for (int i = 0; i < static_cast<int>(std::lround(c.seconds * c.fps)); ++i)
            a.setFloat("Forward", 1, c.damp, dt);
        EXPECT_GE(a.getFloat("Forward"), c.low) << c.fps << " fps, " << c.seconds << " s";
        EXPECT_LE(a.getFloat("Forward"), c.high) << c.fps << " fps, " << c.seconds << " s";
    }
    // A stopped clock moves nothing.
    a.setFloat("Turn", 0.5f);
    a.setFloat("Turn", 0, 0.1f, 0);
    EXPECT_EQ(a.getFloat("Turn"), 0.5f);
}

const char* kTimed = R"({
  "parameters": [{"name": "Do", "type": "trigger"}],
  "clips": {"Take": {"length": 2, "curves": [{"property": "position", "keys": [[0, [0, 0, 0]], [2, [4, 0, 0]]]}]},
            "Cycle": {"length": 1, "curves": [{"property": "scale", "keys": [[0, [1, 1, 1]], [1, [2, 2, 2]]]}]}},
  "layers": [{"default": "Idle", "states": [
      {"name": "Idle", "clip": "Cycle", "loop": true},
      {"name": "Do", "clip": "Take"},
      {"name": "End"}],
    "transitions": [
      {"from": "Idle", "to": "Do", "conditions": [{"param": "Do"}], "duration": 0.5},
      {"from": "Do", "to": "End", "exitTime": 1}]}]
})";

TEST_F(AnimFixture, CurrentStateAndNormalisedTimeThroughAClipAndAtItsEnd) {
    Animator& a = actor(kTimed);
    Transform& t = rt.scene()->findPath("Actor")->transform();
    // Idle loops a 1 s clip whose scale goes from 1 to 2, so 2.3 s is two full passes and 0.3 of a
    // third, which gives scale 1.3.
    run(2.3);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_NEAR(a.normalizedTime(), 2.3, 1e-4); // a loop counts its passes
    EXPECT_NEAR(t.localScale().x, 1.3f, 1e-4);

    a.setTrigger("Do");
    run(0.2);
    // During the blend the state it leaves still counts.
    EXPECT_TRUE(a.inTransition());
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_EQ(a.nextStateName(), "Do");
    // Six frames since the trigger, of which the one that starts the blend does not advance Do: 5
    // * 0.1 = 0.5 s of a 2 s clip is 0.25, and x is a quarter of 4.
    run(0.4);
    EXPECT_FALSE(a.inTransition());
    EXPECT_EQ(a.currentStateName(), "Do");
    EXPECT_NEAR(a.normalizedTime(), 0.25, 1e-4); // the destination ran during the blend
    EXPECT_NEAR(t.localPosition().x, 1.0f, 1e-4);
    run(1.0);
    EXPECT_NEAR(a.normalizedTime(), 0.75, 1e-4);
    EXPECT_NEAR(t.localPosition().x, 3.0f, 1e-4);
    // Brings Do to 2 s, normalised 1, which is its exitTime. The last pose of Take is still
    // applied in that frame, so x is 4 although the state is already End.
    run(0.5);
    // The end of the clip: the exit-time transition (duration 0) takes over in that frame.
    EXPECT_EQ(a.currentStateName(), "End");
    EXPECT_NEAR(t.localPosition().x, 4.0f, 1e-4);
    run(5);
    EXPECT_EQ(a.currentStateName(), "End");
    EXPECT_NEAR(a.normalizedTime(), 5.0, 1e-3); // a state without a clip counts as 1 s long

    // Playback speed scales state time.
    a.play("Do");
    a.setSpeed(2);
    run(0.5);
    EXPECT_NEAR(a.normalizedTime(), 0.5, 1e-4);
    // A negative speed is cut to 0, so state time cannot run backwards.
    a.setSpeed(-3);
    EXPECT_EQ(a.speed(), 0.0f);
}

const char* kEvents = R"({
  "parameters": [],
  "clips": {"Loop": {"length": 1, "events": [{"time": 0.5, "op": "Ping"}, {"time": 0, "op": "Pong", "class": "AnimTestProbe"}]},
            "Once": {"length": 1, "events": [{"time": 0.5, "op": "Ping", "path": "Arm"}]}},
  "layers": [{"default": "Loop", "states": [{"name": "Loop", "clip": "Loop", "loop": true},
                                             {"name": "Once", "clip": "Once"}]}]
})";

TEST_F(AnimFixture, EventsFireOncePerPassAlsoWhenAFrameJumpsOverThem) {
    Animator& a = actor(kEvents);
    AnimTestProbe& p = probe();
    struct Case {
        std::vector<double> frames;
        int pings, pongs;
    };
    // In the last case a single frame has to fire Ping for 0.5, 1.5 and 2.5 and Pong for 1 and 2;
    // the third Pong is the one on entry.
    const Case cases[] = {
        {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 1, 1}, // 0.6 s: the event at 0.5 once; the one at 0 on entry
        {{0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1}, 2, 2}, // 1.6 s
        {{0.45, 0.1}, 1, 1}, // a frame lands past 0.5
        {{0.3, 0.9}, 1, 2},  // 0.3 -> 1.2 jumps over 0.5 and over the wrap
        {{0.2, 2.6}, 3, 3},  // 0.2 -> 2.8: three passes of 0.5, two wraps
    };
    for (const Case& c : cases) {
        a.play("Loop");
        // Cleared after play(), yet the Pong at time 0 is still counted: the entry event fires in
        // the first frame, not inside the call.
        p.pings = p.pongs = 0;
        for (double dt : c.frames) rt.frame(dt);
        EXPECT_EQ(p.pings, c.pings) << c.frames.size() << " frames";
        EXPECT_EQ(p.pongs, c.pongs) << c.frames.size() << " frames";
    }

    // A clip that does not loop fires once, however long the state goes on; on a child by path.
    a.play("Once");
    // The second of the nine frames goes from 0.35 to 0.7 and so passes 0.5. The later ones must
    // add nothing, also after the clip's end at 1 s.
    run(3.0, 0.35);
    EXPECT_EQ(probe("Actor/Arm").pings, 1);
}

TEST_F(AnimFixture, ADisabledMachineHoldsStill) {
    Animator& a = actor(kTimed);
    Transform& t = rt.scene()->findPath("Actor")->transform();
    run(0.5);
    a.setEnabled(false);
    // Half a second into Idle, so about 0.5. The checks below ask for exact equality, since a
    // disabled animator must not touch time or pose at all.
    float nt = a.normalizedTime();
    Vec3 scale = t.localScale();
    a.setTrigger("Do");
    run(1.0);
    EXPECT_EQ(a.normalizedTime(), nt);
    EXPECT_EQ(t.localScale(), scale);
    EXPECT_EQ(a.currentStateName(), "Idle");
    EXPECT_TRUE(a.getTrigger("Do")); // waiting, not lost

    a.setEnabled(true);
    // The waiting trigger starts the blend in this first frame, in which Idle, still the current
    // state, moves on from 0.5 to 0.6.
    run(0.1);
    EXPECT_TRUE(a.inTransition());
    EXPECT_NEAR(a.normalizedTime(), nt + 0.1, 1e-4); // carries on where it stopped
}

TEST_F(AnimFixture, RootMotionGoesToTheHookOrMovesTheObject) {
    struct Case {
        const char* name;
        // take is the hook's answer: true means the behaviour has dealt with the motion and the
        // animator must leave the object alone, even with applyRootMotion on. The hook is told of
        // the motion in all four cases, also when nothing is applied.
        bool take, applyRootMotion;
        float speed;
        float expectMoved; // metres along +z after 0.5 s
        float reported;    // metres reported in those frames
    };
    const Case cases[] = {
        {"taken by the behaviour", true, true, 1, 0, 0.5f},
        {"taken, playback speed 2", true, true, 2, 0, 1.0f},
        {"not taken: the animator moves it", false, true, 1, 0.5f, 0.5f},
        {"not taken, root motion off", false, false, 1, 0, 0.5f},
    };
    for (const Case& c : cases) {
        // Loads a new scene for each case, so position and parameters start fresh and the
        // references are taken again.
        Animator& a = actor(kLocomotion);
        AnimTestProbe& p = probe();
        p.takeMotion = c.take;
        a.applyRootMotion = c.applyRootMotion;
        a.setSpeed(c.speed);
        a.setFloat("Forward", 0.5f); // 2 m/s per unit: 1 m/s at playback speed 1
        Transform& t = a.transform();
        // Local forward, +z, turned by 90 degrees about y is world +x, so the checks below read x
        // and want z at 0.
        t.setEulerAngles({0, 90, 0}); // facing +x: motion is reported in world space
        a.setFloat("Turn", 0);
        run(0.5);
        ASSERT_EQ(p.motions.size(), 5u) << c.name;
        float reported = 0;
        for (const RootMotion& m : p.motions) {
            reported += m.displacement.x;
            EXPECT_NEAR(m.displacement.z, 0, 1e-5) << c.name;
            // dt is the frame's own time and stays 0.1 at playback speed 2. The speed is in the
            // displacement instead: 0.5 * 2 m/s * 2 * 0.1 s = 0.2 m a frame.
            EXPECT_NEAR(m.dt, 0.1, 1e-6) << c.name;
        }
        EXPECT_NEAR(reported, c.reported, 1e-4) << c.name;
        EXPECT_NEAR(t.position().x, c.expectMoved, 1e-4) << c.name;
    }
}

TEST_F(AnimFixture, TurnRootMotionRotatesAboutUp) {
    // The probe does not take the motion and applyRootMotion is left at its default, so it is the
    // animator that turns the object.
    Animator& a = actor(kLocomotion);
    a.setFloat("Turn", 1); // 90 degrees a second
    run(1.0);
    EXPECT_NEAR(a.transform().eulerAngles().y, 90, 1e-2);
    // Off the ground the machine leaves the locomotion state and the motion stops.
    a.setBool("OnGround", false);
    // Five frames pass but just the first still turns: 90 + 90 * 0.1 = 99.
    run(0.5);
    EXPECT_EQ(a.currentStateName(), "Airborne");
    EXPECT_NEAR(a.transform().eulerAngles().y, 99, 1e-2); // the frame that leaves the state still turns
}

TEST_F(AnimFixture, ClipsDriveTransformsFlagsAndRegisteredFields) {
    // One clip drives a child's transform, two fields of the probe, a light's number and enabled
    // flag, and an object's active flag. The test looks at 0.4, 0.7 and 1 s, so that the switching
    // keys at 0.5, 0.6 and 0.9 fall between two looks.
    const char* text = R"({
      "parameters": [],
      "clips": {"Show": {"length": 1, "curves": [
        {"path": "Arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
        {"path": "Arm", "property": "position", "interpolation": "step", "keys": [[0, [0, 0, 0]], [0.5, [0, 2, 0]]]},
        {"path": "Arm", "property": "AnimTestProbe.level", "keys": [[0, 0], [1, 10]]},
        {"path": "Arm", "property": "AnimTestProbe.flag", "keys": [[0, false], [0.6, true]]},
        {"path": "Lamp", "property": "Light.intensity", "keys": [[0, 0], [1, 2]]},
        {"path": "Lamp", "property": "Light.enabled", "keys": [[0, false], [0.5, true]]},
        {"path": "Lamp", "property": "active", "keys": [[0, true], [0.9, false]]}]}},
      "layers": [{"default": "Show", "states": [{"name": "Show", "clip": "Show"}]}]
    })";
    build = [&](Scene& s) {
        GameObject& o = s.create("Actor");
        s.create("Arm", &o).add<AnimTestProbe>();
        s.create("Lamp", &o).add<Light>();
        o.add<Animator>().setController(parseController(text));
    };
    Scene& s = load();
    GameObject& arm = *s.findPath("Actor/Arm");
    GameObject& lamp = *s.findPath("Actor/Lamp");
    run(0.4);
    EXPECT_NEAR(arm.transform().localEulerAngles().y, 36, 1e-2);
    EXPECT_EQ(arm.transform().localPosition().y, 0.0f); // step: holds the key before
    EXPECT_NEAR(arm.get<AnimTestProbe>()->level, 4, 1e-4);
    // A bool holds the last key passed. Mixing false and true by time would give 0.4 / 0.6 = 0.67
    // here, which rounding would turn into true too early.
    EXPECT_FALSE(arm.get<AnimTestProbe>()->flag);
    EXPECT_NEAR(lamp.get<Light>()->intensity, 0.8f, 1e-4);
    EXPECT_FALSE(lamp.get<Light>()->enabled());
    run(0.3);
    EXPECT_EQ(arm.transform().localPosition().y, 2.0f);
    EXPECT_TRUE(arm.get<AnimTestProbe>()->flag);
    EXPECT_TRUE(lamp.get<Light>()->enabled());
    EXPECT_TRUE(lamp.activeSelf());
    run(0.3);
    EXPECT_FALSE(lamp.activeSelf());
    EXPECT_NEAR(arm.transform().localEulerAngles().y, 90, 1e-2);
}

// A smooth curve passes through every key, leaves the first and reaches the last at rest, has no
// kink at a key in between, and never overshoots: the camera path of a cutscene.
TEST(AnimatorCurves, SmoothCurvesEaseThroughTheirKeysWithoutOvershoot) {
    auto c = parseController(R"({"clips": {"C": {"curves": [
        {"path": "Cam", "property": "position", "interpolation": "smooth",
         "keys": [[0, [0, 0, 0]], [1, [2, 1, 0]], [3, [4, 1, 0]], [4, [4, 0, 0]]]}]}},
      "layers": [{"states": [{"name": "A", "clip": "C"}]}]})");
    ASSERT_TRUE(c);
    // A reference into the controller, so c has to stay alive while the curve is sampled.
    const CurveDef& cv = c->clips[0].curves[0];
    auto at = [&](float t) {
        float v[3];
        cv.sample(t, v);
        return Vec3(v[0], v[1], v[2]);
    };
    const float keys[][2] = {{0, 0}, {1, 2}, {3, 4}, {4, 4}}; // x at each key
    for (auto& k : keys) EXPECT_NEAR(at(k[0]).x, k[1], 1e-5) << k[0];
    const float h = 1e-3f;
    // A central difference, for times between the end keys. At the two ends the checks use one
    // side, as there are no keys beyond them.
    auto slope = [&](float t, int axis) { return (at(t + h)[axis] - at(t - h)[axis]) / (2 * h); };
    // At rest at both ends.
    EXPECT_NEAR((at(h).x - at(0).x) / h, 0, 0.01);
    EXPECT_NEAR((at(4).x - at(4 - h).x) / h, 0, 0.01);
    // Through the key at 1 s on the slope of its neighbours (4 m over 3 s), the same on both sides.
    EXPECT_NEAR((at(1 + h).x - at(1).x) / h, (at(1).x - at(1 - h).x) / h, 0.01);
    EXPECT_NEAR(slope(1, 0), 4.0f / 3.0f, 0.01);
    // y rises to 1, holds and falls: flat where it turns, never above 1 or below 0.
    EXPECT_NEAR(slope(1, 1), 0, 0.01);
    for (float t = 0; t <= 4; t += 0.05f) {
        EXPECT_LE(at(t).y, 1 + 1e-5) << t;
        EXPECT_GE(at(t).y, -1e-5) << t;
        EXPECT_LE(at(t).x, 4 + 1e-5) << t;
    }
    EXPECT_NEAR(at(2).y, 1, 1e-5); // both keys at 1: the stretch between holds
    // Linear is still the default, and a typo names the choices.
    std::string error;
    EXPECT_FALSE(AnimatorController::parse(
        R"({"clips": {"C": {"curves": [{"property": "position", "interpolation": "cubic", "keys": [[0, [0,0,0]]]}]}},
            "layers": [{"states": [{"name": "A"}]}]})",
        "bad.json", dataPaths().assets.string(), error));
    EXPECT_NE(error.find("expected \"linear\", \"smooth\" or \"step\""), std::string::npos) << error;
}

// An event can call the object that keeps the scene's world state, wherever the animated object is.
TEST_F(AnimFixture, AnEventWithATagCallsTheFirstActiveObjectWithThatTag) {
    const char* text =
        R"({"clips": {"C": {"length": 1, "events": [{"time": 0.5, "op": "Ping", "tag": "Keeper"}]}},
      "layers": [{"states": [{"name": "A", "clip": "C"}]}]})";
    build = [&](Scene& s) {
        // Created first and with the same tag, but inactive, so the search has to pass it over.
        GameObject& hidden = s.create("Hidden");
        hidden.setTag("Keeper");
        hidden.add<AnimTestProbe>();
        hidden.setActive(false);
        GameObject& keeper = s.create("Keeper");
        keeper.setTag("Keeper");
        keeper.add<AnimTestProbe>();
        GameObject& o = s.create("Actor");
        // The animated object has a probe too, so an event that ignored its tag and called its own
        // object would show up as a ping here.
        o.add<AnimTestProbe>();
        o.add<Animator>().setController(parseController(text));
    };
    load();
    run(0.7);
    EXPECT_EQ(probe("Keeper").pings, 1);
    EXPECT_EQ(probe("Hidden").pings, 0);
    EXPECT_EQ(probe("Actor").pings, 0);
    std::string error;
    // path and tag both name the event's target, so a file that gives the two together is refused
    // when it is parsed.
    EXPECT_FALSE(AnimatorController::parse(
        R"({"clips": {"C": {"events": [{"time": 1, "op": "Ping", "path": "A", "tag": "B"}]}}, "layers": [{"states": [{"name": "A"}]}]})",
        "bad.json", dataPaths().assets.string(), error));
    EXPECT_NE(error.find("not both"), std::string::npos) << error;
}

TEST_F(AnimFixture, DoorControllerFromAssetsThroughTheSceneFile) {
    build = [](Scene& s) {
        std::vector<LoadError> errors;
        // Here the controller arrives as a field of the scene file, named relative to the assets
        // folder, and not through setController().
        const char* scene = R"({"objects": [
            {"name": "Door", "components": [{"type": "Animator", "controller": "anim/door.json"}],
             "children": [{"name": "Hinge"}]}]})";
        ASSERT_TRUE(loadSceneText(s, scene, "door_scene.json", errors))
            << (errors.empty() ? "" : errors[0].format());
    };
    Scene& s = load();
    GameObject& door = *s.findPath("Door");
    Animator& a = *door.get<Animator>();
    Transform& hinge = s.findPath("Door/Hinge")->transform();
    run(0.3);
    EXPECT_EQ(a.currentStateName(), "Closed");

    // A copy gets the controller and starts from its default state.
    a.setTrigger("Open");
    run(0.5);
    EXPECT_EQ(a.currentStateName(), "Opening");
    // Copied in the middle of Opening: the copy takes over neither the current state nor the time
    // spent in it, so it must be in Closed while the original goes on.
    GameObject& copy = instantiate(s, door);
    EXPECT_EQ(copy.get<Animator>()->currentStateName(), "Closed");

    // 1.1 s in all since the trigger was set, by which time the door has finished turning and
    // moved on to Open without another trigger.
    run(0.6);
    EXPECT_EQ(a.currentStateName(), "Open");
    EXPECT_NEAR(hinge.localEulerAngles().y, 90, 1e-2);
    a.setTrigger("Close");
    run(1.1);
    EXPECT_EQ(a.currentStateName(), "Closed");
    // An angle a hair below 0 can read as nearly 360. wrap180 turns 359.995 into -0.005, which is
    // within the tolerance.
    EXPECT_NEAR(wrap180(hinge.localEulerAngles().y), 0, 1e-2);
}

TEST_F(AnimFixture, TriggersAreTraced) {
    auto file = std::filesystem::temp_directory_path() / "gorvo_anim_trace.jsonl";
    // Opened before the trigger is set, and no frame runs afterwards: setTrigger itself writes the
    // line. The trace is closed before the file is read, so that buffered text has reached it.
    ASSERT_TRUE(rt.trace().open(file));
    Animator& a = actor(kChain);
    a.setTrigger("Go");
    rt.trace().close();
    std::ifstream in(file);
    std::string line, all;
    while (std::getline(in, line))
        if (line.find("animator_trigger") != std::string::npos) all += line;
    EXPECT_NE(all.find(R"("event":"animator_trigger","object":"Actor","trigger":"Go")"), std::string::npos)
        << all;
    // EXPECT does not end the test, so the file is removed even when the check above fails.
    std::filesystem::remove(file);
}

TEST(AnimatorControllerFile, BrokenFilesGetClearMessages) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The texts range from unreadable JSON through missing or unknown names and wrong value types
    // to a misspelt key. A message is a fragment that may stand anywhere in the error. The last
    // cases with clips show two lookups: the plain name "Missing" is sought among the clips, while
    // "anim/none.json" is taken for a file to read.
    const Case cases[] = {
        {"{\"layers\": [", "not valid JSON"},
        {"{}", "layers: expected an array with at least one layer"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B", "exitTime": 1}]}]})",
         "layers[0].transitions[0].to: no state \"B\" in this layer"},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": [{"param": "Open"}]}]}]})",
         "layers[0].transitions[0].conditions[0]: unknown parameter \"Open\""},
        {R"({"layers": [{"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]}]})",
         "needs an \"exitTime\""},
        {R"({"parameters": [{"name": "F", "type": "float"}], "layers": [{"states": [{"name": "A"}],
            "transitions": [{"from": "*", "to": "A", "conditions": [{"param": "F"}]}]}]})",
         "a float condition needs a mode"},
        {R"({"parameters": [{"name": "F", "type": "number"}], "layers": [{"states": [{"name": "A"}]}]})",
         "parameters[0].type: expected \"float\", \"bool\" or \"trigger\""},
        {R"({"clips": {"C": {"curves": [{"property": "colour", "keys": [[0, 1]]}]}}, "layers": [{"states": [{"name": "A", "clip": "C"}]}]})",
         "clips.C.curves[0]: unknown property \"colour\""},
        {R"({"clips": {"C": {"curves": [{"property": "Light.brightness", "keys": [[0, 1]]}]}}, "layers": [{"states": [{"name": "A"}]}]})",
         "Light has no field \"brightness\""},
        {R"({"clips": {"C": {"curves": [{"property": "Light.color", "keys": [[0, 1]]}]}}, "layers": [{"states": [{"name": "A"}]}]})",
         "curves drive number and bool fields"},
        {R"({"clips": {"C": {"curves": [{"property": "position", "keys": [[0, 1]]}]}}, "layers": [{"states": [{"name": "A"}]}]})",
         "the value of position must be a 3-vector"},
        {R"({"clips": {"C": {"curves": [{"property": "position", "keys": [[1, [0,0,0]], [0, [0,0,0]]]}]}}, "layers": [{"states": [{"name": "A"}]}]})",
         "keys must be in order of time"},
        {R"({"clips": {"C": {"events": [{"time": 1, "op": "Wakeup"}]}}, "layers": [{"states": [{"name": "A"}]}]})",
         "no class has an operation \"Wakeup\""},
        {R"({"clips": {"C": {"events": [{"time": 1, "op": "Pong", "class": "Light"}]}}, "layers": [{"states": [{"name": "A"}]}]})",
         "Light has no operation \"Pong\""},
        {R"({"layers": [{"states": [{"name": "A", "clip": "Missing"}]}]})", "no clip named \"Missing\""},
        {R"({"layers": [{"states": [{"name": "A", "clip": "anim/none.json"}]}]})",
         "cannot read the clip file"},
        {R"({"layers": [{"states": [{"name": "A", "speeed": 2}]}]})", "unknown key \"speeed\""},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so a message left by the one before cannot satisfy the
        // search.
        std::string error;
        auto ctl = AnimatorController::parse(c.text, "bad.json", dataPaths().assets.string(), error);
        EXPECT_FALSE(ctl) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << "wanted: " << c.message << "\ngot: " << error;
        EXPECT_EQ(error.rfind("bad.json: ", 0), 0u) << error;
    }

    // Through the asset loader, the file's name leads the message.
    std::string error;
    EXPECT_FALSE(loadAnimatorController("anim/no_such_controller.json", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

} // namespace
} // namespace gorvo
