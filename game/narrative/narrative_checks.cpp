// What the story's behaviours need from the scene data, checked by --check-scenes.
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_checks.h"
#include "game/narrative/dialogue_system.h"
#include "game/narrative/logs.h"
#include "game/narrative/messages.h"

namespace gorvo {

// Tests each visited object against the component types in turn, so one object can draw several
// warnings. It only reports; the scene data stays as it is.
GORVO_SCENE_CHECK(narrative) {
    report.scene().forEach([&](GameObject& o) {
        if (auto* n = o.get<Notes>()) {
            if (!n->Note) report.warn(&o, "Notes", "Note", "no reading panel: the note opens nothing");
            if (n->brickNote && !n->BrickNote)
                report.warn(&o, "Notes", "BrickNote", "brickNote is set but there is no note object to remove");
        }
        if (auto* c = o.get<Comments>(); c && !c->Comment)
            report.warn(&o, "Comments", "Comment", "no comment text: the spot shows nothing");
        if (auto* c = o.get<Chat>()) {
            if (!c->ThisIsMessage && !c->MessageObj)
                report.warn(&o, "Chat", "MessageObj", "a chat spot without a message to show");
            // chatSpeed matters only in this mode: Chat::onStart uses it as the delay before the
            // message destroys itself.
            if (c->ThisIsMessage && c->chatSpeed <= 0)
                report.warn(&o, "Chat", "chatSpeed", "a message that lives 0 s is never read");
            // The spot removes itself with everything under it: a message inside it would go too.
            if (!c->ThisIsMessage && c->MessageObj && c->MessageObj->transform().parent()) {
                // Climbs from the message towards the root and compares each object with the spot:
                // for a message in a panel in the spot, the third comparison matches.
                for (GameObject* p = c->MessageObj.get(); p; p = p->transform().parent())
                    if (p == &o) {
                        report.warn(&o, "Chat", "MessageObj", "the message is inside the spot, which removes itself");
                        break;
                    }
            }
        }
        if (auto* m = o.get<MessageOff>(); m && !m->Message)
            report.warn(&o, "MessageOff", "Message", "nothing to close");
        if (auto* d = o.get<DialogueSystem>()) {
            if (d->Text.size() < 2) report.warn(&o, "DialogueSystem", "Text", "Next needs two pages");
            // Pointers to the two refs are paired with their field names so that one test serves
            // both. An unset ref is allowed, as fire then has nobody to tell; a set object without
            // an Animator is reported because its triggers would be dropped silently.
            for (auto [ref, field] : {std::pair{&d->Character, "Character"}, std::pair{&d->CutScene, "CutScene"}})
                if (*ref && !(*ref)->get<Animator>())
                    report.warn(&o, "DialogueSystem", field, "has no Animator to tell");
        }
        if (auto* l = o.get<Logs>()) {
            // The action button lives in the scene; a template has it set by its instance.
            if (!l->ActionButton && !report.isTemplate())
                report.warn(&o, "Logs", "ActionButton", "the pile needs the action button");
            if (!l->Planks) report.warn(&o, "Logs", "Planks", "no planks hold the pile");
            for (auto& w : l->Woods) {
                if (!w) {
                    report.warn(&o, "Logs", "Woods", "a log that is not set");
                    continue;
                }
                // Reported on the log itself, not on the pile, so the warning leads to the object
                // that lacks the component. Logs passes over the lacking part without a word.
                if (!w->get<RigidBody>() || !w->get<ConstantForce>())
                    report.warn(w.get(), "Logs", "Woods", "a log needs a RigidBody and a ConstantForce");
            }
        }
        return true;
    });
}

} // namespace gorvo
