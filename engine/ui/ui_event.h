#pragma once
// Run-time listeners of a UI event (a button's click, a slider's change).
#include "engine/core/object.h"
#include "engine/core/scene.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace gorvo {

using ListenerId = std::uint64_t;

// Listeners are called in the order they were added. A listener added with an owner (the
// behaviour that registered it) is skipped, and dropped, once that owner is removed or its object
// destroyed; a disabled or hidden owner is still called. Each call runs through scene.invoke, so
// a listener that throws stops only itself. Listeners added while the event runs are called
// from its next run on; one removed while it runs is not called any more.
//
// Listeners are run-time state: a copied component (a template copy) starts with none.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    UIEvent() = default;
    UIEvent(const UIEvent&) {}
    UIEvent& operator=(const UIEvent&) = delete;

    ListenerId add(const Component& owner, Listener fn) {
        return push(Ref<Component>(const_cast<Component*>(&owner), owner.life()), true, std::move(fn));
    }
    // A listener without an owner: called until it is removed.
    ListenerId add(Listener fn) { return push({}, false, std::move(fn)); }

    // False when there is no such listener (already removed, or its owner gone).
    bool remove(ListenerId id) {
        for (auto& e : entries_)
            if (e->id == id && !e->removed) {
                e->removed = true;
                prune();
                return true;
            }
        return false;
    }
    void clear() {
        for (auto& e : entries_) e->removed = true;
        entries_.clear();
    }

    // Listeners that would be called now.
    std::size_t count() const {
        std::size_t n = 0;
        for (auto& e : entries_)
            if (live(*e)) ++n;
        return n;
    }

    // Calls the listeners for `source` (the component that fires the event); `what` names the
    // callback in error reports ("onClick").
    void invoke(Component& source, const char* what, Args... args) {
        auto snapshot = entries_;
        for (auto& e : snapshot) {
            if (!live(*e)) continue;
            Component* c = e->owned ? e->owner.get() : &source;
            c->scene().invoke(c, what, [&] { e->fn(args...); });
        }
        prune();
    }

private:
    struct Entry {
        ListenerId id;
        Ref<Component> owner;
        bool owned;
        Listener fn;
        bool removed = false;
    };
    static bool live(const Entry& e) { return !e.removed && (!e.owned || e.owner.get()); }

    ListenerId push(Ref<Component> owner, bool owned, Listener fn) {
        ListenerId id = next_++;
        entries_.push_back(std::make_shared<Entry>(Entry{id, std::move(owner), owned, std::move(fn)}));
        return id;
    }
    void prune() {
        std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) {
            if (!live(*e)) e->removed = true;
            return e->removed;
        });
    }

    std::vector<std::shared_ptr<Entry>> entries_;
    ListenerId next_ = 1;
};

} // namespace gorvo
