// Hiding: a wardrobe shut from inside untags the player, opening it tags the player again; the
// hiding volume follows only colliders tagged "Player"; a house hides its shell while the player
// is inside.
#include "game/enemy/hause_hider.h"
#include "game/enemy/hide_trigger.h"
#include "game/interaction/doors.h"
#include "tests/game/interaction/world_fixture.h"

namespace gorvo {
namespace {

using worldtest::door;

// The helpers look objects up by path at each call, so they work only once open() has built the
// scene.
struct HidingTest : worldtest::WorldFixture {
    // Only adds to the scene text, so it has to run before open(). The door names the volume by
    // its path, "Wardrobe/Inside", so renaming either object means changing that string too. The
    // volume is 1 m wide: the tests stand in it at 10 and 10.2, and outside it at 8, 12 and 14.
    void wardrobe() {
        objects += ", " + door("Wardrobe", 10, R"("Drobe": true, "HideTrigger": "Wardrobe/Inside")",
                               R"({"name": "Inside", "components": [
                                    {"type": "BoxCollider", "isTrigger": true, "size": [1, 2, 1], "center": [0, 1, 0]},
                                    {"type": "HideTrigger"}]})");
    }
    bool drobed() { return get<HideTrigger>("Wardrobe/Inside").Drobed; }
    Doors& doors() { return get<Doors>("Wardrobe"); }
};

TEST_F(HidingTest, ShutInsideTheWardrobeThePlayerIsUntaggedUntilItOpens) {
    wardrobe();
    open(0, true);
    walkTo(10);
    EXPECT_TRUE(drobed());
    pressE(); // open it (the player stands in the doorway)
    pressE(); // and shut it from inside
    EXPECT_FALSE(doors().isOpen());
    EXPECT_EQ(player().tag(), "Untagged");
    walkTo(10.2); // moving about inside while untagged changes nothing
    EXPECT_TRUE(drobed());
    pressE();
    EXPECT_EQ(player().tag(), "Player");
    EXPECT_TRUE(button().activeSelf()) << "the player is still in range";
    auto tags = events("tag_changed");
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(tags[0]["object"], "FPSController");
    EXPECT_EQ(tags[0]["tag"], "Untagged");
    EXPECT_EQ(tags[1]["tag"], "Player");
}

// Gorvo walking into a wardrobe opens it (only the swing and `Open` change), so a player shut in
// there never opens it himself; walking out of the hiding volume makes him the player again.
TEST_F(HidingTest, WalkingOutOfAWardrobeGorvoOpenedEndsTheHiding) {
    wardrobe();
    objects +=
        R"(, {"name": "AIThirdPersonController", "tag": "Enemy", "position": [30, 0, 0], "components": [
                    {"type": "RigidBody", "isKinematic": true},
                    {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]}]})";
    open(0, true);
    walkTo(10);
    pressE();
    pressE();
    ASSERT_EQ(player().tag(), "Untagged");
    obj("AIThirdPersonController").transform().setPosition({11.5f, 0, 1.2f}); // beside the way out
    frames(3);
    ASSERT_TRUE(doors().isOpen()) << "Gorvo opened it";
    walkTo(10.2);
    EXPECT_EQ(player().tag(), "Untagged") << "still inside: still hidden";
    walkTo(16);
    EXPECT_FALSE(drobed());
    EXPECT_EQ(player().tag(), "Player");
}

// Covers each half of the condition alone: the door is shut while Drobed is false, then Drobed is
// set and cleared with no press of the door.
TEST_F(HidingTest, ShuttingTheWardrobeFromOutsideOrJustPassingThroughHidesNobody) {
    wardrobe();
    open(0, true);
    walkTo(8); // in the door's range, outside the wardrobe
    EXPECT_FALSE(drobed());
    pressE();
    pressE();
    EXPECT_FALSE(doors().isOpen());
    EXPECT_EQ(player().tag(), "Player");
    walkTo(10);
    EXPECT_TRUE(drobed());
    walkTo(12);
    EXPECT_FALSE(drobed());
    // The count also catches a tag that was taken and given back in between, which a look at the
    // final tag would miss.
    EXPECT_EQ(events("tag_changed").size(), 0u);
}

TEST_F(HidingTest, OnlyAColliderTaggedPlayerCountsInTheHidingVolume) {
    wardrobe();
    objects +=
        R"(, {"name": "Prop", "position": [30, 1, 0], "components": [{"type": "RigidBody", "isKinematic": true},
                    {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]})";
    open();
    obj("Prop").transform().setPosition({10, 1, 0});
    frames(3);
    EXPECT_FALSE(drobed());
    player().setTag("Untagged"); // a player already hidden elsewhere
    walkTo(10);
    EXPECT_FALSE(drobed());
    player().setTag("Player");
    walkTo(14);
    EXPECT_FALSE(drobed());
}

// The house's volume covers x from 17 to 23 and the shed's from 37 to 43, so 30 is outside both.
TEST_F(HidingTest, TheHouseSwapsItsShellAndInteriorWhileThePlayerIsInside) {
    objects += R"(, {"name": "House", "position": [20, 0, 0], "components": [
                     {"type": "BoxCollider", "isTrigger": true, "size": [6, 4, 6], "center": [0, 2, 0]},
                     {"type": "HauseHider", "HideObject": "Shell", "InnerObjects": "Interior"}]},
                   {"name": "Shell"}, {"name": "Interior"},
                   {"name": "Shed", "position": [40, 0, 0], "components": [
                     {"type": "BoxCollider", "isTrigger": true, "size": [6, 4, 6], "center": [0, 2, 0]},
                     {"type": "HauseHider", "HideObject": null, "InnerObjects": "ShedInside"}]},
                   {"name": "ShedInside"})";
    open();
    // Shell and Interior are declared alike, so the interior being off here is the hider's doing
    // and not the scene data's.
    EXPECT_FALSE(obj("Interior").activeSelf());
    EXPECT_TRUE(obj("Shell").activeSelf());
    walkTo(20);
    EXPECT_TRUE(obj("Interior").activeSelf());
    EXPECT_FALSE(obj("Shell").activeSelf());
    player().setTag("Untagged"); // leaving untagged changes nothing
    walkTo(30);
    EXPECT_TRUE(obj("Interior").activeSelf());
    // The ignored exit left the interior on with the player outside. He has to go in and out once
    // more with his tag for the swap to be undone.
    player().setTag("Player");
    walkTo(20);
    walkTo(30);
    EXPECT_FALSE(obj("Interior").activeSelf());
    EXPECT_TRUE(obj("Shell").activeSelf());
    walkTo(40); // without a shell to hide, the interior stays off
    EXPECT_FALSE(obj("ShedInside").activeSelf());
}

// The house stands at -10, its volume from -13 to -7, around the place where the player starts. No
// walk follows open(), so the swap has to come from an overlap that exists from the beginning.
TEST_F(HidingTest, ThePlayerStartingInsideTheHouseSeesTheInteriorFromTheFirstStep) {
    objects += R"(, {"name": "House", "position": [-10, 0, 0], "components": [
                     {"type": "BoxCollider", "isTrigger": true, "size": [6, 4, 6], "center": [0, 2, 0]},
                     {"type": "HauseHider", "HideObject": "Shell", "InnerObjects": "Interior"}]},
                   {"name": "Shell"}, {"name": "Interior"})";
    open();
    EXPECT_TRUE(obj("Interior").activeSelf());
    EXPECT_FALSE(obj("Shell").activeSelf());
}

} // namespace
} // namespace gorvo
