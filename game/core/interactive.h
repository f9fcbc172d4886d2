#pragma once
// How the player uses things in the world: walk close (the player's probe "PlayerView" enters
// the object's trigger volume), the one shared action button shows, and pressing it or the E
// key does the object's action. Every interactive class is built on this and names only where it
// differs (its Variant) and what its DoSmthng does.
#include "engine/core/behaviour.h"

namespace gorvo {

class Interactive : public Behaviour {
public:
    struct Variant {
        enum class Button {
            Found,          // looked up on first activation: "InteractiveControls"/"ActionButton"
            Configured,     // set in the scene data
            ConfiguredIfSet // set in the scene data, or unset: then never bound, shown or hidden
        } button = Button::Found;
        bool bind = true;           // add _OnClick to the button's click event
        bool hideOnStart = true;    // hide the button on first activation
        bool eKey = true;           // the E key going down calls DoSmthng
        bool showIfSetOnly = false; // enter and leave show and hide the button only when it is set
    };

    Ref<GameObject> ActionButton;
    Ref<GameObject> ActionButtonParrent;
    bool Active = false;

    // The object's action; does nothing while the player is out of range.
    virtual void DoSmthng() = 0;

protected:
    explicit Interactive(Variant v) : variant_(v) {}
    Interactive(const Interactive& o)
        : Behaviour(o), ActionButton(o.ActionButton), ActionButtonParrent(o.ActionButtonParrent),
          Active(o.Active), variant_(o.variant_) {}

    // Obtains, binds and hides the action button as the variant says. Classes with more to do on
    // first activation override onStart and call this where their steps put it.
    void onStart() override { obtainActionButton(); }
    // The E key. Classes with more to do every frame override onFrame and call this first.
    void onFrame() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerLeave(Collider& other) override;

    void _OnClick() { DoSmthng(); }
    void obtainActionButton();
    // Whether `other` is the player's interaction probe.
    static bool isPlayerView(const Collider& other);
    const Variant& variant() const { return variant_; }

private:
    void showButton(bool on);
    Variant variant_;
};

} // namespace gorvo
