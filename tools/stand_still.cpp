// How long a player who stands still where a floor begins stays uncaught: each story floor opened
// at its first spawn point ("PortalIndex" 0) in the headless game, with no input, for seeds 1 to
// N, and the times, from the scene's opening, when Gorvo first comes into the player's view
// (his head inside the camera's picture, nothing in between), when his alarm goes and when he
// catches the player.
//
//   stand_still [--seeds N] [--seconds S]      (defaults: 20 seeds, 120 s each)
//
// The grounds are opened as on a later visit (woken up, "GorvoArea" stored), the only visit on
// which Gorvo walks there. A row's "-" means not within the run's seconds.
#include "app/app.h"
#include "app/options.h"
#include "engine/core/behaviour.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Floor {
    const char* scene;
    std::vector<std::pair<const char*, int>> stored;
};

struct Times {
    double seen = -1, alarm = -1, caught = -1;
};

// Rides along in the scene and notes the first frame in which Gorvo's head is in the picture of
// the player's camera (60 degrees high, 16:9) with a clear line to it.
class FirstSight : public gorvo::Behaviour {
public:
    static double& seenAt() {
        static double t = -1;
        return t;
    }

protected:
    void onFrame() override {
        using namespace gorvo;
        if (seenAt() >= 0) return;
        GameObject* head = scene().findPath("FPSController/FirstPersonCharacter");
        GameObject* gorvo = scene().findWithTag("Enemy");
        if (!head || !gorvo) return;
        Vec3 eye = head->transform().position();
        Vec3 to = gorvo->transform().position() + Vec3(0, 1.8f, 0) - eye;
        float dist = glm::length(to);
        if (dist < 0.01f) return;
        Vec3 d = to / dist;
        Vec3 f = head->transform().forward(), r = head->transform().right(), u = head->transform().up();
        float z = glm::dot(d, f);
        if (z <= 0) return;
        const float tanV = std::tan(glm::radians(30.0f)), tanH = tanV * 16.0f / 9.0f;
        if (std::abs(glm::dot(d, r) / z) > tanH || std::abs(glm::dot(d, u) / z) > tanV) return;
        // From just in front of the face, clear of the player's own capsule.
        auto hit = raycast(scene(), eye + d * 0.4f, d, dist - 0.4f);
        for (GameObject* o = hit ? hit->owner : nullptr; o; o = o->transform().parent())
            if (o == gorvo) hit.reset();
        if (!hit) seenAt() = runtime().time().unscaledTime();
    }
};

GORVO_REGISTER(FirstSight) {}

Times standStill(const Floor& floor, int seed, double seconds, const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        auto store = gorvo::PrefsStore::open(gorvo::PrefsStore::defaultFile(dir / "data"));
        store->setInt("PortalIndex", 0);
        for (auto [key, value] : floor.stored) store->setInt(key, value);
        store->save();
    }
    gorvo::Options o;
    std::string error;
    fs::path trace = dir / "trace.jsonl";
    if (!gorvo::parseOptions({"--headless", "--scene", floor.scene, "--seed", std::to_string(seed),
                              "--seconds", std::to_string(seconds), "--data-dir", (dir / "data").string(),
                              "--trace", trace.string()},
                             o, error)) {
        std::fprintf(stderr, "stand_still: %s\n", error.c_str());
        std::exit(2);
    }
    std::ostringstream out, err;
    FirstSight::seenAt() = -1;
    auto withSight = [](gorvo::Runtime& rt) {
        std::vector<gorvo::BuildListEntry> list;
        std::vector<gorvo::LoadError> errors;
        gorvo::loadBuildList(gorvo::dataPaths().scenes / "build.json", list, errors);
        rt.scenes().clear();
        for (const auto& e : list)
            rt.scenes().add({e.name, [build = gorvo::sceneFromFile(e.file)](gorvo::Scene& s,
                                                                            std::vector<std::string>& er) {
                                 if (!build(s, er)) return false;
                                 s.create("FirstSight").add<FirstSight>();
                                 return true;
                             }});
    };
    if (gorvo::runGame(o, out, err, withSight) != 0) {
        std::fprintf(stderr, "stand_still: %s", err.str().c_str());
        std::exit(1);
    }
    Times t;
    t.seen = FirstSight::seenAt();
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        auto j = gorvo::Json::parse(line, nullptr, false);
        if (j.is_discarded()) continue;
        std::string e = j.value("event", "");
        if (e == "enemy_alarm" && t.alarm < 0) t.alarm = j.value("t", 0.0);
        if (e == "player_caught" && t.caught < 0) {
            t.caught = j.value("t", 0.0);
            break;
        }
    }
    return t;
}

std::string cell(double v) {
    if (v < 0) return "-";
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    int seeds = 20;
    double seconds = 120;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--seeds" && i + 1 < argc) {
            seeds = std::atoi(argv[++i]);
        } else if (a == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: stand_still [--seeds N] [--seconds S]\n");
            return 2;
        }
    }
    const Floor floors[] = {
        {"Shed and Area", {{"WakeUpScene", 1}, {"GorvoArea", 1}}}, {"House1Floor", {}}, {"House2Floor", {}}};
    fs::path dir = fs::temp_directory_path() / ("gorvo-stand-still-" + std::to_string(::getpid()));
    for (const Floor& f : floors) {
        std::printf("%s, spawn point 0: seconds from the opening\n", f.scene);
        std::printf("%6s %8s %8s %8s %14s %14s\n", "seed", "seen", "alarm", "caught", "seen->caught",
                    "alarm->caught");
        std::vector<double> caught, after, seenGap;
        int never = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            Times t = standStill(f, seed, seconds, dir);
            double gap = t.alarm >= 0 && t.caught >= 0 ? t.caught - t.alarm : -1;
            double warned = t.seen >= 0 && t.caught >= 0 ? t.caught - t.seen : -1;
            std::printf("%6d %8s %8s %8s %14s %14s\n", seed, cell(t.seen).c_str(), cell(t.alarm).c_str(),
                        cell(t.caught).c_str(), cell(warned).c_str(), cell(gap).c_str());
            if (warned >= 0) seenGap.push_back(warned);
            if (t.caught >= 0)
                caught.push_back(t.caught);
            else
                ++never;
            if (gap >= 0) after.push_back(gap);
        }
        auto mm = [](const std::vector<double>& v, bool lo) {
            return v.empty() ? -1
                   : lo      ? *std::min_element(v.begin(), v.end())
                             : *std::max_element(v.begin(), v.end());
        };
        std::printf("caught: min %s, median %s, max %s, not caught in %d of %d\n",
                    cell(mm(caught, true)).c_str(), cell(median(caught)).c_str(),
                    cell(mm(caught, false)).c_str(), never, seeds);
        std::printf("seen->caught: min %s, median %s, max %s; alarm->caught: min %s, median %s, max %s\n\n",
                    cell(mm(seenGap, true)).c_str(), cell(median(seenGap)).c_str(),
                    cell(mm(seenGap, false)).c_str(), cell(mm(after, true)).c_str(),
                    cell(median(after)).c_str(), cell(mm(after, false)).c_str());
    }
    fs::remove_all(dir);
    return 0;
}
