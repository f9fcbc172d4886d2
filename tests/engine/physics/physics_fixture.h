/*
 * Gives each physics test its own Runtime and a scene made to order. SetUp only registers the
 * scene, whose loader reads sceneText and then calls build, so a test fills in either or both
 * first and then calls load. Recorders attached with record write trigger callbacks into the
 * fixture's log, which take hands over and empties, while warnings and errors logged meanwhile
 * gather in warnings.
 */
#pragma once
// A scene built in code (or from scene-file text), stepped one physics step per frame.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/scene/loader.h"
#include "tests/support/drive.h"
#include "tests/support/log_capture.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace gorvo::physicstest {

// Writes every trigger and capsule-hit callback of its object into a shared log.
struct Recorder : Behaviour {
    // Both targets are borrowed and optional: a null one drops its callbacks, and a set one must
    // outlive the component.
    std::vector<std::string>* log = nullptr;
    std::vector<CapsuleHit>* hits = nullptr;
    // Tests compare these lines as whole strings, for instance "B0 stay B1", so the format is part
    // of their contract.
    void note(const char* what, Collider& other) {
        if (log) log->push_back(object().name() + " " + what + " " + other.object().name());
    }
    void onTriggerEnter(Collider& o) override { note("enter", o); }
    void onTriggerStay(Collider& o) override { note("stay", o); }
    void onTriggerLeave(Collider& o) override { note("leave", o); }
    void onCapsuleHit(const CapsuleHit& h) override {
        if (hits) hits->push_back(h);
    }
};

struct PhysicsFixture : ::testing::Test, testsupport::Driving {
    Runtime rt{1};
    std::function<void(Scene&)> build;
    std::string sceneText;
    std::vector<std::string> log;
    std::vector<std::string> warnings;
    testsupport::LogCapture logCapture;

    PhysicsFixture() : Driving(rt) {}
    void SetUp() override {
        resetLogOnce();
        logCapture.start(warnings, testsupport::LogCapture::Keep::WarningsAndErrors);
        rt.scenes().add({"PhysicsTest", [this](Scene& s, std::vector<std::string>& errors) {
                             // Text goes first so that build can add to the objects it made; if
                             // the text fails, build is not run.
                             if (!sceneText.empty()) {
                                 std::vector<LoadError> errs;
                                 bool ok = loadSceneText(s, sceneText, "test.json", errs);
                                 for (auto& e : errs) errors.push_back(e.format());
                                 if (!ok) return false;
                             }
                             if (build) build(s);
                             return true;
                         }});
    }
    void TearDown() override { logCapture.stop(); }

    // Expects success, so a test of a failing load calls rt.loadNow itself.
    Scene& load() {
        std::vector<std::string> errors;
        bool ok = rt.loadNow(0, &errors);
        EXPECT_TRUE(ok) << (errors.empty() ? "" : errors.front());
        return *rt.scene();
    }
    Scene& scene() { return *rt.scene(); }
    std::vector<std::string> take() {
        auto out = log;
        log.clear();
        return out;
    }
    GameObject* find(const char* path) { return scene().findPath(path); }

    static GameObject& boxAt(Scene& s, const char* name, Vec3 pos, Vec3 size, GameObject* parent = nullptr) {
        GameObject& o = s.create(name, parent);
        // The position is local, an offset when there is a parent; size is the full extent, not
        // half.
        o.transform().setLocalPosition(pos);
        o.add<BoxCollider>().size = size;
        return o;
    }
    // A static floor whose top is at y = 0.
    static GameObject& floor(Scene& s, float half = 20) {
        return boxAt(s, "Floor", {0, -0.5f, 0}, {2 * half, 1, 2 * half});
    }
    Recorder& record(GameObject& o) {
        Recorder& r = o.add<Recorder>();
        // Only the log is connected; a caller that wants capsule hits sets hits itself.
        r.log = &log;
        return r;
    }
};

inline bool contains(const std::vector<std::string>& v, const std::string& s) {
    for (auto& x : v)
        if (x == s) return true;
    return false;
}

} // namespace gorvo::physicstest
