// The story's one-way changes on the shipped scenes, played by the playtest bot as a player plays
// them: the owner's room forced open, the boards across the closet that want the crowbar and the
// closet pushed over behind them, the bridge boards carried to the stream, the wake-up played
// without the on-screen controls; and the road's ending, which only the car reaches.
#include "app/app.h"
#include "app/options.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "tests/support/files.h"
#include "tests/support/shipped_game.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

struct StoryChain : ::testing::Test {
    testsupport::ScratchFolder scratch{"chain"};
    fs::path dir = scratch.path;
    std::vector<nlohmann::json> events;
    std::map<std::string, bool> shown; // object path -> active, at the end of the last run

    std::unique_ptr<PrefsStore> store() { return PrefsStore::open(PrefsStore::defaultFile(dir / "data")); }
    // The stored keys a player has when they come in by `portalIndex`.
    void holding(std::initializer_list<std::pair<const char*, int>> keys, int portalIndex = 0) {
        auto s = store();
        s->setInt("WakeUpScene", 1);
        s->setInt("PortalIndex", portalIndex);
        s->setInt("levelmanager", 1);
        for (auto [key, value] : keys) s->setInt(key, value);
        s->save();
    }
    // Plays `route` on the scene `scene`; keeps the trace and which objects are shown at the end.
    void play(const std::string& scene, const std::string& route) {
        std::ofstream(dir / "r.route") << route;
        Options o;
        std::string error;
        ASSERT_TRUE(
            parseOptions({"--headless", "--scene", scene, "--data-dir", (dir / "data").string(), "--bot",
                          (dir / "r.route").string(), "--trace", (dir / "t.jsonl").string(), "--dump-scene"},
                         o, error))
            << error;
        std::ostringstream out, err;
        ASSERT_EQ(runGame(o, out, err), 0) << err.str();
        events = testsupport::traceEvents(dir / "t.jsonl");
        shown.clear();
        std::istringstream dump(out.str());
        for (std::string line; std::getline(dump, line);) {
            auto tab = line.find('\t');
            if (tab == std::string::npos) continue;
            shown[line.substr(0, tab)] = line.compare(tab + 1, 6, "active") == 0;
        }
    }
    int triggers(const std::string& object, const std::string& trigger) const {
        int n = 0;
        for (auto& e : events)
            if (e["event"] == "animator_trigger" && e["object"] == object && e["trigger"] == trigger) ++n;
        return n;
    }
    bool isShown(const std::string& path) const {
        auto it = shown.find(path);
        EXPECT_NE(it, shown.end()) << path;
        return it != shown.end() && it->second;
    }
};

TEST_F(StoryChain, TheOwnersRoomIsForcedOpenAndStaysOpen) {
    holding({{"GarageKey", 1}}); // Gorvo is held back on the ground floor
    play("House1Floor",
         "goto OwnerRoom/DoorClosed within 1.2\nuse\nwait 2.5\ngoto KeyItems/GarageKey within 1.2\n");
    EXPECT_EQ(triggers("OwnerRoom", "Do"), 1);
    EXPECT_FALSE(isShown("OwnerRoom/DoorClosed"));
    EXPECT_TRUE(isShown("OwnerRoom/DoorOpen"));
    EXPECT_EQ(store()->getInt("OwnerRoomOpened", 0), 1); // at once, not at the next portal

    play("House1Floor", "wait 0.2\n");
    EXPECT_FALSE(isShown("OwnerRoom/DoorClosed"));
    EXPECT_TRUE(isShown("OwnerRoom/DoorOpen"));
}

TEST_F(StoryChain, TheClosetsBoardsWantTheCrowbarAndTheClosetFallsOnlyAtTheNextPush) {
    const char* firstUse = "goto Closet/Boards/CloseBoardsItem within 1.2\nuse\nwait 1.5\n";
    holding({{"GarageKey", 1}});
    play("House1Floor", firstUse);
    EXPECT_TRUE(isShown("Closet/Boards"));
    EXPECT_FALSE(isShown("ClosetPush"));
    EXPECT_FALSE(store()->hasKey("CloseBoardsItem"));

    holding({{"GarageKey", 1}, {"CrowBar", 1}, {"HairPin", 1}});
    play("House1Floor", firstUse);
    EXPECT_FALSE(isShown("Closet/Boards"));
    EXPECT_TRUE(isShown("ClosetPush"));
    EXPECT_TRUE(isShown("Closet/Standing")); // the same press does not push it over
    EXPECT_EQ(triggers("ClosetPush", "Do"), 0);
    EXPECT_EQ(store()->getInt("CloseBoardsItem", 0), 1);

    // The boards stay off; the push fells the closet, and the doorway behind it leads to the back door.
    play("House1Floor", std::string(firstUse) + "use\nwait 1.5\ngoto Portals/BackDoorIn within 1.2\n");
    EXPECT_EQ(triggers("ClosetPush", "Do"), 1);
    EXPECT_FALSE(isShown("Closet/Standing"));
    EXPECT_TRUE(isShown("Closet/Fallen"));
    EXPECT_FALSE(isShown("ClosetPush"));
}

TEST_F(StoryChain, TheBridgeBoardsTakenFromTheWoodpileLieAcrossTheStream) {
    holding({}, 1);
    play("Shed and Area", "wait 0.2\n");
    EXPECT_FALSE(isShown("Stream/Bridge/MissingBoards"));
    play("Shed and Area", "goto Stream/BridgeBoards within 1.2\nuse\nwait 0.5\n");
    EXPECT_FALSE(isShown("Stream/BridgeBoards/Boards"));
    EXPECT_TRUE(isShown("Stream/Bridge/MissingBoards"));
    EXPECT_EQ(store()->getInt("BridgeBoards", 0), 1);
    play("Shed and Area", "wait 0.2\n");
    EXPECT_FALSE(isShown("Stream/BridgeBoards/Boards"));
    EXPECT_TRUE(isShown("Stream/Bridge/MissingBoards"));
}

TEST_F(StoryChain, TheWakeUpPlaysWithoutTheOnScreenControls) {
    play("Shed and Area", "wait 2\n");
    EXPECT_FALSE(isShown("GameManager/Canvas/Controls"));
    EXPECT_FALSE(isShown("FPSController"));
    fs::remove_all(dir / "data");
    play("Shed and Area", "until event pref_set key=WakeUpScene timeout 10\nwait 0.5\n");
    EXPECT_TRUE(isShown("GameManager/Canvas/Controls"));
    EXPECT_TRUE(isShown("FPSController"));
}

// The road past the open gate, reached on foot: nothing ends; the volume is the car's, switched on
// by its drive when it gets there, with the player still in the car.
TEST(StoryEnding, OnlyTheCarReachesTheEnding) {
    testsupport::ShippedGame game;
    Runtime& rt = game.rt;
    PrefsStore* prefs = game.store.get();
    prefs->setInt("WakeUpScene", 1);
    prefs->setInt("PortalIndex", 2);
    ASSERT_TRUE(game.open(2));
    game.frames(2);
    GameObject& player = *rt.scene()->findPath("FPSController");
    GameObject& panel = *rt.scene()->findPath("EndingCanvas/EndingPanel");
    GameObject& ending = *rt.scene()->findPath("Garage/Car/Ending");
    rt.scene()->findPath("Gate/Open")->setActive(true); // the lever pulled
    rt.scene()->findPath("Gate/Closed")->setActive(false);
    player.get<CharacterCapsule>()->transform().setPosition(ending.transform().position() +
                                                            Vec3(0, 0.05f, 0));
    game.frames(30);
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_EQ(prefs->hasKey("CarEscaped"), false);

    // The drive: the player off in the car, the volume on at the road, the player handed back in it.
    player.setActive(false);
    ending.setActive(true);
    game.frames(2);
    EXPECT_FALSE(panel.activeSelf());
    player.setActive(true);
    game.frames(2);
    EXPECT_TRUE(panel.activeSelf());
}

} // namespace
} // namespace gorvo
