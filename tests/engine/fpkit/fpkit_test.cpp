// The first-person kit: the bob curve, the landing dip, the field-of-view kick, the cursor lock,
// the modules' settings in scene files, and the touch kit's stock button and stick.
#include "engine/core/runtime.h"
#include "engine/fpkit/fpkit.h"
#include "engine/fpkit/touch_kit.h"
#include "engine/render/renderer.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace gorvo {
namespace {

// Holds one of each module, as a first-person body would.
struct FpKitHolder : Behaviour {
    fpkit::MouseLook look;
    fpkit::HeadBob bob;
    fpkit::JumpBob jump;
    fpkit::FovKick fov;
};

GORVO_REGISTER(FpKitHolder) {
    // The names given here are the JSON keys the scene texts use. Together with the type name they
    // also form the "FpKitHolder.bob" that the error test looks for.
    c.field("look", &FpKitHolder::look).field("bob", &FpKitHolder::bob).field("jump", &FpKitHolder::jump);
    c.field("fov", &FpKitHolder::fov);
}

struct FpKit : ::testing::Test {
    Runtime rt;
    // The default scene, with the camera 1.6 above the body and no settings, so the modules run on
    // their defaults. Tests that need others replace text before calling load().
    std::string text = R"({"objects": [{"name": "Kit", "components": [{"type": "FpKitHolder"}],
                           "children": [{"name": "Camera", "position": [0, 1.6, 0], "components": [{"type": "Camera"}]}]}]})";
    std::vector<LoadError> errors;

    bool load() {
        // Emptied first so that the scene added next has index 0, the one loadNow(0) asks for.
        rt.scenes().clear();
        rt.scenes().add({"Kit", [this](Scene& s, std::vector<std::string>&) {
                             // text is read when the scene loads, not when it is added. Problems
                             // collect in errors, and a false result here makes load() return
                             // false.
                             return loadSceneText(s, text, "kit.json", errors);
                         }});
        return rt.loadNow(0);
    }
    FpKitHolder& kit() { return *rt.scene()->findPath("Kit")->get<FpKitHolder>(); }
    Transform& camera() { return rt.scene()->findPath("Kit/Camera")->transform(); }
    std::string allErrors() const {
        std::string s;
        for (auto& e : errors) s += e.format() + "\n";
        return s;
    }
};

TEST_F(FpKit, HeadBobSwaysOnceAndDipsTwiceOverTwoSteps) {
    ASSERT_TRUE(load());
    fpkit::HeadBob& bob = kit().bob;
    bob.setup(camera(), 3);
    // At speed 0 the bob does not advance, so the result is the camera's own resting position.
    EXPECT_EQ(bob.bobbedPosition(0, 0.02f), Vec3(0, 1.6f, 0));
    // 6 step-cycle units a second for a second: the distance of two footsteps.
    std::vector<Vec3> path;
    // 50 calls of 0.02 s at speed 6 cover 6 units, which is two steps at the interval of 3 given
    // to setup().
    for (int i = 0; i < 50; ++i) path.push_back(bob.bobbedPosition(6, 0.02f));
    float left = 0, right = 0;
    int dips = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        left = std::min(left, path[i].x);
        right = std::max(right, path[i].x);
        // Counts a low point when it is below the sample before it and not above the one after, so
        // a flat bottom of two equal samples counts once. The first and last samples lack a
        // neighbour and are skipped.
        if (i > 0 && i + 1 < path.size() && path[i].y < path[i - 1].y && path[i].y <= path[i + 1].y) ++dips;
        EXPECT_EQ(path[i].z, 0.0f);
    }
    // The samples fall at 0.24 and 0.26 of the sway, on either side of its peak at 0.25, so the
    // full range is only nearly reached.
    EXPECT_NEAR(right, 0.05f, 1e-3f);
    EXPECT_NEAR(left, -0.05f, 1e-3f);
    EXPECT_EQ(dips, 2);
    EXPECT_NEAR(glm::distance(path.back(), Vec3(0, 1.6f, 0)), 0.0f, 1e-3f) << "back where it began";
}

TEST_F(FpKit, BobCurveIsEasedBetweenItsKeysAndWraps) {
    fpkit::HeadBob bob;
    struct Row {
        float phase, value;
    } rows[] = {{0, 0}, {0.25f, 1}, {0.125f, 0.5f}, {0.5f, 0}, {0.75f, -1}, {1.25f, 1}, {-0.25f, -1}};
    // Phases outside 0..1 wrap: 1.25 reads as 0.25 and gives 1, while -0.25 reads as 0.75 and
    // gives -1.
    for (auto r : rows) EXPECT_NEAR(bob.curveAt(r.phase), r.value, 1e-5f) << r.phase;
    // With no keys there is nothing to interpolate between, and the curve has to answer 0.
    bob.settings.curve.clear();
    EXPECT_EQ(bob.curveAt(0.3f), 0.0f);
}

TEST_F(FpKit, JumpBobDipsAndComesBackInGameTime) {
    text =
        R"({"objects": [{"name": "Kit", "components": [{"type": "FpKitHolder", "jump": {"duration": 0.1, "amount": 0.2}}]}]})";
    ASSERT_TRUE(load()) << allErrors();
    FpKitHolder& k = kit();
    k.startSequence(k.jump.dip(rt.time()));
    std::vector<float> offsets;
    // 15 frames of 0.02 s make 0.3 s, three times the duration, which leaves time for the way down
    // and the way back.
    for (int i = 0; i < 15; ++i) {
        rt.frame(0.02);
        offsets.push_back(k.jump.offset());
    }
    float deepest = *std::max_element(offsets.begin(), offsets.end());
    // One frame is a fifth of the 0.1 s duration and so moves the offset by about 0.04. The
    // tolerance lets the deepest sample miss the full 0.2 by one such frame.
    EXPECT_NEAR(deepest, 0.2f, 0.041f);
    EXPECT_LT(std::max_element(offsets.begin(), offsets.end()) - offsets.begin(), 7);
    EXPECT_EQ(offsets.back(), 0.0f);

    // A paused game holds the dip where it is.
    k.startSequence(k.jump.dip(rt.time()));
    rt.frame(0.02);
    rt.frame(0.02);
    float held = k.jump.offset();
    rt.time().setTimeScale(0);
    for (int i = 0; i < 20; ++i) rt.frame(0.02);
    // Compared exactly: the frames go on running at time scale 0, but the dip must not move at
    // all.
    EXPECT_EQ(k.jump.offset(), held);
}

TEST_F(FpKit, FovKickWidensAndNarrowsTheView) {
    text = R"({"objects": [{"name": "Kit", "components": [{"type": "FpKitHolder",
               "fov": {"increase": 10, "timeToIncrease": 0.2, "timeToDecrease": 0.1}}],
               "children": [{"name": "Camera", "components": [{"type": "Camera", "fieldOfView": 60}]}]}]})";
    ASSERT_TRUE(load()) << allErrors();
    FpKitHolder& k = kit();
    Camera& cam = *rt.scene()->findPath("Kit/Camera")->get<Camera>();
    k.fov.setup(cam);
    k.startSequence(k.fov.kickUp(rt.time()));
    // Half of the 0.2 s rise, so the view has to be strictly between its 60 at rest and the full
    // 70.
    rt.frame(0.1);
    EXPECT_GT(cam.fieldOfView, 60.0f);
    EXPECT_LT(cam.fieldOfView, 70.0f);
    // Brings the total to 0.4 s, twice the rise time, so the kick has finished and must rest on
    // exactly 60 + 10.
    for (int i = 0; i < 3; ++i) rt.frame(0.1);
    EXPECT_FLOAT_EQ(cam.fieldOfView, 70.0f);
    k.startSequence(k.fov.kickDown(rt.time()));
    for (int i = 0; i < 3; ++i) rt.frame(0.1);
    EXPECT_FLOAT_EQ(cam.fieldOfView, 60.0f);
}

TEST_F(FpKit, CursorLockOnlyWhenTheOptionIsOn) {
    ASSERT_TRUE(load());
    CursorLock lock;
    // rt outlives this local, so the pointer is withdrawn again before the test ends.
    rt.provide<CursorLock>(&lock);
    fpkit::MouseLook& look = kit().look;
    look.init(rt.scene()->findPath("Kit")->transform(), camera());
    // A queued event reaches the input with the next frame, so the lock is updated between the
    // frame that takes the press and the one that takes the release. Ending released lets the next
    // call count as a new press.
    auto press = [&] {
        rt.input().queuePointer({PointerEvent::Down, 0, {10, 10}});
        rt.frame(0.02);
        look.updateCursorLock(rt);
        rt.input().queuePointer({PointerEvent::Up, 0, {10, 10}});
        rt.frame(0.02);
    };
    press();
    EXPECT_FALSE(lock.locked);
    look.settings.lockCursor = true;
    press();
    EXPECT_TRUE(lock.locked);
    rt.input().queueKey(Key::Escape, true);
    rt.frame(0.02);
    look.updateCursorLock(rt);
    EXPECT_FALSE(lock.locked);
    // Without a platform to ask, nothing happens.
    rt.provide<CursorLock>(nullptr);
    // Nothing is asserted after this; the test passes if the call returns normally with no
    // CursorLock provided.
    press();
}

TEST_F(FpKit, SettingsReadFromTheSceneAndWriteBack) {
    text = R"({"objects": [{"name": "Kit", "components": [{"type": "FpKitHolder",
               "look": {"lockCursor": true},
               "bob": {"horizontalRange": 0.2, "curve": [[0, 0], [0.5, 1], [1, 0]]},
               "jump": {"amount": 0.3}}]}]})";
    ASSERT_TRUE(load()) << allErrors();
    FpKitHolder& k = kit();
    EXPECT_TRUE(k.look.settings.lockCursor);
    EXPECT_FLOAT_EQ(k.bob.settings.horizontalRange, 0.2f);
    EXPECT_FLOAT_EQ(k.bob.settings.verticalRange, 0.08f); // left out: the default
    // The keys in the scene replace the default curve as a whole and are not merged into it.
    EXPECT_EQ(k.bob.settings.curve.size(), 3u);
    EXPECT_FLOAT_EQ(k.jump.settings.amount, 0.3f);

    // The values checked here are a number and a list of keys, so a context that answers null for
    // any object is enough.
    struct NoRefs : SaveContext {
        Json refTo(const GameObject*) const override { return nullptr; }
    } save;
    Json written = k.classInfo()->field("bob")->write(k, save);
    EXPECT_FLOAT_EQ(written["horizontalRange"].get<float>(), 0.2f);
    EXPECT_EQ(written["curve"].size(), 3u);

    // A copy carries the settings, not the state.
    auto copy = k.classInfo()->clone(k);
    // clone() hands back a base type; the cast holds because the copy was made through k's own
    // class info.
    EXPECT_FLOAT_EQ(static_cast<FpKitHolder&>(*copy).bob.settings.horizontalRange, 0.2f);
}

struct BadCase {
    // Raw JSON placed unquoted after "bob":, so the text 0.1 becomes a number where an object is
    // expected.
    const char* value;
    // A fragment that has to occur somewhere in the collected errors, not the whole message.
    const char* message;
};

class FpKitBadSettings : public FpKit, public ::testing::WithParamInterface<BadCase> {};

TEST_P(FpKitBadSettings, AreReportedWithTheField) {
    text = std::string(R"({"objects": [{"name": "Kit", "components": [{"type": "FpKitHolder", "bob": )") +
           GetParam().value + "}]}]}";
    // A bad setting must fail the load rather than fall back to the default.
    EXPECT_FALSE(load());
    std::string all = allErrors();
    EXPECT_NE(all.find("FpKitHolder.bob"), std::string::npos) << all;
    EXPECT_NE(all.find(GetParam().message), std::string::npos) << all;
}

INSTANTIATE_TEST_SUITE_P(Table, FpKitBadSettings,
                         ::testing::Values(BadCase{"0.1", "expected an object of settings"},
                                           BadCase{R"({"horizontalRnage": 0.1})",
                                                   "unknown setting \"horizontalRnage\""},
                                           BadCase{R"({"verticalRange": "high"})", "number"},
                                           BadCase{R"({"curve": [[0.5, 1], [0.2, 0]]})", "comes before"},
                                           BadCase{R"({"curve": [[0, 0], [2, 1]]})", "outside 0..1"}));

// ---------------------------------------------------------------- touch kit

TEST_F(FpKit, StockButtonHoldsItsVirtualButtonAndStickPublishesItsAxes) {
    text = R"({"objects": [{"name": "UI", "components": [{"type": "Canvas"}], "children": [
        {"name": "Button", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                           "size": [100, 100]}, {"type": "Image"},
                                          {"type": "VirtualButton", "buttonName": "Fire"}]},
        {"name": "Stick", "components": [{"type": "UIRect", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
                                          "size": [100, 100], "anchoredPosition": [-50, 50]}, {"type": "Image"},
                                         {"type": "VirtualStick", "movementRange": 40}]}]}]})";
    ASSERT_TRUE(load()) << allErrors();
    rt.frame(0.02);
    Input& in = rt.input();
    // The button fills 0 to 100 from the corner both ways, so this touch lands on its centre.
    in.queuePointer({PointerEvent::Down, 1, {50, 50}});
    rt.frame(0.02);
    EXPECT_TRUE(in.buttonDown("Fire"));
    rt.frame(0.02);
    EXPECT_TRUE(in.button("Fire"));
    in.queuePointer({PointerEvent::Up, 1, {50, 50}});
    rt.frame(0.02);
    EXPECT_TRUE(in.buttonUp("Fire"));

    // The stick is 100 wide with its right edge 50 in from the side, so its centre lies 100 in and
    // 100 up: (1180, 100) on a view 1280 wide.
    in.queuePointer({PointerEvent::Down, 2, {1180, 100}});
    rt.frame(0.02);
    in.queuePointer({PointerEvent::Move, 2, {1200, 100}});
    rt.frame(0.02);
    // Moved 20 of a range of 40, hence 0.5.
    EXPECT_NEAR(in.axis("Horizontal"), 0.5f, 1e-5f);
    // 300 up would be 7.5 times the range, so the axis has to stop at 1.
    in.queuePointer({PointerEvent::Move, 2, {1180, 400}});
    rt.frame(0.02);
    EXPECT_NEAR(in.axis("Vertical"), 1.0f, 1e-5f) << "held to its range";
    in.queuePointer({PointerEvent::Up, 2, {1180, 400}});
    rt.frame(0.02);
    // Lifting the finger far from the centre still returns both axes to exactly 0.
    EXPECT_EQ(in.axis("Horizontal"), 0.0f);
    EXPECT_EQ(in.axis("Vertical"), 0.0f);
}

} // namespace
} // namespace gorvo
