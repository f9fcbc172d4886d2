// Taking a collectable in a shipped scene: the album opens on it as ever, and a short line says
// what happened ("Picked up a collectable", in the player's language) over the album, then goes.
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
        testsupport::ShippedGame game(testsupport::ShippedGame::Adverts::Unsupported);
        Runtime& rt = game.rt;
        game.store->setInt("WakeUpScene", 1);
        game.store->setInt("checkDeviceLanguage", 1);
        game.store->setInt("Language", c.language);
        ASSERT_TRUE(game.open("Shed and Area"));
        game.frames(1);
        auto* item = rt.scene()->findPath("Pickups/Collect0")->get<CollectablesItem>();
        item->Active = true; // the player stands at it
        item->DoSmthng();
        game.frames(3);
        EXPECT_TRUE(rt.scene()->findPath("Album/Canvas/AlbumPanel")->activeInHierarchy())
            << "the album opens";
        GameObject* line = rt.scene()->find("CollectablePickUp");
        ASSERT_NE(line, nullptr);
        auto* label = line->transform().find("Panel/Text")->get<Label>();
        EXPECT_EQ(label->text, c.text);
        game.seconds(3);
        EXPECT_EQ(rt.scene()->find("CollectablePickUp"), nullptr) << "gone after a moment";
    }
}

} // namespace
} // namespace gorvo
