#pragma once
// A collectable in the world: taking it stores its album slot at once and opens the album on it.
#include "engine/scene/registry.h"
#include "game/core/interactive.h"

namespace gorvo {

class CollectablesItem : public Interactive {
public:
    CollectablesItem() : Interactive({Variant::Button::Configured}) {}

    Ref<GameObject> Inventory;
    Template PickUpSound;
    Ref<GameObject> Mesh;
    int ItemIndex = 0;
    int CollectItemIndex = 0; // no operation reads it
    Ref<GameObject> pickUpSound;

    void DoSmthng() override;

protected:
    void onStart() override;
};

} // namespace gorvo
