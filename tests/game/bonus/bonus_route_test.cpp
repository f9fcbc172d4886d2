// The bonus level as a player reaches it, played headless on the shipped scenes: from the grounds
// with ten collectables through the stone arch, across the start line, the cannon fired at the
// Gorvos (each kill one more on the score), caught, the record stored, the lose panel, back to the
// grounds at the arch; and a second match, which plays the other track.
#include "engine/core/input.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "game/bonus/record.h"
#include "game/core/keys.h"
#include "game/flow/game_manager.h"
#include "game/interaction/level_portal.h"
#include "tests/support/files.h"
#include "tests/support/shipped_game.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace gorvo {
namespace {

constexpr int kArea = 2, kBonus = 5;

struct BonusRoute : ::testing::Test, testsupport::ShippedGame {
    std::filesystem::path traceFile = testsupport::testPath("bonus-route", ".jsonl");

    BonusRoute() : ShippedGame(Adverts::None, 3) {}
    void SetUp() override {
        ASSERT_TRUE(rt.trace().open(traceFile));
        for (int i = 0; i < 10; ++i) store->setInt(keys::collectIndex(i), 1);
        store->setInt("WakeUpScene", 1); // woken up in the shed before: the area opens in play
    }
    void TearDown() override {
        rt.trace().close();
        std::filesystem::remove(traceFile);
    }
    GameObject& player() { return *scene().findPath("FPSController"); }
    // Walks the capsule to each point in turn at a walking pace.
    void walk(std::initializer_list<Vec3> points) {
        Driving::walk(*player().get<CharacterCapsule>(), points, 600);
    }
    void click(const char* path) {
        GameObject* o = scene().findPath(path);
        ASSERT_NE(o, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        o->get<Button>()->click();
    }
    void throughTheArch() {
        store->setInt(keys::kPortalIndex, 3);
        ASSERT_TRUE(open(kArea));
        frames(3);
        walk({{-28.6f, 0, 2}}); // the view in the arch's opening
        GameObject* archObject = scene().find("BonusPortal");
        ASSERT_NE(archObject, nullptr);
        LevelPortal& arch = *archObject->get<LevelPortal>();
        ASSERT_TRUE(arch.Active) << "not in the arch's reach";
        arch.ActionButton->get<Button>()->click();
        frames(90);
        ASSERT_EQ(rt.scenes().currentIndex(), kBonus);
    }
    // Fires at the nearest Gorvo every half second until `kills` have been made (or 40 s pass).
    void shootUntil(int kills) {
        GameObject* muzzle = scene().findPath("FPSController/FirstPersonCharacter/Cannon/Muzzle");
        Record& record = *scene().findPath("GameManager")->get<Record>();
        for (int f = 0; f < 40 * 60 && record.gorvoCounter < kills; ++f) {
            if (f % 30 == 0) {
                GameObject* best = nullptr;
                for (GameObject* o : scene().roots())
                    if (o->alive() && o->compareTag("Enemy") &&
                        (!best || glm::length(o->transform().position() - player().transform().position()) <
                                      glm::length(best->transform().position() - player().transform().position())))
                        best = o;
                if (best) {
                    Vec3 from = muzzle->transform().position();
                    muzzle->transform().setRotation(lookRotation(best->transform().position() + Vec3(0, 1, 0) - from));
                    rt.input().queueKey(Key::LeftAlt, true);
                }
            } else if (f % 30 == 1) {
                rt.input().queueKey(Key::LeftAlt, false);
            }
            frames(1);
        }
    }
    std::vector<nlohmann::json> events(const std::string& name) const {
        return testsupport::traceEvents(traceFile, name);
    }
};

TEST_F(BonusRoute, ThroughTheArchAMatchIsPlayedLostAndRecordedAndTheNextPlaysTheOtherTrack) {
    throughTheArch();
    walk({{0, 0, -12.5f}}); // across the start line
    ASSERT_EQ(events("match_started").size(), 1u);
    EXPECT_EQ(events("match_started")[0]["music"], 0);
    EXPECT_EQ(store->getInt(keys::kMusicIndex, -1), 1);

    shootUntil(3);
    auto kills = events("enemy_killed");
    ASSERT_GE(kills.size(), 3u);
    for (std::size_t i = 0; i < kills.size(); ++i) {
        EXPECT_EQ(kills[i]["score"], static_cast<int>(i) + 1);
        EXPECT_EQ(kills[i]["object"], "BonusGorvo");
    }

    // Then the player stands and waits for the next Gorvo.
    for (int i = 0; i < 60 * 60 && events("match_lost").empty(); ++i) frames(1);
    auto lost = events("match_lost");
    ASSERT_EQ(lost.size(), 1u);
    int score = lost[0]["score"];
    EXPECT_GE(score, 3);
    EXPECT_EQ(lost[0]["record"], score);
    EXPECT_EQ(store->getInt(keys::kRecordCounter, -1), score); // stored at the catch
    GameObject& losePan = *scene().findPath("GameManager/Canvas/LosePan");
    frames(170);
    EXPECT_FALSE(losePan.activeSelf());
    frames(20);
    EXPECT_TRUE(losePan.activeSelf()); // 3 s after the catch
    EXPECT_EQ(scene().findPath("GameManager/Canvas/LosePan/Gorvos")->get<Label>()->text,
              std::to_string(score) + " Gorvo");

    click("GameManager/Canvas/LosePan/BackToGrounds");
    frames(90);
    ASSERT_EQ(rt.scenes().currentIndex(), kArea);
    Vec3 at = player().transform().position();
    Vec3 spawn3 = scene().findObjectOfType<GameManager>()->SpawnPoint[3]->transform().position();
    EXPECT_NEAR(at.x, spawn3.x, 0.05);
    EXPECT_NEAR(at.z, spawn3.z, 0.05);

    // The next match plays the second track.
    throughTheArch();
    walk({{0, 0, -12.5f}});
    ASSERT_EQ(events("match_started").size(), 2u);
    EXPECT_EQ(events("match_started")[1]["music"], 1);
    EXPECT_TRUE(scene().findPath("Music1")->activeSelf());
    EXPECT_FALSE(scene().findPath("Music")->activeSelf());
    EXPECT_EQ(store->getInt(keys::kMusicIndex, -1), 0);
}

} // namespace
} // namespace gorvo
