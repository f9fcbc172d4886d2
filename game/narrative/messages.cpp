/*
 * Shows and hides prepared message objects, at once or after a timed wait. Notes and comments act
 * only while Active is set; the timed ones run as sequences, and overlapping sequences do not
 * cancel each other. Chat plays two roles, chosen by ThisIsMessage.
 */
#include "game/narrative/messages.h"

#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

// Note must be set in the scene; BrickNote is needed only when brickNote is on.
void Notes::DoSmthng() {
    if (!Active) return;
    Note->setActive(true);
    if (brickNote) BrickNote->setActive(false);
}

void Notes::HideNote() {
    Note->setActive(false);
}

void Comments::DoSmthng() {
    if (!Active) return;
    Comment->setActive(true);
    // Each action has its own 5 s; the first to run out hides the comment.
    startSequence(HideCommentDelay());
}

// Leaves a running HideCommentDelay() alone, so that one still hides a comment opened again
// meanwhile.
void Comments::HideComment() {
    Comment->setActive(false);
}

// Acting at 0 s and again at 3 s hides the comment at 5 s, two seconds after the second action.
Sequence Comments::HideCommentDelay() {
    co_await wait(5);
    Comment->setActive(false);
}

void Chat::onStart() {
    if (ThisIsMessage) scene().destroy(object(), chatSpeed);
}

// Each entry starts its own wait, and walking out does not cancel it.
void Chat::onTriggerEnter(Collider& other) {
    if (other.object().name() == names::kPlayerView) startSequence(CommentDelay());
}

// The message is shown before the spot is destroyed, because the destruction ends this sequence. A
// message object is left out here: onStart() has already set its removal.
Sequence Chat::CommentDelay() {
    co_await wait(TimetDelay);
    MessageObj->setActive(true);
    // A spot speaks once: it goes with its other sequences.
    if (!ThisIsMessage) scene().destroy(object());
}

void MessageOff::messageOff() {
    Message->setActive(false);
}

GORVO_REGISTER(Notes) {
    c.base<Interactive>();
    c.field("Note", &Notes::Note).field("brickNote", &Notes::brickNote).field("BrickNote", &Notes::BrickNote);
    c.op("HideNote", &Notes::HideNote);
}
GORVO_REGISTER(Comments) {
    c.base<Interactive>();
    c.field("Comment", &Comments::Comment);
    c.op("HideComment", &Comments::HideComment).op("HideCommentDelay", &Comments::HideCommentDelay);
}
GORVO_REGISTER(Chat) {
    c.field("chatSpeed", &Chat::chatSpeed)
        .field("TimetDelay", &Chat::TimetDelay)
        .field("MessageObj", &Chat::MessageObj)
        .field("ThisIsMessage", &Chat::ThisIsMessage);
    c.op("CommentDelay", &Chat::CommentDelay);
}
GORVO_REGISTER(MessageOff) {
    c.field("Message", &MessageOff::Message).op("messageOff", &MessageOff::messageOff);
}

} // namespace gorvo
