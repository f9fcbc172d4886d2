/*
 * Turns each dialogue event into one small step: a page switched on or off, or one named trigger
 * fired at an animator. The two animators are looked up in onStart() and every trigger goes
 * through fire(), which drops it when its animator is absent. No state of the conversation is kept
 * here, so the order of the calls is up to whoever makes them.
 */
#include "game/narrative/dialogue_system.h"

#include "engine/anim/animator.h"
#include "engine/scene/registry.h"
#include "game/core/names.h"

namespace gorvo {

void DialogueSystem::onStart() {
    // Looked up once: giving Character or CutScene another object later does not change who
    // receives the triggers.
    if (Character) animator = refTo(Character->get<Animator>());
    if (CutScene) animator1 = refTo(CutScene->get<Animator>());
}

void DialogueSystem::fire(const Ref<Animator>& a, const char* trigger) {
    // A dialogue without a character (or without a cutscene) simply has no one to tell.
    if (Animator* an = a.get()) an->setTrigger(trigger);
}

// Both pages are checked before either is touched, so a one-page text stays on screen instead of
// going blank. The indices are fixed: a second call repeats the same switch and never reaches a
// third page.
void DialogueSystem::Next() {
    GameObject* second = page(1);
    GameObject* first = page(0);
    if (!first || !second) return;
    second->setActive(true);
    first->setActive(false);
}

// Touches the first page only; a second page opened by Next() stays on.
void DialogueSystem::Desable() {
    if (GameObject* first = page(0)) first->setActive(false);
}

void DialogueSystem::Talk() { fire(animator, names::kTalk); }
void DialogueSystem::Talk1() { fire(animator, names::kTalk1); }
void DialogueSystem::Talk2() { fire(animator, names::kTalk2); }
void DialogueSystem::AnimatorDo() { fire(animator, names::kDo); }
void DialogueSystem::AnimatorEnd() { fire(animator, names::kEnd); }
void DialogueSystem::Animator1Do() { fire(animator1, names::kDo); }
void DialogueSystem::Animator1End() { fire(animator1, names::kEnd); }
void DialogueSystem::Animator1Ok() { fire(animator1, names::kOk); }
void DialogueSystem::Animator1No() { fire(animator1, names::kNo); }

// The two looked-up animators are not registered, since onStart() derives them from Character and
// CutScene.
GORVO_REGISTER(DialogueSystem) {
    c.field("Text", &DialogueSystem::Text)
        .field("_animator", &DialogueSystem::_animator)
        .field("Character", &DialogueSystem::Character)
        .field("CutScene", &DialogueSystem::CutScene);
    c.op("Next", &DialogueSystem::Next)
        .op("Talk", &DialogueSystem::Talk)
        .op("Talk1", &DialogueSystem::Talk1)
        .op("Talk2", &DialogueSystem::Talk2)
        .op("AnimatorDo", &DialogueSystem::AnimatorDo)
        .op("AnimatorEnd", &DialogueSystem::AnimatorEnd)
        .op("Animator1Do", &DialogueSystem::Animator1Do)
        .op("Animator1End", &DialogueSystem::Animator1End)
        .op("Animator1Ok", &DialogueSystem::Animator1Ok)
        .op("Animator1No", &DialogueSystem::Animator1No)
        .op("Desable", &DialogueSystem::Desable);
}

} // namespace gorvo
