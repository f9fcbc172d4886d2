// The start of a match, the music's turns, the score on screen and the record in the store.
#include "bonus_fixture.h"
#include "engine/audio/audio_source.h"

namespace gorvo::bonustest {
namespace {

using BonusMatch = BonusFixture;

TEST_F(BonusMatch, TheLevelWaitsFrozenUntilThePlayerWalksIntoTheStart) {
    extra = R"(, {"name": "Cart", "position": [0, 0.5, 4],
                  "components": [{"type": "RigidBody", "isKinematic": true}, {"type": "BoxCollider", "size": [1, 1, 1]}]})";
    load();
    EXPECT_FALSE(obj("Spawner").activeSelf());
    EXPECT_FALSE(obj("Music").activeSelf());
    EXPECT_FALSE(obj("Music1").activeSelf());
    EXPECT_FALSE(obj("PlayCam").activeSelf());
    EXPECT_FALSE(obj("Prop").get<Animator>()->enabled());

    // Anything but the player in the volume starts nothing.
    obj("Cart").transform().setPosition({0, 1, 10});
    seconds(0.5);
    EXPECT_TRUE(obj("Starter").activeSelf());
    EXPECT_FALSE(obj("Spawner").activeSelf());
    EXPECT_TRUE(events("match_started").empty());

    walkTo(10);
    EXPECT_TRUE(obj("Spawner").activeSelf());
    EXPECT_TRUE(obj("Music").activeSelf());
    EXPECT_TRUE(obj("Music").get<AudioSource>()->isPlaying());
    EXPECT_FALSE(obj("Music1").activeSelf());
    EXPECT_TRUE(obj("Prop").get<Animator>()->enabled());
    EXPECT_FALSE(obj("Starter").activeSelf()); // once a scene load
    EXPECT_EQ(store->getInt("musicIndex", -1), 1);
    EXPECT_EQ(events("match_started").size(), 1u);
    seconds(3.2);
    EXPECT_EQ(count("Gorvo"), 3);
}

TEST_F(BonusMatch, TheTwoTracksTakeTurnsAcrossMatchesAndADamagedChoiceIsMended) {
    struct Row {
        const char* stored; // "musicIndex" before the match, or none
        const char* plays;
        int storedAfter;
        bool warned;
    };
    const Row rows[] = {
        {nullptr, "Music", 1, false}, // the first match ever: the scene's 0
        {"1", "Music1", 0, false},
        {"0", "Music", 1, false},
        {"7", "Music", 1, true}, // not a track: taken as the first, the turns go on
        {"-1", "Music", 1, true},
    };
    for (const Row& r : rows) {
        store->deleteAll();
        warnings.clear();
        if (r.stored) store->setInt("musicIndex", std::stoi(r.stored));
        load();
        walkTo(10);
        const char* other = std::string(r.plays) == "Music" ? "Music1" : "Music";
        EXPECT_TRUE(obj(r.plays).activeSelf()) << (r.stored ? r.stored : "none");
        EXPECT_FALSE(obj(other).activeSelf()) << (r.stored ? r.stored : "none");
        EXPECT_EQ(store->getInt("musicIndex", -9), r.storedAfter) << (r.stored ? r.stored : "none");
        EXPECT_EQ(!warnings.empty(), r.warned) << (r.stored ? r.stored : "none") << (warnings.empty() ? "" : warnings[0]);
    }
    // Two matches in a row, as a player plays them: the second plays the other track.
    store->deleteAll();
    load();
    walkTo(10);
    EXPECT_TRUE(obj("Music").activeSelf());
    load();
    walkTo(10);
    EXPECT_TRUE(obj("Music1").activeSelf());
}

TEST_F(BonusMatch, TheScoreAndRecordShowAndTheRecordIsStoredOnlyWhenBeaten) {
    struct Row {
        int stored; // -1: no record yet
        int score;
        int recordAfter;
        bool written;
    };
    const Row rows[] = {
        {5, 5, 5, false}, // equal: nothing changes
        {5, 6, 6, true},
        {5, 2, 5, false},
        {-1, 0, 0, false},
        {-1, 3, 3, true},
    };
    for (const Row& r : rows) {
        store->deleteAll();
        if (r.stored >= 0) store->setInt("recordCounter", r.stored);
        load();
        EXPECT_TRUE(obj("UI/Records").activeSelf());
        EXPECT_EQ(record().recordCounter, std::max(r.stored, 0));
        record().gorvoCounter = r.score;
        frames(1);
        EXPECT_EQ(text("UI/Records/Score"), std::to_string(r.score));
        EXPECT_EQ(text("UI/Records/Gorvos"), std::to_string(r.score) + " Gorvo");
        int writes = 0;
        store->setObserver([&](const PrefEvent& e) { writes += e.kind == PrefEvent::Set; });
        record().SaveRecord();
        record().SaveRecord(); // two Gorvos reaching the player at once
        EXPECT_EQ(record().recordCounter, r.recordAfter) << r.score;
        store->setObserver(nullptr);
        EXPECT_EQ(writes, r.written ? 1 : 0) << r.score;
        EXPECT_EQ(store->getInt("recordCounter", -1), r.stored >= 0 || r.written ? r.recordAfter : -1);
        frames(1);
        EXPECT_EQ(text("UI/Records/Best"), std::to_string(r.recordAfter));
        EXPECT_EQ(text("UI/Records/Record"), std::to_string(r.recordAfter));
    }
    auto lost = events("match_lost");
    ASSERT_EQ(lost.size(), 5u); // once a match, though each was caught twice
    EXPECT_EQ(lost[1]["score"], 6);
    EXPECT_EQ(lost[1]["record"], 6);
}

TEST_F(BonusMatch, OutsideTheBonusLevelTheCountersLeaveTheirLabelsAndThePanelAlone) {
    store->setInt("recordCounter", 4);
    load(1);
    record().gorvoCounter = 2;
    frames(2);
    EXPECT_FALSE(obj("UI/Records").activeSelf());
    EXPECT_EQ(text("UI/Records/Gorvos"), "-");
    EXPECT_EQ(text("UI/Records/Record"), "-");
    EXPECT_EQ(record().recordCounter, 4); // loaded all the same
}

} // namespace
} // namespace gorvo::bonustest
