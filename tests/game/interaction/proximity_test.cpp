// The proximity pattern with real trigger volumes: the player's probe walks into range, the one
// action button shows, and a click or the E key reaches every object in range.
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/core/interactive.h"
#include "tests/support/drive.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

// The standard variant; counts the times it acted in range. "Remover" removes itself after
// acting, as several of the game's objects do.
struct Lever : Interactive {
    Lever() : Interactive({}) {}
    int used = 0;
    bool removeAfter = false;
    void DoSmthng() override {
        if (!Active) return;
        ++used;
        if (removeAfter) object().remove(*this);
    }
};
GORVO_REGISTER(Lever) {
    c.base<Interactive>();
    c.field("removeAfter", &Lever::removeAfter);
}

const char* kScene = R"({"objects": [
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
     {"name": "InteractiveControls", "components": [{"type": "UIRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}],
      "children": [{"name": "ActionButton", "components": [{"type": "UIRect", "size": [160, 80]}, {"type": "Image"},
                                                           {"type": "Button"}]}]}]},
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [100, 1, 100]}]},
  {"name": "A", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
                                                      {"type": "Lever"}]},
  {"name": "B", "position": [2, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
                                                      {"type": "Lever"}]},
  {"name": "Enemy", "position": [0, 1, 1], "components": [{"type": "RigidBody", "isKinematic": true},
                                                          {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]},
  {"name": "FPSController", "position": [-10, 0, 0], "components": [{"type": "CharacterCapsule", "center": [0, 1, 0]}],
   "children": [{"name": "PlayerView", "position": [0, 1, 0],
                 "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.4, 0.4, 0.4]}]}]}
]})";

struct ProximityFixture : ::testing::Test, testsupport::Driving {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    Runtime rt;
    ProximityFixture() : Driving(rt) {}
    void SetUp() override {
        rt.setPrefs(store.get());
        rt.scenes().add({"P", sceneFromText(kScene, "proximity.json")});
        std::vector<std::string> errors;
        ASSERT_TRUE(rt.loadNow(0, &errors)) << (errors.empty() ? "" : errors[0]);
        frames(2);
    }
    // Walks the player's capsule to x over a few physics steps.
    void walkTo(float x) { slide(*rt.scene()->findPath("FPSController")->get<CharacterCapsule>(), 0, x, 30); }
    Lever& lever(const char* name) { return *rt.scene()->findPath(name)->get<Lever>(); }
    GameObject& button() { return *rt.scene()->findPath("UI/InteractiveControls/ActionButton"); }
    void click() {
        button().get<Button>()->click();
        frames(1);
    }
};

TEST_F(ProximityFixture, TheButtonShowsInRangeAndBothOverlappingObjectsAct) {
    EXPECT_FALSE(button().activeSelf()); // hidden on first activation
    pressE();
    click();
    EXPECT_EQ(lever("A").used + lever("B").used, 0); // nobody in range
    walkTo(1);                                       // inside both volumes
    EXPECT_TRUE(lever("A").Active);
    EXPECT_TRUE(lever("B").Active);
    EXPECT_TRUE(button().activeSelf());
    pressE();
    EXPECT_EQ(lever("A").used, 1);
    EXPECT_EQ(lever("B").used, 1);
    click();
    EXPECT_EQ(lever("A").used, 2);
    EXPECT_EQ(lever("B").used, 2);
}

TEST_F(ProximityFixture, LeavingOneOfTwoVolumesHidesTheButtonButTheKeyStillReachesTheOther) {
    walkTo(1);
    walkTo(3); // out of A, still in B
    EXPECT_FALSE(lever("A").Active);
    EXPECT_TRUE(lever("B").Active);
    EXPECT_FALSE(button().activeSelf());
    pressE();
    EXPECT_EQ(lever("A").used, 0);
    EXPECT_EQ(lever("B").used, 1);
}

TEST_F(ProximityFixture, OnlyThePlayersViewCountsAndARemovedObjectNoLongerReacts) {
    // Something else in the volume (a kinematic box standing in A) neither sets Active nor
    // shows the button.
    EXPECT_FALSE(lever("A").Active);
    EXPECT_FALSE(button().activeSelf());

    lever("A").removeAfter = true;
    walkTo(1);
    pressE();
    EXPECT_EQ(rt.scene()->findPath("A")->get<Lever>(), nullptr); // removed itself
    EXPECT_EQ(lever("B").used, 1);
    pressE();
    click();
    EXPECT_EQ(lever("B").used, 3); // the other still acts; the removed one's handler is skipped
}

} // namespace
} // namespace gorvo
