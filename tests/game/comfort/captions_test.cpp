// Captions: sounds named by Caption entries show their text with an arrow towards them, in the
// stored language, only while the device's setting is on, and go after their time.
#include "engine/audio/audio_source.h"
#include "engine/core/runtime.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"
#include "game/comfort/captions.h"

#include <gtest/gtest.h>

namespace gorvo {
namespace {

// The player looks along +z from the origin; Gorvo's feet are 3 m to the right, a door 20 m
// ahead, the chase music everywhere.
const char* kScene = R"({"objects": [
  {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]},
  {"name": "Gorvo", "position": [3, 0, 0], "children": [{"name": "Feet", "components": [
      {"type": "AudioSource", "clip": "sounds/footstep_wood_1.wav", "playOnAwake": false, "spatialBlend": 1}]}]},
  {"name": "Step", "position": [-3, 0, 0], "components": [
      {"type": "AudioSource", "clip": "sounds/footstep_wood_2.wav", "playOnAwake": false, "spatialBlend": 1}]},
  {"name": "Door", "position": [0, 0, 20], "components": [
      {"type": "AudioSource", "clip": "sounds/door_open.wav", "playOnAwake": false, "spatialBlend": 1}]},
  {"name": "Music", "components": [
      {"type": "AudioSource", "clip": "sounds/music_chase_loop.wav", "playOnAwake": false}]},
  {"name": "UI", "components": [{"type": "Canvas"}], "children": [
    {"name": "Captions", "components": [
        {"type": "UIRect", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "size": [900, 120]},
        {"type": "Label", "text": ""}, {"type": "Captions", "Text": "UI/Captions", "lines": 2}],
     "children": [
       {"name": "Steps", "components": [{"type": "Caption", "clip": "sounds/footstep_*", "source": "Gorvo",
           "range": 10, "EnglishText": "Footsteps nearby", "SpanishText": "Pasos cerca",
           "RussianText": "Шаги рядом"}]},
       {"name": "Door", "components": [{"type": "Caption", "clip": "sounds/door_open.wav", "duration": 2,
           "EnglishText": "A door opens"}]},
       {"name": "Chase", "components": [{"type": "Caption", "clip": "sounds/music_chase_loop.wav",
           "EnglishText": "Chase music"}]}]}]}]})";

// Each test gets a fresh runtime with the scene above loaded. The runtime holds plain pointers to
// `store` and `settings`, so both are declared before `rt`: members are destroyed in reverse
// order, and the runtime goes first.
struct CaptionsTest : ::testing::Test {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    DeviceSettingsFile settings;
    Runtime rt;
    void SetUp() override {
        settings.values.captions = true;
        rt.setPrefs(store.get());
        rt.provide<DeviceSettingsFile>(&settings);
        // Load errors are turned into strings here, so a mistake in kScene fails the assertion in
        // SetUp with the loader's own message.
        rt.scenes().add({"Captions", [](Scene& s, std::vector<std::string>& errs) {
                             std::vector<LoadError> le;
                             bool ok = loadSceneText(s, kScene, "captions.json", le);
                             for (auto& e : le) errs.push_back(e.format());
                             return ok;
                         }});
        std::vector<std::string> errors;
        ASSERT_TRUE(rt.loadNow(0, &errors)) << (errors.empty() ? "" : errors[0]);
        rt.frame(1.0 / 60);
    }
    // Every source in the scene has playOnAwake off, so a caption can only come from this call.
    // The frame after it lets the Captions component update the label before a test reads it.
    void play(const char* path) {
        rt.scene()->findPath(path)->get<AudioSource>()->play();
        rt.frame(1.0 / 60);
    }
    std::string label() { return rt.scene()->findPath("UI/Captions")->get<Label>()->text; }
    // Time passes in frames of 0.1 s, counted in a double: wait(2.5) runs 25 frames, but wait(1)
    // runs 11, because ten additions of 0.1 stay just under 1.
    void wait(double seconds) {
        for (double t = 0; t < seconds; t += 0.1) rt.frame(0.1);
    }
};

TEST_F(CaptionsTest, ASoundNamedByACaptionShowsItsTextTowardsTheSound) {
    play("Gorvo/Feet");
    EXPECT_EQ(label(), "→ Footsteps nearby") << "Gorvo is to the right";
    // The door is 20 m off and still captioned, since its entry names no range, unlike the
    // footsteps' 10.
    play("Door");
    EXPECT_EQ(label(), "→ Footsteps nearby\n↑ A door opens");
    play("Music");
    EXPECT_EQ(label(), "↑ A door opens\nChase music") << "two lines at most; music has no direction";
    play("Door");
    EXPECT_EQ(label(), "Chase music\n↑ A door opens") << "heard again: one line, the newest";
    // The door's entry lasts 2 s from its second play. The music's names no duration, so it must
    // outlive these 2.5 s and be gone after the further wait, about 3.6 s in.
    wait(2.5);
    EXPECT_EQ(label(), "Chase music") << "the door's two seconds are over";
    wait(1);
    EXPECT_EQ(label(), "");
}

TEST_F(CaptionsTest, OnlyTheNamedSourceWithinRangeAndOnlyWhileTheSettingIsOn) {
    // This clip also matches "sounds/footstep_*" and plays 3 m away, within the range of 10; only
    // the source's name rules it out.
    play("Step");
    EXPECT_EQ(label(), "") << "footsteps that are not Gorvo's";
    // Moving Gorvo carries his child Feet, the object that holds the AudioSource.
    rt.scene()->findPath("Gorvo")->transform().setPosition({0, 0, -15});
    play("Gorvo/Feet");
    EXPECT_EQ(label(), "") << "Gorvo 15 m away is not near";
    rt.scene()->findPath("Gorvo")->transform().setPosition({0, 0, -4});
    play("Gorvo/Feet");
    EXPECT_EQ(label(), "↓ Footsteps nearby") << "behind the player";

    // Only one frame has passed since the steps were heard, so an empty label means the switch
    // cleared it, not that its time ran out.
    settings.set("captions", 0);
    rt.frame(1.0 / 60);
    EXPECT_EQ(label(), "") << "switched off: gone at once";
    play("Door");
    EXPECT_EQ(label(), "");
}

TEST_F(CaptionsTest, TheTextIsInTheStoredLanguage) {
    // Both languages run in the same scene, with the first caption still fresh when the second
    // sound plays. The label must hold the new text alone, so the entry replaces its own line and
    // reads the language again.
    for (auto [language, text] : {std::pair{2, "← Pasos cerca"}, std::pair{3, "← Шаги рядом"}}) {
        store->setInt("Language", language);
        rt.scene()->findPath("Gorvo")->transform().setPosition({-3, 0, 0});
        play("Gorvo/Feet");
        EXPECT_EQ(label(), text);
    }
}

} // namespace
} // namespace gorvo
