// Timed sequences: scaled waits, the time scale 0, stopping, and ending with their owner.
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

struct Counter : Behaviour {
    std::vector<double> stamps; // game time at each step
    SequenceHandle handle;
    Sequence steps(double wait, int n) {
        for (int i = 0; i < n; ++i) {
            co_await gorvo::wait(wait);
            stamps.push_back(time().time());
        }
    }
    Sequence waitThenDeactivateSelf() {
        co_await gorvo::wait(0.1);
        stamps.push_back(1);
        object().setActive(false); // ends this very sequence
        stamps.push_back(2);       // still runs: the sequence ends when it next waits
        co_await gorvo::wait(0);
        stamps.push_back(3);
    }
};

struct SequenceFixture : ::testing::Test {
    Runtime rt;
    Counter* c = nullptr;
    void SetUp() override {
        rt.scenes().add({"S", [](Scene& s, std::vector<std::string>&) {
                             s.create("C").add<Counter>();
                             return true;
                         }});
        rt.loadNow(0);
        c = rt.scene()->findPath("C")->get<Counter>();
        frame();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60.0);
    }
};

TEST_F(SequenceFixture, WaitCountsScaledTimeAndZeroMeansNextFrame) {
    c->handle = c->startSequence(c->steps(0.1, 2));
    frame(5);
    EXPECT_TRUE(c->stamps.empty());
    frame(1); // six frames of 1/60 s make 0.1 s
    ASSERT_EQ(c->stamps.size(), 1u);
    frame(6);
    EXPECT_EQ(c->stamps.size(), 2u);
    EXPECT_FALSE(c->handle.running());

    c->stamps.clear();
    c->startSequence(c->steps(0, 1));
    EXPECT_TRUE(c->stamps.empty()); // not in the frame it was started
    frame();
    EXPECT_EQ(c->stamps.size(), 1u);
}

TEST_F(SequenceFixture, TimeScaleZeroHoldsSequencesAndTheyFinishAfterTimeRunsAgain) {
    c->startSequence(c->steps(0.1, 1));
    frame(3);
    rt.time().setTimeScale(0);
    frame(600);
    EXPECT_TRUE(c->stamps.empty());
    rt.time().setTimeScale(1);
    frame(2);
    EXPECT_TRUE(c->stamps.empty());
    frame(1); // 3 + 3 frames of running time
    EXPECT_EQ(c->stamps.size(), 1u);
}

TEST_F(SequenceFixture, StoppedHandleAndSeveralSequencesAtOnce) {
    SequenceHandle a = c->startSequence(c->steps(0.05, 10));
    SequenceHandle b = c->startSequence(c->steps(0.05, 10)); // starting one never cancels another
    frame(3);
    EXPECT_EQ(c->stamps.size(), 2u);
    a.stop();
    EXPECT_FALSE(a.running());
    EXPECT_TRUE(b.running());
    frame(3);
    EXPECT_EQ(c->stamps.size(), 3u);
    a.stop(); // harmless twice
}

TEST_F(SequenceFixture, DeactivatingOrRemovingTheOwnerEndsItsSequences) {
    SequenceHandle h = c->startSequence(c->waitThenDeactivateSelf());
    frame(6);
    EXPECT_EQ(c->stamps, (std::vector<double>{1, 2}));
    EXPECT_FALSE(h.running());
    c->object().setActive(true);
    frame(5);
    EXPECT_EQ(c->stamps.size(), 2u); // never resumed

    // Disabling the behaviour alone does not end them.
    c->stamps.clear();
    SequenceHandle d = c->startSequence(c->steps(0, 1));
    c->setEnabled(false);
    frame();
    EXPECT_EQ(c->stamps.size(), 1u);

    SequenceHandle r = c->startSequence(c->steps(0.1, 1));
    c->object().remove(*c);
    EXPECT_FALSE(r.running());
    frame(10);
}

TEST_F(SequenceFixture, AnInactiveObjectStartsNothing) {
    c->object().setActive(false);
    SequenceHandle h = c->startSequence(c->steps(0, 1));
    EXPECT_FALSE(h.running());
}

} // namespace
} // namespace gorvo
