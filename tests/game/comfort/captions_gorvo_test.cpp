// Captions with the shipped Gorvo and the shipped caption entries: his steps are captioned when he
// walks near the player, not from across the grounds.
#include "../enemy/enemy_fixture.h"
#include "engine/platform/device_settings.h"

namespace gorvo::enemytest {
namespace {

struct GorvoCaptions : EnemyFixture {
    DeviceSettingsFile settings;
    GorvoCaptions() {
        settings.values.captions = true;
        rt.provide<DeviceSettingsFile>(&settings);
    }
    // The captions the player read, as the trace saw them come into view.
    std::vector<std::string> captions() {
        std::vector<std::string> out;
        for (auto& e : events("text_shown"))
            if (e["object"] == "GameManager/Canvas/Captions") out.push_back(e["text"].get<std::string>());
        return out;
    }
    static bool anyHas(const std::vector<std::string>& texts, const char* what) {
        for (auto& t : texts)
            if (t.find(what) != std::string::npos) return true;
        return false;
    }
};

TEST_F(GorvoCaptions, HisStepsAreCaptionedNearThePlayerOnly) {
    struct Case {
        const char* playerAt;
        bool captioned;
    };
    for (Case c : {Case{"[25, 0, 25]", false}, Case{"[2, 0, -3]", true}}) {
        SCOPED_TRACE(c.playerAt);
        playerAt = c.playerAt;
        // He sets off from the middle of his square towards a corner ahead (+z); the player
        // stands behind him looking the other way, so neither sees the other.
        load();
        player().transform().setRotation(eulerToQuat({0, 180, 0}));
        listen();
        seconds(6);
        std::vector<std::string> texts = captions();
        EXPECT_EQ(anyHas(texts, "Footsteps nearby"), c.captioned) << ::testing::PrintToString(texts);
        if (c.captioned) {
            EXPECT_TRUE(anyHas(texts, "↓ Footsteps nearby")) << "he is behind the player";
        }
        rt.trace().close();
    }
}

} // namespace
} // namespace gorvo::enemytest
