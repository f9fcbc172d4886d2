// Doors with real trigger volumes and state machines: what a press does for each kind of door,
// the hint, the metal door ending the level, Gorvo's body opening doors, the wardrobes, the
// "MagicDrobe", the doors that give way to something else, and the leaf that lets people through
// while it swings.
#include "game/enemy/hide_trigger.h"
#include "game/interaction/doors.h"
#include "tests/game/interaction/world_fixture.h"

namespace gorvo {
namespace {

using worldtest::door;

struct DoorsTest : worldtest::WorldFixture {
    Doors& doors(const std::string& path = "Door") { return get<Doors>(path); }
    BoxCollider& blocker(const std::string& path = "Door") { return *obj(path).getAll<BoxCollider>()[0]; }
    // Gorvo's body: only its name matters to a door.
    void enemy() {
        objects += R"(, {"name": "AIThirdPersonController", "position": [-30, 1, 0],
                         "components": [{"type": "RigidBody", "isKinematic": true},
                                        {"type": "BoxCollider", "size": [0.6, 1.8, 0.6]}]})";
    }
    void moveEnemy(float x) {
        obj("AIThirdPersonController").transform().setPosition({x, 1, 0});
        frames(3);
    }
};

struct PressCase {
    const char* name;
    const char* fields;
    std::vector<std::string> triggers; // fired by one press on the closed door
    bool open;                         // what the door believes afterwards
    bool hint;
    bool blocker;
    bool levelEnds;
};

struct DoorPress : DoorsTest, ::testing::WithParamInterface<PressCase> {};

TEST_P(DoorPress, OnePressOnAClosedDoor) {
    const PressCase& c = GetParam();
    objects =
        ", " + door("Door", 0, std::string(R"("Hint": "UI/Hint")") + (*c.fields ? ", " : "") + c.fields);
    open(0, true);
    player().setTag("Untagged"); // only an unlocked door that opens puts it back
    walkTo(-1);
    pressE();
    EXPECT_EQ(triggers("Door"), c.triggers);
    EXPECT_EQ(doors().isOpen(), c.open);
    EXPECT_EQ(obj("UI/Hint").activeSelf(), c.hint);
    EXPECT_EQ(blocker().enabled(), c.blocker);
    EXPECT_EQ(player().tag(), c.blocker ? "Player" : "Untagged");
    seconds(5.5); // 4 s, and the advert on the way
    EXPECT_EQ(rt.scenes().currentIndex(), c.levelEnds ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DoorPress,
    ::testing::Values(
        PressCase{"Ordinary", "", {"Open"}, true, false, true, false},
        PressCase{"LockedNoKey", R"("Locked": true)", {}, false, true, false, false},
        PressCase{"LockedKey", R"("Locked": true, "pickedKey": true)", {"Open"}, true, false, false, false},
        PressCase{"MetalKey",
                  R"("Locked": true, "pickedKey": true, "MetalDoor": true)",
                  {"Open", "Open"},
                  true,
                  false,
                  false,
                  true},
        PressCase{"LevelDoorKey",
                  R"("Locked": true, "pickedKey": true, "LevelDoor": true)",
                  {},
                  false,
                  false,
                  false,
                  false},
        PressCase{"MetalLevelDoorKey",
                  R"("Locked": true, "pickedKey": true, "LevelDoor": true, "MetalDoor": true)",
                  {"Open"},
                  true,
                  false,
                  false,
                  true},
        PressCase{"UnlockedLevelDoor", R"("LevelDoor": true)", {}, false, false, false, false}),
    [](const ::testing::TestParamInfo<PressCase>& i) { return std::string(i.param.name); });

TEST_F(DoorsTest, TheHintStaysFiveSecondsAndAnEarlierAttemptHidesItEarly) {
    objects = ", " + door("Door", 0, R"("Locked": true, "Hint": "UI/Hint")");
    open(0, true);
    walkTo(-1);
    pressE();
    EXPECT_TRUE(obj("UI/Hint").activeSelf());
    auto shown = events("text_shown");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back()["object"], "UI/Hint");
    EXPECT_EQ(shown.back()["text"], "Locked.");
    seconds(3);
    click(); // the second attempt shows it again...
    seconds(1.9);
    EXPECT_TRUE(obj("UI/Hint").activeSelf());
    seconds(0.2); // ...but the first attempt's five seconds are up
    EXPECT_FALSE(obj("UI/Hint").activeSelf());
    EXPECT_FALSE(doors().isOpen());
}

TEST_F(DoorsTest, AKeyedDoorTogglesAndAKeyedMetalDoorOpenedAgainEndsTheLevelToo) {
    objects = ", " + door("Door", 0, R"("Locked": true, "pickedKey": true)") + ", " +
              door("Metal", 20, R"("Locked": true, "pickedKey": true, "MetalDoor": true)");
    open(0, true);
    walkTo(-1);
    pressE();
    pressE();
    pressE();
    EXPECT_EQ(triggers("Door"), (std::vector<std::string>{"Open", "Close", "Open"}));
    EXPECT_FALSE(blocker().enabled());
    EXPECT_EQ(player().tag(), "Player");

    walkTo(19);
    pressE(); // from closed: "Open" twice
    pressE(); // from open: "Close", then "Open"
    EXPECT_EQ(triggers("Metal"), (std::vector<std::string>{"Open", "Open", "Close", "Open"}));
    EXPECT_TRUE(doors("Metal").isOpen());
    seconds(3.8);
    EXPECT_EQ(rt.scenes().currentIndex(), 0);
    seconds(1.7); // the level ends 4 s after the first press, with the advert on the way
    EXPECT_EQ(rt.scenes().currentIndex(), 1);
    EXPECT_EQ(store->getInt("levelmanager", -1), 1);
}

TEST_F(DoorsTest, GorvoOpensAndClosesUnlockedDoorsButNeverLockedOnesNorWardrobesBehindHim) {
    enemy();
    objects += ", " + door("Level", 0, R"("LevelDoor": true)") + ", " +
               door("Locked", 10, R"("Locked": true, "pickedKey": true)") + ", " +
               door("Drobe", 20, R"("Drobe": true)");
    open(0, true);
    moveEnemy(0);
    EXPECT_TRUE(doors("Level").isOpen());
    EXPECT_FALSE(blocker("Level").enabled()) << "the enemy only swings it";
    moveEnemy(10);
    EXPECT_FALSE(doors("Level").isOpen());
    EXPECT_FALSE(doors("Locked").isOpen());
    moveEnemy(20);
    moveEnemy(30);
    EXPECT_TRUE(doors("Drobe").isOpen()) << "a wardrobe stays open behind him";
    EXPECT_EQ(triggers("Level"), (std::vector<std::string>{"Open", "Close"}));
    EXPECT_EQ(triggers("Locked"), std::vector<std::string>{});
    EXPECT_EQ(triggers("Drobe"), std::vector<std::string>{"Open"});

    walkTo(-1);
    pressE(); // the player cannot use a level door
    EXPECT_EQ(triggers("Level").size(), 2u);
}

// A touch player has only the button: it stays while the player is in range, so the door that
// was opened with it can be shut with it again.
TEST_F(DoorsTest, OpeningKeepsTheButtonWhileThePlayerIsStillInRange) {
    objects = ", " + door("Door", 0, "");
    open();
    walkTo(-1);
    EXPECT_TRUE(button().activeSelf());
    click();
    EXPECT_TRUE(doors().isOpen());
    EXPECT_TRUE(button().activeSelf());
    EXPECT_TRUE(doors().Active);
    click();
    EXPECT_FALSE(doors().isOpen());
    EXPECT_FALSE(blocker().enabled());
    pressE(); // and the key as ever
    EXPECT_TRUE(doors().isOpen());
    walkTo(-5);
    EXPECT_FALSE(button().activeSelf());
}

TEST_F(DoorsTest, TheMagicDrobeOpensOnceAndIsThenJustAnOpenWardrobe) {
    objects = ", " + door("MagicDrobe", 0, R"("Drobe": true, "ClosetOpenTrigger": "MagicDrobe/Back")",
                          R"({"name": "Back"})");
    open(0, true);
    walkTo(-1);
    pressE();
    EXPECT_FALSE(obj("MagicDrobe/Back").activeSelf());
    EXPECT_EQ(obj("MagicDrobe").get<Doors>(), nullptr);
    pressE();
    click();
    walkTo(-5);
    walkTo(-1);
    EXPECT_EQ(triggers("MagicDrobe"), std::vector<std::string>{"Open"});
    EXPECT_TRUE(obj("MagicDrobe").activeSelf());
}

// What makes it that wardrobe is the way it opens, not its name.
TEST_F(DoorsTest, AnyWardrobeWithAClosetOpenTriggerOpensOnceLikeTheMagicDrobe) {
    objects = ", " + door("Wardrobe7", 0, R"("Drobe": true, "ClosetOpenTrigger": "Wardrobe7/Back")",
                          R"({"name": "Back"})");
    open();
    walkTo(-1);
    pressE();
    EXPECT_FALSE(obj("Wardrobe7/Back").activeSelf());
    EXPECT_EQ(obj("Wardrobe7").get<Doors>(), nullptr);
    EXPECT_FALSE(button().activeSelf());
}

TEST_F(DoorsTest, ADoorThatNeedsUnlockGivesWayTwoSecondsAfterItOpens) {
    objects =
        ", " + door("Door", 0, R"("NeedUnlock": "Broken")") + R"(, {"name": "Broken", "active": false})";
    open();
    walkTo(-1);
    pressE();
    EXPECT_FALSE(blocker().enabled());
    EXPECT_FALSE(button().activeSelf());
    seconds(1.9);
    EXPECT_FALSE(obj("Broken").activeSelf());
    seconds(0.2);
    EXPECT_TRUE(obj("Broken").activeSelf());
    EXPECT_EQ(rt.scene()->findPath("Door"), nullptr);
}

// A door at x = 0 whose leaf, 1 m wide across the player's walk along x, hangs on a hinge at x = 0.5
// and swings to lie along z there.
std::string leafDoor() {
    return R"(, {"name": "Door", "components": [
        {"type": "Animator", "controller": "anim/door.json"},
        {"type": "BoxCollider", "enabled": false, "size": [1, 0.2, 0.1], "center": [0, 2.3, 0]},
        {"type": "BoxCollider", "isTrigger": true, "size": [5, 3, 3], "center": [0, 1.5, 0]},
        {"type": "Doors"}],
      "children": [{"name": "Hinge", "position": [0.5, 0, 0], "children": [
        {"name": "Leaf", "position": [-0.5, 1.05, 0], "components": [{"type": "BoxCollider", "size": [1, 2.1, 0.05]}]}]}]})";
}

TEST_F(DoorsTest, TheLeafBlocksOnlyWhileShutAndTurnsSolidOnceThePlayerStepsClear) {
    objects = leafDoor();
    open();
    auto& leaf = get<BoxCollider>("Door/Hinge/Leaf");
    auto x = [&] { return player().transform().position().x; };
    walkTo(0);
    EXPECT_LT(x(), -0.8f) << "the shut leaf stops the player";
    pressE();
    EXPECT_FALSE(leaf.enabled()) << "loose from the first frame of the swing";
    walkTo(0.5); // into where it swings
    EXPECT_NEAR(x(), 0.5f, 0.05f);
    seconds(1.5);
    EXPECT_FALSE(doors().leafSolid()) << "open, it still lets people by";
    pressE(); // shut it on the player standing in the doorway
    seconds(1.5);
    EXPECT_FALSE(doors().isOpen());
    EXPECT_FALSE(leaf.enabled()) << "shut on the player: not solid around him";
    walkTo(2);
    EXPECT_TRUE(leaf.enabled());
    walkTo(0);
    EXPECT_GT(x(), 0.8f) << "shut and solid again, from the other side";
}

TEST_F(DoorsTest, ADoorShutOnGorvoTurnsSolidOnceHeHasWalkedOn) {
    objects = leafDoor() + R"(, {"name": "AIThirdPersonController", "position": [-30, 0, 0], "components": [
        {"type": "RigidBody", "isKinematic": true},
        {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": 0.3, "height": 1.8}]})";
    open();
    walkTo(-1.5);
    auto& gorvo = obj("AIThirdPersonController");
    gorvo.transform().setPosition({0.2f, 0, 0});
    frames(3);
    EXPECT_TRUE(doors().isOpen()) << "his body opens it";
    seconds(1.5);
    pressE();
    seconds(1.5);
    EXPECT_FALSE(doors().leafSolid()) << "he stands where the leaf shut";
    gorvo.transform().setPosition({0.2f, 0, 1.5f});
    frames(2);
    EXPECT_TRUE(doors().leafSolid());
}

} // namespace
} // namespace gorvo
