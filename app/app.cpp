/*
 * Runs one session of the game, from parsed options to an exit status. Flags that only format or
 * check scenes return early; otherwise script, route and recording files are opened, the platform,
 * runtime and services are built, the first scene is loaded and the frame loop starts. In each
 * frame, input from the platform, the script and the bot goes through one InputFeed before the
 * runtime advances. Services are locals handed to the runtime by pointer, and small guard structs
 * unhook callbacks whichever return is taken, so the order of declarations matters: destruction
 * runs in reverse.
 */
#include "app/app.h"

#include "app/bot.h"
#include "app/budget.h"
#include "app/input_feed.h"
#include "app/platform.h"
#include "app/record.h"
#include "app/script.h"
#include "app/window_platform.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/ads.h"
#include "engine/platform/config.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/device_language.h"
#include "engine/platform/links.h"
#include "engine/platform/prefs_store.h"
#include "engine/scene/loader.h"
#include "engine/scene/scene_format.h"
#include "engine/ui/ui.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

namespace gorvo {

namespace {

std::string formatFloat(float f) {
    char buf[32];
    // Gives the shortest text that reads back as the same float, whatever the locale; 32
    // characters hold any float, so the result needs no error check.
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

void dumpPrefs(const PrefsStore& prefs, std::ostream& out) {
    for (auto& [key, v] : prefs.entries())
        out << key << '\t' << (v.type == PrefValue::Int ? "int" : "float") << '\t'
            << (v.type == PrefValue::Int ? std::to_string(v.i) : formatFloat(v.f)) << '\n';
}

// An angle as scene files write it: degrees in 0..360, to a thousandth, with no -0 or 360.
std::string formatAngle(float degrees) {
    // Rounding comes before wrapping, so 359.9996 becomes 360 and then 0. fmod keeps the sign, so
    // -90 needs the added 360 to become 270, and -0.0004 rounds to -0, which the last test turns
    // into plain 0.
    double d = std::round(static_cast<double>(degrees) * 1000.0) / 1000.0;
    d = std::fmod(d, 360.0);
    if (d < 0) d += 360.0;
    if (d >= 360.0 || d == 0.0) d = 0.0;
    return formatFloat(static_cast<float>(d));
}

void dumpScene(Runtime& rt, std::ostream& out) {
    Scene* s = rt.scene();
    out << "scene\t" << rt.scenes().currentIndex() << '\t' << rt.scenes().currentName() << '\n';
    out << "timescale\t" << formatFloat(rt.time().timeScale()) << '\n';
    if (!s) return;
    s->forEach([&](GameObject& o) {
        Vec3 p = o.transform().position();
        Vec3 r = o.transform().eulerAngles();
        out << o.path() << '\t' << (o.activeInHierarchy() ? "active" : "inactive") << '\t' << o.tag() << '\t'
            << formatFloat(p.x) << ',' << formatFloat(p.y) << ',' << formatFloat(p.z) << '\t' << formatAngle(r.x)
            << ',' << formatAngle(r.y) << ',' << formatAngle(r.z) << '\n';
        return true;
    });
}

void traceStore(Runtime& rt, PrefsStore& prefs) {
    // The callback holds the runtime by reference, so it must be taken off the store before the
    // runtime is destroyed; Unhook in runGame does that.
    prefs.setObserver([&rt](const PrefEvent& e) {
        switch (e.kind) {
        case PrefEvent::Set: {
            nlohmann::ordered_json f = {{"key", e.key},
                                        {"type", e.value.type == PrefValue::Int ? "int" : "float"}};
            if (e.value.type == PrefValue::Int)
                f["value"] = e.value.i;
            else
                f["value"] = e.value.f;
            rt.trace().emit("pref_set", f);
            break;
        }
        case PrefEvent::Save:
            rt.trace().emit("pref_save");
            break;
        case PrefEvent::DeleteAll:
            rt.trace().emit("pref_delete_all");
            break;
        }
    });
}

// Turns a scene given by number or by name into a build list index. An empty string means scene 0;
// a negative result means the reason has already been written to err.
int sceneIndex(Runtime& rt, const std::string& scene, std::ostream& err) {
    if (scene.empty()) return 0;
    int index = -1;
    auto r = std::from_chars(scene.data(), scene.data() + scene.size(), index);
    // Only text that is a number to its last character counts as an index: "2" is never looked up
    // as a name, while "2b" is.
    if (r.ec == std::errc() && r.ptr == scene.data() + scene.size()) {
        if (index >= 0 && index < rt.scenes().count()) return index;
        err << "gorvo: --scene " << scene << ": the build list has scenes 0 to " << rt.scenes().count() - 1
            << "\n";
        return -1;
    }
    index = rt.scenes().indexOf(scene);
    if (index < 0) {
        err << "gorvo: --scene " << scene << ": no scene of that name in the build list (";
        for (int i = 0; i < rt.scenes().count(); ++i) err << (i ? ", " : "") << rt.scenes().entry(i)->name;
        err << ")\n";
    }
    return index;
}

} // namespace

int runGame(const Options& o, std::ostream& out, std::ostream& err,
            const std::function<void(Runtime&)>& setup) {
    std::optional<FrameBudget> budget;
    if (o.budget) budget.emplace();
    if (o.help) {
        out << usage();
        return 0;
    }
    // Must come before the format and scene checks and the build list, which all read dataPaths().
    if (o.scenesDir) {
        DataPaths p = dataPaths();
        p.scenes = *o.scenesDir;
        setDataPaths(p);
    }
    if (o.formatScenes || o.checkFormat) {
        FormatResult r = formatSceneFolder(dataPaths().scenes, o.formatScenes);
        for (auto& b : r.broken) err << "gorvo: " << b << '\n';
        for (auto& c : r.changed)
            (o.formatScenes ? out : err) << (o.formatScenes ? "formatted " : "not formatted: ") << c << '\n';
        if (o.checkFormat && !r.changed.empty())
            err << "gorvo: run ./gorvo --format-scenes to format " << r.changed.size()
                << (r.changed.size() == 1 ? " file\n" : " files\n");
        // A broken file fails either way. A changed file is a success when formatting, but gives 1
        // when only checking.
        return r.broken.empty() && (o.formatScenes || r.changed.empty()) ? 0 : 1;
    }
    if (o.checkScenes) {
        std::vector<LoadError> errors;
        int n = checkScenes(dataPaths(), errors);
        for (auto& e : errors) err << e.format() << '\n';
        if (n == 0)
            out << "gorvo: every scene and template is sound\n";
        else
            err << "gorvo: " << n << (n == 1 ? " problem" : " problems") << " in the scenes\n";
        return n == 0 ? 0 : 1;
    }

    std::unique_ptr<PrefsStore> prefs = PrefsStore::open(PrefsStore::defaultFile(o.dataDir.value_or("")));
    // True when an option limits or drives the run. Without one, the prefs and physics dumps print
    // and return instead of playing.
    bool runs = o.frames || o.seconds || o.script || o.bot;
    if (o.dumpPrefs && !runs) {
        dumpPrefs(*prefs, out);
        return 0;
    }

    // Script and route are read and parsed before the platform is made, so a mistake in either
    // returns 2 without opening a window.
    std::vector<ScriptAction> actions;
    std::string scriptName;
    if (o.script) {
        std::ifstream in(*o.script);
        if (!in) {
            err << "gorvo: --script " << o.script->string() << ": cannot read the file\n";
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        scriptName = o.script->string();
        std::string error;
        if (!parseScript(text.str(), scriptName, actions, error)) {
            err << "gorvo: " << error << '\n';
            return 2;
        }
    }

    std::optional<Route> route;
    std::string routeName;
    if (o.bot) {
        std::ifstream in(*o.bot);
        if (!in) {
            err << "gorvo: --bot " << o.bot->string() << ": cannot read the file\n";
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        routeName = o.bot->string();
        route.emplace();
        std::string error;
        if (!parseRoute(text.str(), routeName, *route, error)) {
            err << "gorvo: " << error << '\n';
            return 2;
        }
    }
    std::ofstream recording;
    if (o.recordScript) {
        // Opening empties an existing file. The script has been read in full by now, so recording
        // over the same path still replays it.
        recording.open(*o.recordScript);
        if (!recording) {
            err << "gorvo: --record-script " << o.recordScript->string() << ": cannot write the file\n";
            return 2;
        }
    }

    if (o.headless && o.screenshot) {
        err << "gorvo: --screenshot needs the window (a headless run draws nothing); leave out --headless\n";
        return 2;
    }
    // Made before the runtime and gone after it: the sound device it owns outlives every scene.
    std::unique_ptr<Platform> platform = o.headless ? makeHeadlessPlatform(o) : makeWindowPlatform(o);

    // A route may ask for its seed and its first scene; the command line has the last word.
    std::uint64_t seed = route && route->seed && !o.seedGiven ? *route->seed : o.seed;
    std::string startScene = route && o.scene.empty() ? route->start : o.scene;
    Runtime rt(seed);
    // Whatever ends the run, the platform lets go of the runtime before it goes.
    struct Close {
        Platform& p;
        ~Close() { p.close(); }
    } close{*platform};
    rt.setPrefs(prefs.get());
    if (o.trace && !rt.trace().open(*o.trace)) return 2;
    traceStore(rt, *prefs);

    // Platform services: they belong to the run, not to a scene.
    std::vector<std::string> configMessages;
    GameConfig config = GameConfig::load(GameConfig::shippedFile(), GameConfig::userFile(), configMessages);
    for (auto& m : configMessages) err << "gorvo: " << m << '\n';
    // These overrides follow the load so that the flags win. Each tests whether the option is
    // present, not its value, so ads given as false still gets through and turns them off.
    if (o.ads) config.ads.enabled = *o.ads;
    if (o.adLength) config.ads.length = *o.adLength;
    if (o.adReadyAfter) config.ads.readyAfter = *o.adReadyAfter;
    std::vector<std::string> settingsMessages;
    DeviceSettingsFile settings = DeviceSettingsFile::load(
        o.settingsFile.value_or(DeviceSettingsFile::defaultFile()), settingsMessages);
    for (auto& m : settingsMessages) err << "gorvo: " << m << '\n';
    settings.setTrace(&rt.trace());
    // Off for headless runs and for those driven by a script, a bot, or a frame or time limit.
    settings.askBrightness = !o.headless && !runs;
    rt.provide<DeviceSettingsFile>(&settings);
    AdsService ads(config.ads, &rt.trace());
    WebLinks links(&rt.trace(), !o.headless);
    // One Screen is shared by the runtime, the platform and the input feed, and a script may
    // resize it during a headless run.
    Screen screen{o.screenWidth, o.screenHeight};
    DeviceLanguage language = o.lang ? DeviceLanguage(*o.lang) : DeviceLanguage::fromSystem();
    rt.provide<GameConfig>(&config);
    rt.provide<AdsService>(&ads);
    rt.provide<WebLinks>(&links);
    rt.provide<Screen>(&screen);
    rt.provide<DeviceLanguage>(&language);
    // The store outlives the runtime; it must not report to it once the runtime is gone.
    struct Unhook {
        PrefsStore& p;
        ~Unhook() { p.setObserver({}); }
    } unhook{*prefs};

    std::string platformError;
    // Comes after the services are provided, because the platform is handed the runtime, the
    // screen and the adverts here.
    if (!platform->open(rt, screen, ads, platformError)) {
        err << "gorvo: " << platformError << '\n';
        return 3;
    }
    ads.onShowingChanged = [&platform](bool showing) { platform->advertShowing(showing); };

    if (setup) {
        setup(rt);
    } else {
        std::vector<BuildListEntry> list;
        std::vector<LoadError> errors;
        if (!loadBuildList(dataPaths().scenes / "build.json", list, errors)) {
            for (auto& e : errors) err << "gorvo: " << e.format() << '\n';
            return 2;
        }
        // The list must be in place before sceneIndex, which checks numbers and names against it.
        installBuildList(rt, list);
    }
    int index = sceneIndex(rt, startScene, err);
    if (index < 0) return 2;

    std::vector<std::string> loadErrors;
    // Loads at once rather than in the first frame, so the physics dump and the budget's first
    // load have a scene to report.
    if (!rt.loadNow(index, &loadErrors)) {
        err << "gorvo: the scene " << rt.scenes().entry(index)->name << " cannot start:\n";
        for (auto& e : loadErrors) err << "  " << e << '\n';
        return 2;
    }
    if (o.dumpPhysics) {
        out << dumpPhysics(*rt.scene());
        // Given without a run, it only shows the scene as loaded.
        if (!runs) return 0;
    }

    // The callback finds where to press a UI object: the centre of its rectangle, or nothing when
    // it is on no canvas. The actions are moved out and must not be used below.
    ScriptPlayer player(std::move(actions), scriptName, [](GameObject& ui) -> std::optional<Vec2> {
        if (!canvasOf(ui)) return std::nullopt;
        return screenCenter(ui);
    });
    // Made after the runtime and gone before it: its desktop controls are the runtime's service.
    InputFeed feed(rt, ads, screen);
    std::optional<ScriptRecorder> recorder;
    if (o.recordScript) {
        recording << "# recorded input; replay it with the same flags: --headless --script "
                  << o.recordScript->filename().string() << "\n";
        recorder.emplace(recording, !o.headless);
        feed.listen(&*recorder);
    }
    std::optional<Bot> bot;
    // Moves the route's contents away; its seed and start scene were read above.
    if (route) bot.emplace(std::move(*route), routeName);
    // Declared after the bot, so it clears the trace observer, which refers to the bot, before the
    // bot is destroyed.
    struct Unobserve {
        Trace& t;
        ~Unobserve() { t.setObserver({}); }
    } unobserve{rt.trace()};
    if (bot) rt.trace().setObserver([&bot](const nlohmann::ordered_json& line) { bot->observe(line); });

    bool loadedThisFrame = false;
    if (budget) {
        budget->firstLoad(rt.scenes().currentName(), rt.lastLoadWallSeconds());
        rt.onSceneLoaded = [&](int, bool) { loadedThisFrame = true; };
    }
    int status = 0;
    long long frame = 0;
    // Set when the game asks to quit or the bot fails. Other endings leave it false, and the
    // recording then gets an explicit end.
    bool quitted = false;
    for (; platform->running(frame); ++frame) {
        std::string error;
        if (budget) budget->beginFrame();
        // Taken before the frame runs, since the frame may load another scene and its time is
        // booked to the one it began in.
        std::string sceneName = budget ? rt.scenes().currentName() : std::string();
        // The script's frame settings come first because a new frame time can change the clock,
        // which is why it is read again for `now`. An end here stops the run before this frame is
        // simulated.
        ScriptPlayer::FrameSettings settings = player.frameSettings(platform->clock(frame));
        if (settings.end) break;
        if (settings.dt) platform->setFrameTime(frame, *settings.dt);
        // Applies only without a window. The runtime's Screen service points at this object, so it
        // sees the new size in this same frame.
        if (settings.screen && o.headless) screen = *settings.screen;
        double now = platform->clock(frame);
        rt.trace().setClock(now); // what the script does now belongs to the frame about to begin
        double dt = platform->beginFrame();
        feed.beginFrame(now, dt);
        platform->feedInput(feed);
        bool fed = player.feed(feed, rt, now, error);
        // The bot plays only after the script has fed its input without error. Done needs no
        // branch, as the bot has asked the feed to quit by then.
        if (fed && bot && bot->play(feed, rt, now) == Bot::Status::Failed) {
            err << "gorvo: the bot failed: " << bot->failure() << '\n';
            status = 1;
            quitted = true;
            break;
        }
        feed.applyDevices();
        platform->captureCursor(feed.wantsCursorCaptured());
        if (!fed) {
            err << "gorvo: " << error << '\n';
            status = 2;
            break;
        }
        // Catches a quit asked for by this frame's input, before the scene advances; the same test
        // after the frame catches one made by the game itself.
        if (rt.scenes().quitRequested()) {
            quitted = true;
            break;
        }
        // Adverts advance before the runtime, so the scene's code sees their state for this frame.
        ads.update(dt);
        // Cleared just before the frame, so that the callback marks only a load that happens
        // inside it.
        loadedThisFrame = false;
        rt.frame(dt);
        if (!rt.loadErrors().empty()) {
            err << "gorvo: a scene cannot start:\n";
            for (auto& e : rt.loadErrors()) err << "  " << e << '\n';
            // The platform decides whether a failed load ends the run; if it recovers, this frame
            // is finished as usual.
            if (!platform->recoverFromLoadError(err)) {
                status = 2;
                break;
            }
        }
        platform->endFrame();
        if (budget) {
            // clock(frame + 1) is the time at which this frame ends. Without a load in this frame,
            // the load times are 0 and the name is empty.
            budget->endFrame(sceneName, platform->clock(frame + 1), loadedThisFrame ? rt.lastLoadSeconds() : 0,
                             loadedThisFrame ? rt.lastLoadWallSeconds() : 0,
                             loadedThisFrame ? rt.scenes().currentName() : std::string());
            if (!o.headless) budget->firstFrameShown();
        }
        if (rt.scenes().quitRequested()) {
            quitted = true;
            break;
        }
    }
    // The callback refers to loadedThisFrame, a local that is destroyed before the runtime, so it
    // is dropped here.
    if (budget) rt.onSceneLoaded = nullptr;
    // After a full run of 600 frames, numbered 0 to 599, frame is 600, so the recording ends when
    // the next one would have begun.
    if (recorder && !quitted) recorder->end(platform->clock(frame));
    if (recorder) recording.flush();
    // The recorder is destroyed before the feed, so the feed must let go of it first.
    feed.listen(nullptr);
    if (std::string error; !platform->finish(error)) {
        err << "gorvo: " << error << '\n';
        // An earlier failure keeps its status: a failed bot still returns 1 when finishing fails
        // too.
        if (status == 0) status = 2;
    }
    // Settings that cannot be saved are reported but leave the exit status as it was.
    if (std::string error; !settings.saveIfChanged(error)) err << "gorvo: the settings are not kept: " << error << '\n';
    if (o.dumpScene) dumpScene(rt, out);
    if (budget) budget->print(out);
    prefs->close(); // an orderly quit saves the store
    if (o.dumpPrefs) dumpPrefs(*prefs, out);
    return status;
}

int runApp(int argc, char** argv) {
    // Skips the program name, so argc must be at least 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    Options o;
    std::string error;
    if (!parseOptions(args, o, error)) {
        std::cerr << "gorvo: " << error << '\n';
        return 2;
    }
    // No setup is passed, so the scenes come from build.json.
    return runGame(o, std::cout, std::cerr);
}

} // namespace gorvo
