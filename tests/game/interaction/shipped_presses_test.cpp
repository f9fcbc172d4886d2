// The press as a player meets it in the shipped scenes: standing at any spawn point after a
// scene opens, one press of the Use button or the E key acts on one thing at most, and the Use
// button shows wherever a press would act (a touch player has nothing else to press).
#include "app/app.h"
#include "app/options.h"
#include "engine/core/behaviour.h"
#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/registry.h"
#include "game/flow/game_manager.h"
#include "tests/game/interaction/presses.h"
#include "tests/shipped_build_list.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace gorvo {
namespace {

struct Opening {
    const char* what;
    std::vector<std::pair<const char*, int>> store;
};

TEST(ShippedPresses, AtEverySpawnPointOnePressActsOnOneThingAndTheUseButtonShowsForIt) {
    // A first visit (the wake-up in the shed, Gorvo's first rounds) and a later one.
    const Opening openings[] = {{"first visit", {}},
                                {"woken up before", {{"WakeUpScene", 1}, {"GorvoArea", 1}}}};
    int checked = 0;
    for (int sceneIndex : {1, 2, 3, 4, 5, 6}) {
        for (int spawn = 0; spawn <= 4; ++spawn) {
            for (const Opening& o : openings) {
                SCOPED_TRACE(std::to_string(sceneIndex) + " spawn " + std::to_string(spawn) + ", " + o.what);
                auto store = PrefsStore::inMemory();
                AdsService ads{AdsSettings{false}};
                Runtime rt{1};
                rt.setPrefs(store.get());
                rt.provide<AdsService>(&ads);
                ASSERT_TRUE(installShippedBuildList(rt));
                store->setInt("PortalIndex", spawn);
                for (auto [key, value] : o.store) store->setInt(key, value);
                ASSERT_TRUE(rt.loadNow(sceneIndex));
                auto* gm = rt.scene()->findObjectOfType<GameManager>();
                ASSERT_NE(gm, nullptr);
                if (spawn >= static_cast<int>(gm->SpawnPoint.size())) continue;
                for (int f = 0; f < 20; ++f) rt.frame(1.0 / 60);
                // A scene that opens with a cutscene (the wake-up in the shed) hands the player
                // back at its end: the press counts from there.
                for (int f = 0; f < 60 * 30 && !presstest::controlsUp(*rt.scene()); ++f) rt.frame(1.0 / 60);
                EXPECT_EQ(presstest::pressProblem(*rt.scene()), "");
                rt.input().queueKey(Key::E, true);
                rt.frame(1.0 / 60);
                rt.input().queueKey(Key::E, false);
                for (int f = 0; f < 3; ++f) rt.frame(1.0 / 60);
                EXPECT_EQ(presstest::pressProblem(*rt.scene()), "") << "after the press";
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 20);
}

// Rides along in every scene of a run and notes each place where a press would act on more than
// one thing, or where E would act with no Use button to show for it.
class PressWatch : public Behaviour {
public:
    static std::vector<std::string>& problems() {
        static std::vector<std::string> p;
        return p;
    }

protected:
    void onFrame() override {
        std::string problem = presstest::pressProblem(scene());
        if (problem.empty() || problem == last_) {
            last_ = problem;
            return;
        }
        last_ = problem;
        std::ostringstream where;
        where << scene().name();
        if (GameObject* p = scene().find(names::kFPSController)) {
            Vec3 at = p->transform().position();
            where << " at (" << at.x << ", " << at.y << ", " << at.z << ")";
        }
        problems().push_back(where.str() + ": " + problem);
    }

private:
    std::string last_;
};

GORVO_REGISTER(PressWatch) {}

// The story's way, as the bot plays it to the ending: every press it gives and every place it
// passes stands the same test as the spawn points.
TEST(ShippedPresses, AlongTheStorysWayOnePressActsOnOneThingAndTheUseButtonShowsForIt) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("gorvo-presses-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({"--headless", "--bot",
                              (fs::path(GORVO_SOURCE_DIR) / "tests/routes/story.route").string(),
                              "--data-dir", (dir / "data").string()},
                             o, error))
        << error;
    PressWatch::problems().clear();
    std::ostringstream out, err;
    int status = runGame(o, out, err, [](Runtime& rt) {
        std::vector<BuildListEntry> list;
        std::vector<LoadError> errors;
        ASSERT_TRUE(loadBuildList(dataPaths().scenes / "build.json", list, errors));
        rt.scenes().clear();
        for (const BuildListEntry& e : list)
            rt.scenes().add(
                {e.name, [build = sceneFromFile(e.file)](Scene& s, std::vector<std::string>& errs) {
                     if (!build(s, errs)) return false;
                     s.create("PressWatch").add<PressWatch>();
                     return true;
                 }});
    });
    fs::remove_all(dir);
    std::string all;
    for (auto& p : PressWatch::problems()) all += p + "\n";
    EXPECT_TRUE(PressWatch::problems().empty()) << all;
    EXPECT_EQ(status, 0) << err.str();
}

} // namespace
} // namespace gorvo
