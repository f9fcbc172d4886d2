#pragma once
// Relays the dialogue panels' buttons and animation events to the talking character and the
// cutscene: pages the two-page text, closes it, and fires the named triggers that make gestures
// and scripted scenes follow the conversation, the yes/no choice among them.
#include "engine/core/behaviour.h"

#include <vector>

namespace gorvo {

class Animator;

class DialogueSystem : public Behaviour {
public:
    // The pages; the first two are used.
    std::vector<Ref<GameObject>> Text;
    Ref<Animator> _animator; // kept for the scene data; nothing uses it
    Ref<GameObject> Character;
    Ref<GameObject> CutScene;

    void Next();    // second page on, first page off
    void Desable(); // first page off
    void Talk();
    void Talk1();
    void Talk2();
    void AnimatorDo();
    void AnimatorEnd();
    void Animator1Do();
    void Animator1End();
    void Animator1Ok();
    void Animator1No();

protected:
    void onStart() override;

private:
    void fire(const Ref<Animator>& a, const char* trigger);
    GameObject* page(std::size_t i) const { return i < Text.size() ? Text[i].get() : nullptr; }
    Ref<Animator> animator;  // the character's
    Ref<Animator> animator1; // the cutscene's
};

} // namespace gorvo
