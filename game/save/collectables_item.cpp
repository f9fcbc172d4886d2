/*
 * Turns a collectable in the world into a filled album slot. onStart finds the album by its tag;
 * DoSmthng hides the pickup, plays its sound, marks and stores the slot, opens the viewer on it
 * and destroys the object. A scene check reports pickups whose slot the album does not have.
 */
#include "game/save/collectables_item.h"

#include "engine/core/scene.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_checks.h"
#include "game/core/names.h"
#include "game/save/collectables_inventory.h"

namespace gorvo {

void CollectablesItem::onStart() {
    Inventory = refTo(scene().findWithTag(names::kInventoryTag));
    obtainActionButton();
}

void CollectablesItem::DoSmthng() {
    if (!Active) return;
    object().setActive(false);
    if (PickUpSound)
        pickUpSound = refTo(instantiate(PickUpSound, transform().position(), transform().rotation()));
    ActionButton->setActive(false);
    CollectablesInventory& album = Inventory->require<CollectablesInventory>("Inventory");
    // Set before ShowCollectables, which picks the item to show by this index.
    album.ItemIndex = ItemIndex;
    // A slot outside the album changes nothing there.
    if (ItemIndex >= 0 && static_cast<std::size_t>(ItemIndex) < album.CollectIndex.size()) {
        // The mark comes first because the three calls below all read CollectIndex: to store it,
        // to show its button and to count it. Taking slot 3 when slots 0 and 1 are filled brings
        // ItemCount to 3.
        album.CollectIndex[static_cast<std::size_t>(ItemIndex)] = 1;
        album.CollectIndexSave();
        album.ShowCollectables();
        album.ItemsCountUpdate();
    }
    scene().destroy(object());
}

GORVO_REGISTER(CollectablesItem) {
    using C = CollectablesItem;
    c.base<Interactive>();
    c.field("Inventory", &C::Inventory)
        .field("PickUpSound", &C::PickUpSound)
        .field("Mesh", &C::Mesh)
        .field("ItemIndex", &C::ItemIndex)
        .field("CollectItemIndex", &C::CollectItemIndex)
        .field("pickUpSound", &C::pickUpSound);
}

} // namespace gorvo

namespace gorvo {

// A pickup fills one of the album's fifteen slots; any other slot makes taking it do nothing.
GORVO_SCENE_CHECK(collectableSlots) {
    report.scene().forEach([&](GameObject& o) {
        // The limits are written out here and must follow the album's size of 15 if that changes.
        for (CollectablesItem* c : o.getAll<CollectablesItem>())
            if (c->ItemIndex < 0 || c->ItemIndex > 14)
                report.warn(&o, "CollectablesItem", "ItemIndex",
                            "slot " + std::to_string(c->ItemIndex) +
                                " is not in the album (0 to 14): taking the pickup would fill nothing");
        return true;
    });
}

} // namespace gorvo
