// Callback order, activation, copies, destruction and the missing-reference rule.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "tests/support/code_scene.h"
#include "tests/support/log_capture.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gorvo {
namespace {

// Points at the running test's list. Behaviours are made inside scenes and have no link to the
// fixture, so they report through this; while it is null, note() drops the event.
std::vector<std::string>* gEvents = nullptr;
void note(const std::string& s) {
    if (gEvents) gEvents->push_back(s);
}

// Writes one line for each callback, the verb and then the tag. The tests compare whole lists, so
// a callback that is missing, extra or out of order fails them.
struct Probe : Behaviour {
    std::string tag;
    explicit Probe(std::string t) : tag(std::move(t)) {}
    void onCreate() override { note("create " + tag); }
    void onStart() override { note("start " + tag); }
    void onFrame() override { note("frame " + tag); }
    void onEnable() override { note("enable " + tag); }
    void onDisable() override { note("disable " + tag); }
    void onDestroy() override { note("destroy " + tag); }
};

// gEvents is set in SetUp, ahead of any load, so that creation is recorded too. events is declared
// before rt and therefore outlives it.
struct CoreFixture : ::testing::Test {
    std::vector<std::string> events;
    Runtime rt{7};
    std::function<void(Scene&)> build;

    void SetUp() override {
        gEvents = &events;
        resetLogOnce();
        testsupport::addCodeBuiltScene(rt, build);
    }
    // Runs before the members are destroyed, so callbacks that come while rt is being torn down
    // are not recorded.
    void TearDown() override { gEvents = nullptr; }
    Scene& load() { return testsupport::loadCodeBuiltScene(rt); }
    // Sixty frames make a second; the delayed destruction below counts on this step.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60.0);
    }
    // Hands over the events since the last call and empties the list, so each check covers just
    // its own step. Tests also call it without using the result, to drop the events of their
    // setup.
    std::vector<std::string> take() {
        auto out = events;
        events.clear();
        return out;
    }
};

using V = std::vector<std::string>;

TEST_F(CoreFixture, CreationOfEveryBehaviourPrecedesAnyFirstActivation) {
    build = [](Scene& s) {
        s.create("A").add<Probe>("a");
        GameObject& b = s.create("B");
        b.add<Probe>("b");
        s.create("B1", &b).add<Probe>("b1");
        GameObject& hidden = s.create("Hidden");
        // Switched off before the behaviour is added, so the load gives it no callback at all, not
        // even create.
        hidden.setActive(false);
        hidden.add<Probe>("h");
    };
    load();
    // Each behaviour is created and enabled before the next one is touched, in scene order with a
    // parent ahead of its child. Start waits for the first frame, where all the starts come before
    // any frame call.
    EXPECT_EQ(take(), (V{"create a", "enable a", "create b", "enable b", "create b1", "enable b1"}));
    frames();
    EXPECT_EQ(take(), (V{"start a", "start b", "start b1", "frame a", "frame b", "frame b1"}));

    // An object that starts inactive is created when first activated; it starts the next frame.
    rt.scene()->findPath("Hidden")->setActive(true);
    EXPECT_EQ(take(), (V{"create h", "enable h"}));
    frames();
    EXPECT_EQ(take(), (V{"start h", "frame a", "frame b", "frame b1", "frame h"}));
}

// Makes a single object in its first frame. The note comes after add() has returned, so its place
// in the list shows whether create and enable ran inside that call.
struct Spawner : Behaviour {
    bool done = false;
    void onFrame() override {
        if (done) return;
        done = true;
        GameObject& copy = scene().create("Copy");
        copy.add<Probe>("copy");
        note("after copy");
    }
};

TEST_F(CoreFixture, ObjectsMadeDuringAFrameAreCreatedAtOnceAndStartNextFrame) {
    build = [](Scene& s) { s.create("Spawner").add<Spawner>(); };
    load();
    frames();
    // No "frame copy" here: an object made during a frame gets its start and its first frame call
    // in the next one.
    EXPECT_EQ(take(), (V{"create copy", "enable copy", "after copy"}));
    frames();
    EXPECT_EQ(take(), (V{"start copy", "frame copy"}));
}

TEST_F(CoreFixture, DeactivationDisablesWithoutDestroyingAndRestartsNothing) {
    build = [](Scene& s) {
        GameObject& p = s.create("P");
        p.add<Probe>("p");
        s.create("C", &p).add<Probe>("c");
    };
    Scene& s = load();
    frames();
    take();
    GameObject* p = s.findPath("P");
    p->setActive(false);
    // The child is disabled along with its parent, in the same order, but keeps its own switch on.
    // That is why it comes back when the parent does.
    EXPECT_EQ(take(), (V{"disable p", "disable c"}));
    EXPECT_FALSE(s.findPath("P/C")->activeInHierarchy());
    EXPECT_TRUE(s.findPath("P/C")->activeSelf());
    frames();
    EXPECT_TRUE(take().empty());
    p->setActive(true);
    frames();
    EXPECT_EQ(take(), (V{"enable p", "enable c", "frame p", "frame c"})); // no second creation or start
}

TEST_F(CoreFixture, DestroyTiming) {
    build = [](Scene& s) {
        s.create("Now").add<Probe>("now");
        s.create("End").add<Probe>("end");
        s.create("Later").add<Probe>("later");
    };
    Scene& s = load();
    frames();
    take();
    // Handles instead of pointers, since a handle turns empty when its object is destroyed and can
    // still be tested afterwards.
    Ref<GameObject> now = s.findPath("Now")->ref(), end = s.findPath("End")->ref(),
                    later = s.findPath("Later")->ref();

    // Runs disable and destroy before it returns, without waiting for a frame.
    s.destroyNow(*now);
    EXPECT_FALSE(now);
    EXPECT_EQ(take(), (V{"disable now", "destroy now"}));

    s.destroy(*end);
    EXPECT_TRUE(end); // still there until the end of the frame
    s.destroy(*later, 0.5);
    // Both objects still get this frame's call. End is destroyed only after all the frame calls
    // are done, while Later has used up one of its 30 frames.
    frames();
    EXPECT_FALSE(end);
    EXPECT_EQ(take(), (V{"frame end", "frame later", "disable end", "destroy end"}));

    frames(28); // 0.4833 s
    EXPECT_TRUE(later);
    // 31 frames in all, about 0.517 s. Going one past the exact 30 keeps rounding in the summed
    // times from deciding the result.
    frames(2);
    EXPECT_FALSE(later);
    EXPECT_EQ(s.findPath("Later"), nullptr);
}

TEST_F(CoreFixture, FindByTagAndNameSeeOnlyActiveObjectsInSceneOrder) {
    // Three objects share a name and a tag: a switched-off root, a child of Root and a last root.
    // The searches have to skip the first and reach the child before the last root, as children
    // come right after their parent.
    build = [](Scene& s) {
        GameObject& a = s.create("Same");
        a.setTag("Player");
        a.setActive(false);
        GameObject& b = s.create("Root");
        GameObject& c = s.create("Same", &b);
        c.setTag("Player");
        GameObject& d = s.create("Same");
        d.setTag("Player");
    };
    Scene& s = load();
    EXPECT_EQ(s.findWithTag("Player"), s.findPath("Root/Same"));
    EXPECT_EQ(s.find("Same"), s.findPath("Root/Same"));
    EXPECT_EQ(s.findAllWithTag("Player").size(), 2u);
    EXPECT_EQ(s.findWithTag("Enemy"), nullptr);
    // Children by name are found whether active or not.
    s.findPath("Root/Same")->setActive(false);
    EXPECT_NE(s.findPath("Root")->transform().find("Same"), nullptr);
    // With the child switched off too, the search falls through to the last root object, the one
    // without a parent.
    EXPECT_EQ(s.find("Same")->transform().parent(), nullptr);
}

// frames is raised before the handle is used and the note comes after it, so the two together show
// that the callback was entered and where it stopped. The label is what the log message calls the
// handle.
struct NeedsTarget : Behaviour {
    Ref<GameObject> target;
    int frames = 0;
    NeedsTarget() { target.setLabel("target"); }
    void onFrame() override {
        ++frames;
        target->setName("touched"); // throws while the target is missing
        note("after");
    }
};

TEST_F(CoreFixture, MissingReferenceStopsOnlyTheCallbackAndLogsOncePerSite) {
    std::vector<std::string> logged;
    testsupport::LogCapture capture(logged);
    build = [](Scene& s) {
        s.create("Broken").add<NeedsTarget>();
        s.create("Fine").add<Probe>("fine");
    };
    Scene& s = load();
    // The callback fails in each of three frames, and the other object's frame call still runs
    // each time. Only one message is logged, and it names the behaviour, its object and the
    // handle.
    frames(3);
    auto* nt = s.findPath("Broken")->get<NeedsTarget>();
    EXPECT_EQ(nt->frames, 3); // it is called again every frame
    EXPECT_EQ(std::count(events.begin(), events.end(), "frame fine"), 3);
    EXPECT_EQ(std::count(events.begin(), events.end(), "after"), 0);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("NeedsTarget"), std::string::npos);
    EXPECT_NE(logged[0].find("Broken"), std::string::npos);
    EXPECT_NE(logged[0].find("target"), std::string::npos);

    // Once the reference is there, the step goes through.
    nt->target = s.create("T").ref();
    frames();
    EXPECT_EQ(std::count(events.begin(), events.end(), "after"), 1);
    // A handle to something destroyed is empty again.
    s.destroyNow(*nt->target);
    EXPECT_FALSE(nt->target);
    capture.stop();
}

TEST_F(CoreFixture, RemovedAndDisabledBehaviours) {
    build = [](Scene& s) {
        GameObject& o = s.create("O");
        o.add<Probe>("x");
        o.add<Probe>("y");
    };
    Scene& s = load();
    frames();
    take();
    GameObject* o = s.findPath("O");
    // Listed in the order they were added: probes[0] is x and probes[1] is y. The pointer to x
    // must not be used after the removal below; the handle x can be.
    auto probes = o->getAll<Probe>();
    Ref<Probe> x = refTo(probes[0]);
    probes[1]->setEnabled(false);
    EXPECT_EQ(take(), (V{"disable y"}));
    o->remove(*x);
    EXPECT_FALSE(x);
    // Removal runs disable and then destroy at once, and y, already disabled, hears nothing of it.
    EXPECT_EQ(take(), (V{"disable x", "destroy x"}));
    frames();
    EXPECT_TRUE(take().empty());
    // A disabled behaviour gets no frame calls but stays on its object, so y is still counted.
    EXPECT_EQ(o->getAll<Probe>().size(), 1u);
}

TEST_F(CoreFixture, SceneLoadEndsTheOldSceneAtTheEndOfTheFrame) {
    // Takes index 1, since SetUp has already registered the fixture's own scene as 0.
    rt.scenes().add({"Second", [](Scene& s, std::vector<std::string>&) {
                         s.create("S").add<Probe>("second");
                         return true;
                     }});
    build = [](Scene& s) { s.create("F").add<Probe>("first"); };
    load();
    frames();
    take();
    // Only a request: the current scene stays at index 0 until the frame has run.
    rt.scenes().load(1);
    rt.scenes().load(0); // the first request of a frame wins
    EXPECT_EQ(rt.scenes().currentIndex(), 0);
    frames();
    // The old scene gets its full last frame and is taken down before the new one is built. There
    // is no "start second" yet, as start waits for the next frame.
    EXPECT_EQ(take(), (V{"frame first", "disable first", "destroy first", "create second", "enable second"}));
    EXPECT_EQ(rt.scenes().currentIndex(), 1);
    EXPECT_EQ(rt.scenes().currentName(), "Second");
}

} // namespace
} // namespace gorvo
