/*
 * Keeps the album's slots in step with the store and the scene. onStart loads the slots, then
 * shows their buttons, removes pickups already taken and counts. A pickup later sets ItemIndex and
 * its slot, then calls CollectIndexSave, ShowCollectables and ItemsCountUpdate; the viewer works
 * on whatever ItemIndex holds at that moment.
 */
#include "game/save/collectables_inventory.h"

#include "engine/core/scene.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/registry.h"
#include "game/core/keys.h"
#include "game/core/names.h"
#include "game/save/collectables_item.h"

namespace gorvo {

void CollectablesInventory::onStart() {
    Controls = refTo(scene().findWithTag(names::kControlsTag));
    PrefsStore& p = prefs();
    // Bounded by both the number of keys and the vector's size, which scene data can change. A
    // slot with no stored key keeps the value it already has.
    for (int i = 0; i < keys::kCollectables && i < static_cast<int>(CollectIndex.size()); ++i)
        if (p.hasKey(keys::collectIndex(i)))
            CollectIndex[static_cast<std::size_t>(i)] = p.getInt(keys::collectIndex(i));
    // Has to follow the load, as it reads CollectIndex.
    showCollectedButtons();
    for (std::size_t i = 0; i < CollectIndex.size(); ++i) {
        // A slot without a pickup in CollectableItems is skipped, so the list may be shorter than
        // the album or have gaps.
        if (i >= CollectableItems.size() || !CollectableItems[i] || CollectIndex[i] != 1) continue;
        GameObject& pickup = *CollectableItems[i];
        pickup.setActive(false);
        // The mesh, the separate Mesh object and the box collider are each optional and are
        // switched off besides the object itself.
        if (Component* mesh = findComponent(pickup, "MeshRenderer")) mesh->setEnabled(false);
        if (auto* item = pickup.get<CollectablesItem>(); item && item->Mesh) item->Mesh->setActive(false);
        if (auto* box = pickup.get<BoxCollider>()) box->setEnabled(false);
    }
    ItemsCountUpdate();
}

// Only shows buttons and never hides one, so it can be called again after each pickup. Each slot
// that holds 1 needs an entry in Buttons at the same index.
void CollectablesInventory::showCollectedButtons() {
    for (std::size_t i = 0; i < CollectIndex.size(); ++i)
        if (CollectIndex[i] == 1) requireAt(Buttons, i, "Buttons").setActive(true);
}

void CollectablesInventory::ItemsCountUpdate() {
    // A stored value other than 1 is added as it is.
    ItemCount = 0;
    // Recounted from zero on each call, so repeated calls do not add up: slots 1, 0, 1 and the
    // rest 0 give 2.
    for (std::size_t i = 0; i < CollectIndex.size() && i < static_cast<std::size_t>(keys::kCollectables); ++i)
        ItemCount += CollectIndex[i];
}

void CollectablesInventory::CollectIndexSave() {
    PrefsStore& p = prefs();
    // A slot beyond the end of a short CollectIndex is stored as 0.
    auto slot = [&](int i) {
        return i < static_cast<int>(CollectIndex.size()) ? CollectIndex[static_cast<std::size_t>(i)] : 0;
    };
    // Slot 0 is set before the loop because each pass first saves the slot set before it; the save
    // after the loop covers the last one.
    p.setInt(keys::collectIndex(0), slot(0));
    for (int i = 1; i < keys::kCollectables; ++i) {
        p.save();
        p.setInt(keys::collectIndex(i), slot(i));
    }
    p.save();
}

// ItemIndex must be chosen first, by one of the Collect operations or by the pickup. The buttons
// are refreshed here so that a slot filled just now has its button.
void CollectablesInventory::ShowCollectables() {
    requireAt(Collectables, static_cast<std::size_t>(ItemIndex), "Collectables").setActive(true);
    Camera->setActive(true);
    ShowInventary();
    ObjectTurnPan->setActive(true);
    showCollectedButtons();
}

// Uses ItemIndex again, so it must not change between showing and hiding, or the earlier item
// stays visible. The album panel stays open and the controls stay off until HideInventory.
void CollectablesInventory::HideCollectables() {
    requireAt(Collectables, static_cast<std::size_t>(ItemIndex), "Collectables").setActive(false);
    Camera->setActive(false);
    ObjectTurnPan->setActive(false);
}

void CollectablesInventory::ShowInventary() {
    Controls->setActive(false);
    InventoryPan->setActive(true);
}

void CollectablesInventory::HideInventory() {
    Controls->setActive(true);
    InventoryPan->setActive(false);
}

GORVO_REGISTER(CollectablesInventory) {
    using C = CollectablesInventory;
    c.field("Camera", &C::Camera)
        .field("ObjectTurnPan", &C::ObjectTurnPan)
        .field("Collectables", &C::Collectables)
        .field("CollectableItems", &C::CollectableItems)
        .field("Buttons", &C::Buttons)
        .field("CollectIndex", &C::CollectIndex)
        .field("ItemIndex", &C::ItemIndex)
        .field("InventoryPan", &C::InventoryPan)
        .field("Controls", &C::Controls)
        .field("ItemCount", &C::ItemCount);
    c.op("ItemsCountUpdate", &C::ItemsCountUpdate)
        .op("CollectIndexSave", &C::CollectIndexSave)
        .op("ShowCollectables", &C::ShowCollectables)
        .op("HideCollectables", &C::HideCollectables)
        .op("ShowInventary", &C::ShowInventary)
        .op("HideInventory", &C::HideInventory)
        .op("Collect", &C::Collect)
        .op("Collect1", &C::Collect1)
        .op("Collect2", &C::Collect2)
        .op("Collect3", &C::Collect3)
        .op("Collect4", &C::Collect4)
        .op("Collect5", &C::Collect5)
        .op("Collect6", &C::Collect6)
        .op("Collect7", &C::Collect7)
        .op("Collect8", &C::Collect8)
        .op("Collect9", &C::Collect9)
        .op("Collect10", &C::Collect10)
        .op("Collect11", &C::Collect11)
        .op("Collect12", &C::Collect12)
        .op("Collect13", &C::Collect13)
        .op("Collect14", &C::Collect14);
}

} // namespace gorvo
