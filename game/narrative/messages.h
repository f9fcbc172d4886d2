#pragma once
// The small texts of the story, prepared in the scene data as panels and labels; these only
// switch them on and off. Notes open a reading panel with the action button and stay open until
// closed; comments show for 5 s when the player acts on a spot; chat messages appear on their
// own a while after the player's view enters a spot; MessageOff closes any of them.
#include "game/core/interactive.h"

namespace gorvo {

// A note in the world: the action opens its reading panel; with brickNote the note itself goes
// from the world once read.
class Notes : public Interactive {
public:
    Notes() : Interactive(kVariant) {}
    Notes(const Notes&) = default;

    Ref<GameObject> Note;
    bool brickNote = false;
    Ref<GameObject> BrickNote;

    void DoSmthng() override;
    // Bound to the reading panel's close button.
    void HideNote();

    static constexpr Variant kVariant{Variant::Button::ConfiguredIfSet};
};

// A spot that comments on what the player tries there: the text shows for 5 s.
class Comments : public Interactive {
public:
    Comments() : Interactive(Notes::kVariant) {}
    Comments(const Comments&) = default;

    Ref<GameObject> Comment;

    void DoSmthng() override;
    void HideComment();
    Sequence HideCommentDelay();
};

// On a trigger spot (ThisIsMessage false): TimetDelay seconds after the player's view enters,
// MessageObj shows and the spot goes, so it speaks once. On a message object (ThisIsMessage
// true): the message removes itself chatSpeed seconds after it first shows.
class Chat : public Behaviour {
public:
    float chatSpeed = 0;
    float TimetDelay = 0;
    Ref<GameObject> MessageObj;
    bool ThisIsMessage = false;

    Sequence CommentDelay();

protected:
    void onStart() override;
    void onTriggerEnter(Collider& other) override;
};

// Bound to a close button: hides Message.
class MessageOff : public Behaviour {
public:
    Ref<GameObject> Message;
    void messageOff();
};

} // namespace gorvo
