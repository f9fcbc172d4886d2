#pragma once
// The album of fifteen collectables, on the object tagged "Inventory": which slots are collected
// (stored at once on every pickup), the album panel with a button per collected slot, and the
// item viewer with its own camera.
#include "engine/core/behaviour.h"

#include <vector>

namespace gorvo {

class CollectablesInventory : public Behaviour {
public:
    CollectablesInventory() : CollectIndex(15, 0) {}

    Ref<GameObject> Camera;
    Ref<GameObject> ObjectTurnPan;
    std::vector<Ref<GameObject>> Collectables;
    std::vector<Ref<GameObject>> CollectableItems;
    std::vector<Ref<GameObject>> Buttons;
    std::vector<int> CollectIndex;
    int ItemIndex = 0;
    Ref<GameObject> InventoryPan;
    Ref<GameObject> Controls;
    int ItemCount = 0;

    void ItemsCountUpdate();
    void CollectIndexSave();
    void ShowCollectables();
    void HideCollectables();
    void ShowInventary();
    void HideInventory();
    // The slot the viewer shows: Collect picks slot 0, CollectN slot N.
    void Collect() { ItemIndex = 0; }
    void Collect1() { ItemIndex = 1; }
    void Collect2() { ItemIndex = 2; }
    void Collect3() { ItemIndex = 3; }
    void Collect4() { ItemIndex = 4; }
    void Collect5() { ItemIndex = 5; }
    void Collect6() { ItemIndex = 6; }
    void Collect7() { ItemIndex = 7; }
    void Collect8() { ItemIndex = 8; }
    void Collect9() { ItemIndex = 9; }
    void Collect10() { ItemIndex = 10; }
    void Collect11() { ItemIndex = 11; }
    void Collect12() { ItemIndex = 12; }
    void Collect13() { ItemIndex = 13; }
    void Collect14() { ItemIndex = 14; }

protected:
    void onStart() override;

private:
    void showCollectedButtons();
};

} // namespace gorvo
