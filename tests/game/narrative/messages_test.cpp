// Notes open with the action and close with their button, comments show for 5 s, chat messages
// appear a while after the player's view enters their spot, MessageOff closes any of them.
#include "game/narrative/messages.h"
#include "tests/game/narrative/story_fixture.h"

namespace gorvo {
namespace {

// Two notes side by side (x 0 and x 10), one that goes from the world when read.
const char* kNotes = R"(
  {"name": "Panels", "children": [{"name": "NoteA", "active": false}, {"name": "NoteB", "active": false}]},
  {"name": "TreeNote", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
     {"type": "Notes", "ActionButton": "UI/ActionButton", "Note": "Panels/NoteA", "brickNote": true, "BrickNote": "TreeNote/Paper"}],
   "children": [{"name": "Paper"}]},
  {"name": "WallNote", "position": [10, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
     {"type": "Notes", "Note": "Panels/NoteB"}]},
  {"name": "Close", "components": [{"type": "MessageOff", "Message": "Panels/NoteB"}]})";

struct MessagesTest : StoryFixture {};

TEST_F(MessagesTest, NotesOpenInRangeOnlyAndCloseWithTheirButton) {
    open(kNotes);
    EXPECT_FALSE(button().activeSelf()); // hidden on first activation
    pressE();
    EXPECT_FALSE(shown("Panels/NoteA"));
    EXPECT_FALSE(shown("Panels/NoteB"));

    walkTo(0);
    EXPECT_TRUE(button().activeSelf());
    button().get<Button>()->click();
    frames(1);
    EXPECT_TRUE(shown("Panels/NoteA"));
    EXPECT_FALSE(shown("TreeNote/Paper")); // read: gone from the tree
    EXPECT_TRUE(button().activeSelf());     // the button stays
    find("TreeNote")->get<Notes>()->HideNote();
    EXPECT_FALSE(shown("Panels/NoteA"));

    // The note without a button of its own still opens with the E key and stays in the world.
    walkTo(10);
    EXPECT_FALSE(button().activeSelf()); // left the tree; this one has no button to show
    pressE();
    EXPECT_TRUE(shown("Panels/NoteB"));
    EXPECT_FALSE(shown("Panels/NoteA"));
    find("Close")->get<MessageOff>()->messageOff();
    EXPECT_FALSE(shown("Panels/NoteB"));
    pressE();
    EXPECT_TRUE(shown("Panels/NoteB")); // it can be read again
}

TEST_F(MessagesTest, ACommentShowsForFiveSecondsFromTheFirstPress) {
    open(R"({"name": "Comment", "active": false},
      {"name": "Spot", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
         {"type": "Comments", "ActionButton": "UI/ActionButton", "Comment": "Comment"}]})");
    walkTo(0);
    pressE();
    EXPECT_TRUE(shown("Comment"));
    seconds(3);
    pressE(); // 3 s later: the first press's 5 s still end first
    seconds(1.8);
    EXPECT_TRUE(shown("Comment"));
    seconds(0.3);
    EXPECT_FALSE(shown("Comment"));
    seconds(3);
    EXPECT_FALSE(shown("Comment")); // the second press's end hides it again, nothing more
    pressE();
    EXPECT_TRUE(shown("Comment"));
    find("Spot")->get<Comments>()->HideComment();
    EXPECT_FALSE(shown("Comment"));
}

TEST_F(MessagesTest, AChatSpotSpeaksOnceAfterItsDelayAndItsMessageLivesItsTime) {
    open(R"({"name": "Message", "active": false, "components": [{"type": "Chat", "ThisIsMessage": true, "chatSpeed": 4}]},
      {"name": "Spot", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
         {"type": "Chat", "TimetDelay": 2, "MessageObj": "Message"}]})");
    walkTo(0);
    seconds(0.5);
    walkTo(-20); // leaving before the delay cancels nothing
    seconds(1.4);
    EXPECT_FALSE(shown("Message"));
    seconds(0.1); // 2 s after the view entered
    EXPECT_TRUE(shown("Message"));
    frames(1);
    EXPECT_EQ(find("Spot"), nullptr); // the spot has gone
    seconds(3.8);
    EXPECT_NE(find("Message"), nullptr);
    seconds(0.3); // 4 s after it first showed
    EXPECT_EQ(find("Message"), nullptr);
}

TEST_F(MessagesTest, SomethingElseEnteringAChatSpotSaysNothing) {
    open(R"({"name": "Message", "active": false},
      {"name": "Spot", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [3, 3, 3]},
         {"type": "Chat", "TimetDelay": 0.5, "MessageObj": "Message"}]},
      {"name": "Crate", "position": [-10, 1, 0], "components": [{"type": "RigidBody", "isKinematic": true},
         {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}]})");
    GameObject* crate = find("Crate");
    for (int i = 0; i <= 10; ++i) {
        crate->transform().setPosition({-10.0f + static_cast<float>(i), 1, 0});
        frames(2);
    }
    seconds(1);
    EXPECT_FALSE(shown("Message"));
    EXPECT_NE(find("Spot"), nullptr);
}

} // namespace
} // namespace gorvo
