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
#include "tests/support/shipped_game.h"

#include <algorithm>
#include <cmath>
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
                testsupport::ShippedGame game(testsupport::ShippedGame::Adverts::Unsupported);
                game.store->setInt("PortalIndex", spawn);
                for (auto [key, value] : o.store) game.store->setInt(key, value);
                ASSERT_TRUE(game.open(sceneIndex));
                auto* gm = game.scene().findObjectOfType<GameManager>();
                ASSERT_NE(gm, nullptr);
                if (spawn >= static_cast<int>(gm->SpawnPoint.size())) continue;
                game.frames(20);
                // A scene that opens with a cutscene (the wake-up in the shed) hands the player
                // back at its end: the press counts from there.
                for (int f = 0; f < 60 * 30 && !presstest::controlsUp(game.scene()); ++f) game.frames(1);
                EXPECT_EQ(presstest::pressProblem(game.scene()), "");
                // E down for a frame, then up for three.
                game.rt.input().queueKey(Key::E, true);
                game.frames(1);
                game.rt.input().queueKey(Key::E, false);
                game.frames(3);
                EXPECT_EQ(presstest::pressProblem(game.scene()), "") << "after the press";
                ++checked;
            }
        }
    }
    EXPECT_GE(checked, 20);
}

// Anywhere a player may stand, not only on the story's way: the volumes of things that act on a
// press lie farther apart than the player's probe reaches across (its diagonal on the ground),
// or a storey apart. Each volume is taken as its box's footprint on the ground and its height.
struct Footprint {
    std::vector<Vec2> corners; // x, z
    float y0 = 0, y1 = 0;
    std::string path;
};

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float t = glm::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-9f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

bool inside(Vec2 p, const std::vector<Vec2>& poly) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
            p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

// The distance between two footprints on the ground, 0 where they overlap.
float gap(const Footprint& a, const Footprint& b) {
    if (inside(a.corners[0], b.corners) || inside(b.corners[0], a.corners)) return 0;
    float d = 1e9f;
    for (int k = 0; k < 2; ++k) {
        const Footprint& p = k ? b : a;
        const Footprint& q = k ? a : b;
        for (Vec2 c : p.corners)
            for (std::size_t i = 0; i < q.corners.size(); ++i)
                d = std::min(d, distanceToSegment(c, q.corners[i], q.corners[(i + 1) % q.corners.size()]));
    }
    return d;
}

std::vector<Footprint> footprints(Scene& s) {
    std::vector<Footprint> out;
    s.forEach([&](GameObject& o) {
        if (!o.activeInHierarchy()) return true;
        bool acts = false;
        for (auto& c : o.components())
            if (auto* i = dynamic_cast<Interactive*>(c.get()); i && i->isActiveAndEnabled()) {
                bool was = i->Active;
                i->Active = true;
                acts = acts || presstest::wouldAct(*i);
                i->Active = was;
            }
        if (!acts) return true;
        for (auto* box : o.getAll<BoxCollider>()) {
            if (!box->isTrigger || !box->enabled()) continue;
            Footprint f{{}, 1e9f, -1e9f, o.path()};
            Mat4 m = o.transform().localToWorld();
            for (int c = 0; c < 8; ++c) {
                Vec3 local =
                    box->center + box->size * 0.5f * Vec3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
                Vec3 w = Vec3(m * glm::vec4(local, 1));
                f.y0 = std::min(f.y0, w.y);
                f.y1 = std::max(f.y1, w.y);
                if (c & 2) continue; // the four lower corners make the footprint
                f.corners.push_back({w.x, w.z});
            }
            std::swap(f.corners[2], f.corners[3]); // round the rectangle in order
            out.push_back(f);
        }
        return true;
    });
    return out;
}

TEST(ShippedPresses, NoTwoThingsThatActLieWithinOneReachOfTheProbe) {
    // The probe is 0.4 m by 0.5 m on the ground (scenes/templates/Player.json).
    const float reach = std::hypot(0.4f, 0.5f), floorGap = 0.2f;
    const Opening openings[] = {
        {"first visit", {}},
        {"later", {{"WakeUpScene", 1}, {"GorvoArea", 1}, {"GarageKey", 1}, {"CrowBar", 1}}}};
    for (const char* scene : {"Shed and Area", "House1Floor", "House2Floor"}) {
        for (const Opening& o : openings) {
            SCOPED_TRACE(std::string(scene) + ", " + o.what);
            testsupport::ShippedGame game(testsupport::ShippedGame::Adverts::Unsupported);
            for (auto [key, value] : o.store) game.store->setInt(key, value);
            ASSERT_TRUE(game.open(scene));
            game.frames(3);
            auto all = footprints(game.scene());
            EXPECT_GE(all.size(), 5u);
            for (std::size_t i = 0; i < all.size(); ++i)
                for (std::size_t j = i + 1; j < all.size(); ++j) {
                    const Footprint &a = all[i], &b = all[j];
                    if (a.path == b.path) continue;
                    // A floor between them: the probe rides at a height above the player's feet.
                    bool storeyApart = a.y0 > b.y1 + floorGap || b.y0 > a.y1 + floorGap;
                    float d = gap(a, b);
                    EXPECT_TRUE(storeyApart || d >= reach)
                        << a.path << " and " << b.path << " lie " << d << " m apart";
                }
        }
    }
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
        ASSERT_TRUE(installShippedBuildList(rt, [](Scene& s) { s.create("PressWatch").add<PressWatch>(); }));
    });
    fs::remove_all(dir);
    std::string all;
    for (auto& p : PressWatch::problems()) all += p + "\n";
    EXPECT_TRUE(PressWatch::problems().empty()) << all;
    EXPECT_EQ(status, 0) << err.str();
}

} // namespace
} // namespace gorvo
