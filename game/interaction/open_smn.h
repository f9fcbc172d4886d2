#pragma once
// A container (a drawer, a cupboard, a box) that opens and closes like a door. A filled one shows
// its content the first time it is opened and stays open for good; a locked one opens only once
// its pickedKey is set.
#include "engine/anim/animator.h"
#include "game/core/interactive.h"

namespace gorvo {

class OpenSmn : public Interactive {
public:
    OpenSmn() : Interactive({Variant::Button::Found}) {}
    OpenSmn(const OpenSmn& o)
        : Interactive(o), Player(o.Player), Locked(o.Locked), pickedKey(o.pickedKey), Filled(o.Filled),
          Object(o.Object) {}

    Ref<Animator> _animator; // not used
    Ref<GameObject> Player;  // the object tagged "Player"; not otherwise used
    bool Open = false;
    bool Locked = false;
    bool pickedKey = false; // no behaviour sets it
    bool Filled = false;
    Ref<GameObject> Object; // the content, shown when a filled container is opened

    void DoSmthng() override;

protected:
    void onStart() override;

private:
    void toggle();
    Ref<Animator> animator;
};

} // namespace gorvo
