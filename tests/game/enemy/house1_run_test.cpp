// Gorvo on the shipped ground floor: a run that walks the player into his sight ends in a catch
// and the level starting again about 3.1 s later with the store kept; and a player who shuts
// himself in the hall wardrobe during a chase sends him back to his rounds.
#include "app/app.h"
#include "app/options.h"
#include "engine/core/runtime.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "game/enemy/ai_character_control.h"
#include "game/enemy/lose_player.h"
#include "game/interaction/doors.h"
#include "game/player/for_cam_rotate.h"
#include "tests/support/files.h"
#include "tests/support/shipped_game.h"

#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

using testsupport::traceEvents;

TEST(GorvoOnTheGroundFloor, SeesTheWalkingPlayerCatchesHimAndTheLevelStartsAgainWithTheStoreKept) {
    testsupport::ScratchFolder scratch("house1-run");
    fs::path dir = scratch.path;
    fs::create_directories(dir / "data");
    {
        auto store = PrefsStore::open(PrefsStore::defaultFile(dir / "data"));
        store->setInt("levelmanager", 2);
        store->setInt("PortalIndex", 0);
        store->setInt("CrowBar", 1);
        store->setInt("CollectIndex", 1);
        store->save();
    }
    // A step into the hall from the front door, then stand where his rounds pass.
    std::ofstream(dir / "walk.txt") << "0.50 pointer down 0 300 300\n"
                                       "0.60 pointer move 0 300 420\n"
                                       "0.80 pointer up 0\n";
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({"--headless", "--scene", "House1Floor", "--ads", "off", "--data-dir",
                              (dir / "data").string(), "--script", (dir / "walk.txt").string(), "--trace",
                              (dir / "t.jsonl").string(), "--seconds", "40"},
                             o, error))
        << error;
    std::ostringstream out, err;
    ASSERT_EQ(runGame(o, out, err), 0) << err.str();

    fs::path t = dir / "t.jsonl";
    auto patrol = traceEvents(t, "enemy_patrol"), alarm = traceEvents(t, "enemy_alarm"),
         caught = traceEvents(t, "player_caught");
    ASSERT_FALSE(patrol.empty());
    ASSERT_FALSE(alarm.empty());
    ASSERT_FALSE(caught.empty());
    double alarmAt = alarm[0]["t"], caughtAt = caught[0]["t"];
    EXPECT_LT(patrol[0]["t"].get<double>(), alarmAt);
    EXPECT_GT(caughtAt, alarmAt);
    bool siren = false, chase = false;
    for (auto& s : traceEvents(t, "sound_played")) {
        double at = s["t"];
        if (s["clip"] == "sounds/alarm_loop.wav" && at >= alarmAt - 1e-6) siren = true;
        if (s["clip"] == "sounds/music_chase_loop.wav" && std::abs(at - alarmAt - 1.0) < 0.05) chase = true;
    }
    EXPECT_TRUE(siren);
    EXPECT_TRUE(chase || caughtAt - alarmAt < 1.0) << "the chase music a second after the alarm";
    auto loads = traceEvents(t, "scene_loaded");
    ASSERT_GE(loads.size(), 2u);
    EXPECT_EQ(loads[1]["name"], "House1Floor");
    EXPECT_NEAR(loads[1]["t"].get<double>() - caughtAt, 3.1, 0.05);

    auto store = PrefsStore::open(PrefsStore::defaultFile(dir / "data"));
    EXPECT_EQ(store->getInt("levelmanager", 0), 2);
    EXPECT_EQ(store->getInt("CrowBar", 0), 1);
    EXPECT_EQ(store->getInt("CollectIndex", 0), 1);
    store.reset();
}

TEST(GorvoOnTheGroundFloor, AWardrobeShutDuringAChaseSendsHimBackToHisRounds) {
    testsupport::ShippedGame game(testsupport::ShippedGame::Adverts::None, 4);
    ASSERT_TRUE(game.open("House1Floor"));
    game.frames(2);
    Scene& s = game.scene();
    GameObject& gorvo = *s.findWithTag("Enemy");
    AICharacterControl& brain = *gorvo.get<AICharacterControl>();
    GameObject& player = *s.findPath("FPSController");

    brain.Alarm = true; // he has seen the player
    game.frames(1);
    ASSERT_TRUE(brain.Stop);
    // The player steps into the hall wardrobe, looking out, and pulls its door open and shut.
    game.hideIn("Wardrobes/HallWardrobe");
    EXPECT_EQ(player.tag(), "Untagged");
    EXPECT_FALSE(brain.Stop) << "the chase is over";
    EXPECT_NE(brain.target.get(), &player.transform()) << "back to a waypoint";
    EXPECT_NE(brain.target.get(), &brain.Waypoints[0]->transform()) << "never the first";
    EXPECT_FALSE(s.findPath("AIThirdPersonController/Alarm")->activeSelf());

    // He walks his rounds past the wardrobe; the hidden player is neither seen nor caught.
    for (int i = 0; i < 60 * 30; ++i) {
        game.frames(1);
        ASSERT_FALSE(brain.Stop) << "seen through the wardrobe at " << i;
        ASSERT_FALSE(player.get<LosePlayer>()->Catched);
    }
    EXPECT_TRUE(s.findPath("AIThirdPersonController/View")->activeSelf()) << "his sight came back";
}

} // namespace
} // namespace gorvo
