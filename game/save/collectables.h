#pragma once
// A key item lying in the world (the garage key, the crowbar, the hair pin, the canister) that
// the player takes, or, with notCollect, a fixed switch that stays. Either way it unlocks the
// doors and portals it lists and can fire the TriggerAction on its own object.
#include "engine/scene/registry.h"
#include "game/core/interactive.h"

#include <vector>

namespace gorvo {

class Collectables : public Interactive {
public:
    Collectables() : Interactive({Variant::Button::Configured}) {}

    Ref<GameObject> Player;
    std::vector<Ref<GameObject>> Door;
    bool notCollect = false;
    Template PickUpSound;
    bool Trigger = false;
    Ref<GameObject> Comment;

    void DoSmthng() override;

protected:
    void onStart() override;

private:
    friend struct CollectablesFields;
    // Which key item this pickup gives, by its object's name; nullptr for any other name.
    int* itemFlag();
    void take();

    Ref<GameObject> pickUpSound;
};

} // namespace gorvo
