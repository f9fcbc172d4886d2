// Taking a collectable in a shipped scene: the album opens on it as ever, and a short line says
// what happened ("Picked up a collectable", in the player's language) over the album, then goes.
#include "engine/core/runtime.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/ui.h"
#include "game/save/collectables_item.h"
#include "tests/support/shipped_game.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

TEST(CollectablePickup, ALineSaysWhatWasPickedUpInThePlayersLanguageThenGoes) {
    struct Case {
        int language;
        const char* text;
    };
    for (Case c : {Case{1, "Picked up a collectable"}, Case{2, "Has recogido un coleccionable"},
                   Case{3, "Подобран предмет коллекции"}}) {
        SCOPED_TRACE(c.text);
        auto store = PrefsStore::inMemory();
        store->setInt("WakeUpScene", 1);
        store->setInt("checkDeviceLanguage", 1);
        store->setInt("Language", c.language);
        AdsService ads{AdsSettings{false}};
        Runtime rt{1};
        rt.setPrefs(store.get());
        rt.provide<AdsService>(&ads);
        ASSERT_TRUE(installShippedBuildList(rt));
        ASSERT_TRUE(rt.loadNow(rt.scenes().indexOf("Shed and Area")));
        rt.frame(1.0 / 60);
        auto* item = rt.scene()->findPath("Pickups/Collect0")->get<CollectablesItem>();
        item->Active = true; // the player stands at it
        item->DoSmthng();
        for (int f = 0; f < 3; ++f) rt.frame(1.0 / 60);
        EXPECT_TRUE(rt.scene()->findPath("Album/Canvas/AlbumPanel")->activeInHierarchy())
            << "the album opens";
        GameObject* line = rt.scene()->find("CollectablePickUp");
        ASSERT_NE(line, nullptr);
        auto* label = line->transform().find("Panel/Text")->get<Label>();
        EXPECT_EQ(label->text, c.text);
        for (int f = 0; f < 60 * 3; ++f) rt.frame(1.0 / 60);
        EXPECT_EQ(rt.scene()->find("CollectablePickUp"), nullptr) << "gone after a moment";
    }
}

} // namespace
} // namespace gorvo
