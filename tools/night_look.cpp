// How readable the night is: a screenshot from every spawn point of every playable scene of the
// build list, one second after the scene opens, as a player would first see it, with the share
// of pixels that are not near-black, the share that is black (below 10 of 255) and whether the
// brightest tenth is washed out.
//
//   night_look [--out DIR] [--seconds S] [--brightness B] [--shadows off|low|high]
//              [--at X,Y,Z,HEADING] [--set KEY=VALUE]... [SCENE...]
//
// --set stores an int before each scene opens (WakeUpScene=1: the grounds open in play, after
// the wake-up).
//
// --at measures that one spot of each SCENE instead of its spawn points (a room no spawn point
// looks into: the upper floor's first bedroom is --at -3,3.2,9,270 House2Floor).
//
// SCENE is an index or a name of the build list (default: every scene with a GameManager whose
// SpawnPoint list is not empty, the menu aside). Each spot is started as the game starts it after
// a portal: the stored "PortalIndex" chooses the spawn point. The figures are of the 3D picture
// alone; the PNGs in DIR (default: night-look/) show it with the HUD over it. Without a display
// it runs itself again under xvfb-run.
#include "engine/core/runtime.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "engine/render/image_file.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/core/keys.h"
#include "game/flow/game_manager.h"
#include "game/player/for_cam_rotate.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <unistd.h>
#include <vector>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

struct Figures {
    double lit = 0;      // share of pixels brighter than near-black
    double black = 0;    // share of pixels below 10 of 255
    double topTenth = 0; // mean luminance of the brightest tenth, 0..255
    double clipped = 0;  // share of the brightest tenth at 250 or more
    bool washedOut = false;
};

// Near-black: luminance below 12 of 255 (about 5%), what a phone in a lit room shows as black.
Figures measure(const RgbaImage& img) {
    std::vector<float> lum;
    lum.reserve(static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height));
    for (std::size_t i = 0; i + 3 < img.pixels.size(); i += 4)
        lum.push_back(0.2126f * img.pixels[i] + 0.7152f * img.pixels[i + 1] + 0.0722f * img.pixels[i + 2]);
    Figures f;
    if (lum.empty()) return f;
    std::size_t lit =
        static_cast<std::size_t>(std::count_if(lum.begin(), lum.end(), [](float l) { return l >= 12; }));
    f.lit = static_cast<double>(lit) / static_cast<double>(lum.size());
    f.black = static_cast<double>(std::count_if(lum.begin(), lum.end(), [](float l) { return l < 10; })) /
              static_cast<double>(lum.size());
    std::size_t tenth = std::max<std::size_t>(lum.size() / 10, 1);
    std::nth_element(lum.begin(), lum.end() - static_cast<std::ptrdiff_t>(tenth), lum.end());
    double sum = 0;
    std::size_t clipped = 0;
    for (auto it = lum.end() - static_cast<std::ptrdiff_t>(tenth); it != lum.end(); ++it) {
        sum += *it;
        if (*it >= 250) ++clipped;
    }
    f.topTenth = sum / static_cast<double>(tenth);
    f.clipped = static_cast<double>(clipped) / static_cast<double>(tenth);
    // Washed out: most of the brightest tenth is flat white, so its shapes are gone.
    f.washedOut = f.clipped > 0.5;
    return f;
}

struct Run {
    std::unique_ptr<PrefsStore> store = PrefsStore::inMemory();
    AdsService ads{AdsSettings{}};
    Screen screen{1280, 720};
    Runtime rt;
    Run() {
        rt.setPrefs(store.get());
        rt.provide<AdsService>(&ads);
        rt.provide<Screen>(&screen);
    }
};

GameManager* gameManagerOf(Scene& s) {
    GameManager* gm = nullptr;
    s.forEach([&](GameObject& o) {
        if (auto* c = dynamic_cast<GameManager*>(findComponent(o, "GameManager"))) gm = c;
        return gm == nullptr;
    });
    return gm;
}

int usage(const char* why) {
    std::cerr << "night_look: " << why
              << "\nusage: night_look [--out DIR] [--seconds S] [--brightness B] [--shadows off|low|high] "
                 "[--at X,Y,Z,HEADING] [--set KEY=VALUE]... [SCENE...]\n";
    return 2;
}

int run(int argc, char** argv) {
    fs::path out = "night-look";
    double seconds = 1;
    LookSettings look;
    std::vector<std::string> wanted;
    bool atSpot = false;
    std::vector<std::pair<std::string, int>> stored;
    float spot[4] = {0, 0, 0, 0};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--out") {
            const char* v = value();
            if (!v) return usage("--out needs a folder");
            out = v;
        } else if (a == "--seconds" || a == "--brightness") {
            const char* v = value();
            char* end = nullptr;
            double d = v ? std::strtod(v, &end) : 0;
            if (!v || *end || d < 0 || d > 60) return usage("--seconds and --brightness need a number");
            if (a == "--seconds")
                seconds = d;
            else
                look.brightness = static_cast<float>(d);
        } else if (a == "--shadows") {
            const char* v = value();
            std::string q = v ? v : "";
            if (q == "off")
                look.shadows = ShadowQuality::Off;
            else if (q == "low")
                look.shadows = ShadowQuality::Low;
            else if (q == "high")
                look.shadows = ShadowQuality::High;
            else
                return usage("--shadows is off, low or high");
        } else if (a == "--set") {
            const char* v = value();
            const char* eq = v ? std::strchr(v, '=') : nullptr;
            if (!eq || eq == v) return usage("--set needs KEY=VALUE");
            stored.emplace_back(std::string(v, eq), std::atoi(eq + 1));
        } else if (a == "--at") {
            const char* v = value();
            if (!v || std::sscanf(v, "%f,%f,%f,%f", &spot[0], &spot[1], &spot[2], &spot[3]) != 4)
                return usage("--at needs X,Y,Z,HEADING");
            atSpot = true;
        } else if (a.rfind("--", 0) == 0) {
            return usage(("unknown flag " + a).c_str());
        } else {
            wanted.push_back(a);
        }
    }

    WindowSettings ws;
    ws.hidden = true;
    ws.fpsCap = 0;
    std::string error;
    auto window = GameWindow::open(ws, error);
    std::unique_ptr<Renderer> renderer;
    if (window) renderer = Renderer::create(error);
    if (!renderer) {
        std::cerr << "night_look: " << error << '\n';
        return 3;
    }
    renderer->setKeepLastFrame(true);
    renderer->setLook(look);

    std::vector<BuildListEntry> list;
    std::vector<LoadError> errors;
    if (!loadBuildList(dataPaths().scenes / "build.json", list, errors)) {
        for (auto& e : errors) std::cerr << "night_look: " << e.format() << '\n';
        return 2;
    }
    std::vector<int> scenes;
    for (const std::string& w : wanted) {
        int index = -1;
        auto r = std::from_chars(w.data(), w.data() + w.size(), index);
        if (r.ec != std::errc() || r.ptr != w.data() + w.size()) {
            index = -1;
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].name == w) index = static_cast<int>(i);
        }
        if (index < 0 || index >= static_cast<int>(list.size())) return usage(("no scene " + w).c_str());
        scenes.push_back(index);
    }
    bool every = scenes.empty();
    if (every)
        for (int i = 1; i < static_cast<int>(list.size()); ++i) scenes.push_back(i);

    fs::create_directories(out);
    std::printf("%-16s %5s %-22s %8s %8s %9s %8s  %s\n", "scene", "spawn", "where", "lit %", "black %",
                "top 10%", "clipped", "washed out");
    std::vector<UIDrawItem> items;
    int failures = 0;
    for (int index : scenes) {
        int spawns = 1;
        std::vector<std::string> where;
        {
            Run probe;
            installBuildList(probe.rt, list);
            if (!probe.rt.loadNow(index)) {
                std::cerr << "night_look: " << list[static_cast<std::size_t>(index)].name
                          << " does not load\n";
                ++failures;
                continue;
            }
            GameManager* gm = gameManagerOf(*probe.rt.scene());
            if (every && (!gm || gm->SpawnPoint.empty())) continue;
            // The game honours spawn points 0 to 4 only.
            if (gm) spawns = std::clamp(static_cast<int>(gm->SpawnPoint.size()), 1, 5);
            if (atSpot) spawns = 1;
            for (int i = 0; i < spawns; ++i)
                where.push_back(gm && i < static_cast<int>(gm->SpawnPoint.size()) &&
                                        gm->SpawnPoint[static_cast<std::size_t>(i)]
                                    ? gm->SpawnPoint[static_cast<std::size_t>(i)]->name()
                                    : "as loaded");
        }
        for (int spawn = 0; spawn < spawns; ++spawn) {
            // A list that names one spot twice is measured once.
            if (std::find(where.begin(), where.begin() + spawn, where[static_cast<std::size_t>(spawn)]) !=
                where.begin() + spawn)
                continue;
            Run r;
            installBuildList(r.rt, list);
            r.store->setInt(keys::kPortalIndex, spawn);
            for (auto& [key, v] : stored) r.store->setInt(key, v);
            if (!r.rt.loadNow(index)) continue;
            if (atSpot) {
                // Put there as a spawn point puts the player, the look turned with the body.
                GameObject* player = r.rt.scene()->findWithTag("Player");
                if (!player) continue;
                player->setActive(false);
                player->transform().setPosition({spot[0], spot[1], spot[2]});
                player->transform().setRotation(eulerToQuat({0, spot[3], 0}));
                if (auto* turn = player->get<ForCamRotate>()) turn->_RotatingY = -spot[3];
                player->setActive(true);
                char buf[64];
                std::snprintf(buf, sizeof buf, "%g,%g,%g,%g", spot[0], spot[1], spot[2], spot[3]);
                where[0] = buf;
            }
            for (double t = 0; t < seconds; t += 1.0 / 60) r.rt.frame(1.0 / 60);
            renderer->beginFrame(1280, 720);
            renderer->drawScene(*r.rt.scene());
            renderer->endFrame();
            RgbaImage img;
            if (!renderer->readPixels(img, error)) {
                std::cerr << "night_look: " << error << '\n';
                return 3;
            }
            Figures f = measure(img);
            const std::string& name = list[static_cast<std::size_t>(index)].name;
            std::printf("%-16s %5d %-22s %7.1f%% %7.1f%% %9.0f %7.0f%%  %s\n", name.c_str(), spawn,
                        where[static_cast<std::size_t>(spawn)].c_str(), f.lit * 100, f.black * 100,
                        f.topTenth, f.clipped * 100, f.washedOut ? "yes" : "no");
            renderer->beginFrame(1280, 720);
            renderer->drawScene(*r.rt.scene());
            buildDrawList(*r.rt.scene(), items);
            renderer->drawUI(items);
            renderer->endFrame();
            std::string file = name;
            std::replace(file.begin(), file.end(), ' ', '_');
            fs::path png =
                out / (file + (atSpot ? std::string("-spot") : "-spawn" + std::to_string(spawn)) + ".png");
            if (!renderer->readPixels(img, error) || !writePngFile(png, img, error))
                std::cerr << "night_look: " << png.string() << ": " << error << '\n';
        }
    }
    return failures ? 1 : 0;
}

// Runs this program again under xvfb-run when there is no display.
void findDisplay(char** argv) {
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER")) return;
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    if (!std::getenv("GORVO_LOOK_XVFB") && std::system("command -v xvfb-run >/dev/null 2>&1") == 0) {
        setenv("GORVO_LOOK_XVFB", "1", 1);
        std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                   const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x720x24")};
        for (char** a = argv; *a; ++a) args.push_back(*a);
        args.push_back(nullptr);
        execvp("xvfb-run", args.data());
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

} // namespace
} // namespace gorvo

int main(int argc, char** argv) {
    gorvo::findDisplay(argv);
    return gorvo::run(argc, argv);
}
