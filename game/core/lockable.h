#pragma once
// Something the player uses that a key item can lock: a door, a portal. A pickup that lists it
// gives it its key for this scene (`pickedKey`); an `Unlocker` on it takes the lock off when the
// scene opens with the item already held (`Locked`). Tried without its key, it shows its hint for
// five seconds. The key items' code reaches doors and portals only through this.
#include "engine/scene/registry.h"
#include "game/core/interactive.h"

#include <string_view>

namespace gorvo {

class Lockable : public Interactive {
public:
    Ref<GameObject> Hint;
    bool Locked = false;
    bool pickedKey = false;

    Sequence ShowHint();

    void keyPicked() { pickedKey = true; }
    void unlock() { Locked = false; }

    // The lock that the behaviour of class `className` ("Doors", "LevelPortal") on `o` is;
    // nullptr when `o` has none.
    static Lockable* of(const GameObject& o, std::string_view className);

protected:
    using Interactive::Interactive;

    // Turned away (no key yet, or not enough found for the bonus arch): the hint, for a while.
    void refuseWithHint();

    // Registers the lock's fields and ShowHint with a class built on it, under their own names.
    template <class T>
    static void describeLock(ClassBuilder<T>& c) {
        static_assert(std::is_base_of_v<Lockable, T>);
        c.field("Hint", static_cast<Ref<GameObject> T::*>(&T::Hint))
            .field("Locked", static_cast<bool T::*>(&T::Locked))
            .field("pickedKey", static_cast<bool T::*>(&T::pickedKey));
        c.op("ShowHint", static_cast<Sequence (T::*)()>(&T::ShowHint));
    }
};

} // namespace gorvo
