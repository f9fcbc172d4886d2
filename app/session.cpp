#include "app/session.h"

#include "app/bot.h"
#include "app/budget.h"
#include "app/input_feed.h"
#include "app/numbers.h"
#include "app/physics_dump.h"
#include "app/platform.h"
#include "app/record.h"
#include "app/recorded_start.h"
#include "app/script.h"
#include "app/window_platform.h"
#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/platform/ads.h"
#include "engine/platform/config.h"
#include "engine/platform/device_language.h"
#include "engine/platform/device_settings.h"
#include "engine/platform/links.h"
#include "engine/platform/prefs_store.h"
#include "engine/platform/quit.h"
#include "engine/scene/loader.h"
#include "engine/ui/ui.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace gorvo {

namespace {

std::string formatFloat(float f) {
    char buf[32];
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
            << formatFloat(p.x) << ',' << formatFloat(p.y) << ',' << formatFloat(p.z) << '\t'
            << formatAngle(r.x) << ',' << formatAngle(r.y) << ',' << formatAngle(r.z) << '\n';
        return true;
    });
}

void traceStore(Runtime& rt, PrefsStore& prefs, const std::function<void()>& saved) {
    prefs.setObserver([&rt, &saved](const PrefEvent& e) {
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
            if (saved) saved();
            break;
        case PrefEvent::DeleteAll:
            rt.trace().emit("pref_delete_all");
            break;
        }
    });
}

int sceneIndex(Runtime& rt, const std::string& scene, std::ostream& err) {
    if (scene.empty()) return 0;
    int index = -1;
    auto r = std::from_chars(scene.data(), scene.data() + scene.size(), index);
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

std::string exactFloat(float f) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
}

bool readFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

} // namespace

// Members are declared in the order they are made; the destructor takes them down in the
// order the run needs (observers first, the platform's hold on the runtime before the runtime).
struct GameSession::State {
    State(const Options& options, std::ostream& output, std::ostream& errors)
        : o(options), out(output), err(errors) {}
    ~State() {
        if (rt) rt->trace().setObserver({});
        bot.reset();
        if (feed) feed->listen(nullptr);
        feed.reset();
        recorder.reset();
        player.reset();
        // The store outlives the runtime; it must not report to it once the runtime is gone.
        if (prefs) prefs->setObserver({});
        // The platform lets go of the runtime before it goes.
        if (platform) platform->close();
        rt.reset();
        links.reset();
        ads.reset();
        platform.reset();
    }

    const Options& o;
    std::ostream& out;
    std::ostream& err;
    std::optional<FrameBudget> budget;
    std::unique_ptr<PrefsStore> prefs;
    bool runs = false;
    std::vector<ScriptAction> actions;
    std::string scriptName;
    std::optional<Route> route;
    std::string routeName;
    std::ofstream recording;
    // Made before the runtime and gone after it: the sound device it owns outlives every scene.
    std::unique_ptr<Platform> platform;
    GameConfig config;
    DeviceSettingsFile settings;
    Screen screen;
    std::optional<DeviceLanguage> language;
#ifdef __EMSCRIPTEN__
    QuitSupport quit{false}; // a page cannot close itself: the player closes the tab
#else
    QuitSupport quit;
#endif
    std::unique_ptr<Runtime> rt;
    std::unique_ptr<AdsService> ads;
    std::unique_ptr<WebLinks> links;
    std::optional<ScriptPlayer> player;
    // Made after the runtime and gone before it: its desktop controls are the runtime's service.
    std::optional<InputFeed> feed;
    std::optional<ScriptRecorder> recorder;
    std::optional<Bot> bot;
    std::function<void()> storeSaved;
    bool loadedThisFrame = false;
    // The device's settings came from the recording replayed: the settings file is not written.
    bool settingsFromRecording = false;
    int status = 0;
    long long frame = 0;
    bool quitted = false, over = false, finished = false;

    // Sets the run up; kGoesOn, or the exit status of a run that ends before its first frame.
    int begin(const std::function<void(Runtime&)>& setup);
    bool step();
    int finish();

    // The steps of begin, in their order; each returns kGoesOn or the exit status.
    static constexpr int kGoesOn = -1;
    int readScript(RecordedStart& recorded);
    int openStore(const RecordedStart& recorded);
    int readRoute();
    int openRecording();
    void setUpDevice(const RecordedStart& recorded);
    int startRuntime(std::uint64_t seed);
    int loadFirstScene(const std::function<void(Runtime&)>& setup, const std::string& startScene, int& index,
                       std::map<std::string, PrefValue>& startStore);
    void startInput(std::uint64_t seed, int index, const std::map<std::string, PrefValue>& startStore);
};

int GameSession::State::begin(const std::function<void(Runtime&)>& setup) {
    if (o.budget) budget.emplace();
    runs = o.frames || o.seconds || o.script || o.bot;
    if (o.dumpPrefs && !runs) {
        prefs = PrefsStore::open(PrefsStore::defaultFile(o.dataDir.value_or("")));
        dumpPrefs(*prefs, out);
        return 0;
    }

    RecordedStart recorded;
    if (int s = readScript(recorded); s != kGoesOn) return s;
    if (int s = openStore(recorded); s != kGoesOn) return s;
    if (int s = readRoute(); s != kGoesOn) return s;
    if (int s = openRecording(); s != kGoesOn) return s;
    if (o.headless && o.screenshot) {
        err << "gorvo: --screenshot needs the window (a headless run draws nothing); leave out --headless\n";
        return 2;
    }
    platform = o.headless ? makeHeadlessPlatform(o) : makeWindowPlatform(o);

    // A route may ask for its seed and its first scene; the command line has the last word.
    std::uint64_t seed = o.seedGiven            ? o.seed
                         : route && route->seed ? *route->seed
                         : recorded.seed        ? *recorded.seed
                                                : o.seed;
    std::string startScene = !o.scene.empty() ? o.scene : route ? route->start : recorded.start.value_or("");

    setUpDevice(recorded);
    if (int s = startRuntime(seed); s != kGoesOn) return s;
    int index = -1;
    // The store as the run begins, for the recording: the first scene may write to it as it opens.
    std::map<std::string, PrefValue> startStore;
    if (int s = loadFirstScene(setup, startScene, index, startStore); s != kGoesOn) return s;
    if (o.dumpPhysics) {
        out << dumpPhysics(*rt->scene());
        // Given without a run, it only shows the scene as loaded.
        if (!runs) return 0;
    }
    startInput(seed, index, startStore);

    if (budget) {
        budget->firstLoad(rt->scenes().currentName(), rt->lastLoadWallSeconds());
        rt->onSceneLoaded = [this](int, bool) { loadedThisFrame = true; };
    }
    return kGoesOn;
}

int GameSession::State::readScript(RecordedStart& recorded) {
    if (o.script) {
        std::string text;
        if (!readFile(*o.script, text)) {
            err << "gorvo: --script " << o.script->string() << ": cannot read the file\n";
            return 2;
        }
        scriptName = o.script->string();
        std::string error;
        if (!parseScript(text, scriptName, actions, error)) {
            err << "gorvo: " << error << '\n';
            return 2;
        }
    }
    // A recording says how its run began; the command line has the last word.
    if (std::string error; !readRecordedStart(actions, scriptName, recorded, error)) {
        err << "gorvo: " << error << '\n';
        return 2;
    }
    return kGoesOn;
}

int GameSession::State::openStore(const RecordedStart& recorded) {
    // A recording's store replays in memory, so that the replay touches no saved game; in a
    // --data-dir it fills an empty store, and one that holds another game is refused.
    if (recorded.hasStore && !o.dataDir) {
        prefs = PrefsStore::inMemory();
    } else {
        prefs = PrefsStore::open(PrefsStore::defaultFile(o.dataDir.value_or("")));
    }
    if (recorded.hasStore) {
        if (prefs->entries().empty()) {
            for (auto& [key, v] : recorded.store)
                v.type == PrefValue::Int ? prefs->setInt(key, v.i) : prefs->setFloat(key, v.f);
            prefs->save();
        } else if (!sameStore(prefs->entries(), recorded.store)) {
            err << "gorvo: --script " << scriptName
                << ": the recording began with another store than the one in "
                << prefs->file().parent_path().string()
                << "; replay it without --data-dir, or with an empty one\n";
            return 2;
        }
    }
    return kGoesOn;
}

int GameSession::State::readRoute() {
    if (!o.bot) return kGoesOn;
    std::string text;
    if (!readFile(*o.bot, text)) {
        err << "gorvo: --bot " << o.bot->string() << ": cannot read the file\n";
        return 2;
    }
    routeName = o.bot->string();
    route.emplace();
    std::string error;
    if (!parseRoute(text, routeName, *route, error)) {
        err << "gorvo: " << error << '\n';
        return 2;
    }
    return kGoesOn;
}

int GameSession::State::openRecording() {
    if (!o.recordScript) return kGoesOn;
    recording.open(*o.recordScript);
    if (!recording) {
        err << "gorvo: --record-script " << o.recordScript->string() << ": cannot write the file\n";
        return 2;
    }
    return kGoesOn;
}

// The platform's services, which belong to the run, not to a scene: the configuration (adverts),
// the device's settings, the screen and the language.
void GameSession::State::setUpDevice(const RecordedStart& recorded) {
    std::vector<std::string> configMessages;
    config = GameConfig::load(GameConfig::shippedFile(), GameConfig::userFile(), configMessages);
    for (auto& m : configMessages) err << "gorvo: " << m << '\n';
    if (recorded.ads) config.ads = *recorded.ads;
    if (o.ads) config.ads.enabled = *o.ads;
    if (o.adLength) config.ads.length = *o.adLength;
    if (o.adReadyAfter) config.ads.readyAfter = *o.adReadyAfter;
    std::vector<std::string> settingsMessages;
    settings = DeviceSettingsFile::load(o.settingsFile.value_or(DeviceSettingsFile::defaultFile()),
                                        settingsMessages);
    for (auto& m : settingsMessages) err << "gorvo: " << m << '\n';
    if (!recorded.settings.empty() && !o.settingsFile) {
        settings = DeviceSettingsFile();
        for (auto& [name, value] : recorded.settings) settings.set(name, value);
        settingsFromRecording = true;
    }
    screen = Screen{o.screenWidth, o.screenHeight};
    if (recorded.screen && o.headless) screen = *recorded.screen;
    language.emplace(o.lang          ? DeviceLanguage(*o.lang)
                     : recorded.lang ? DeviceLanguage(*recorded.lang)
                                     : DeviceLanguage::fromSystem());
}

// The runtime with the store, the trace and the services, and the platform opened on it.
int GameSession::State::startRuntime(std::uint64_t seed) {
    rt = std::make_unique<Runtime>(seed);
    rt->setPrefs(prefs.get());
    if (o.trace && !rt->trace().open(*o.trace)) return 2;
    traceStore(*rt, *prefs, storeSaved);
    settings.setTrace(&rt->trace());
    settings.askBrightness = !o.headless && !runs;
    rt->provide<DeviceSettingsFile>(&settings);
    ads = std::make_unique<AdsService>(config.ads, &rt->trace());
    links = std::make_unique<WebLinks>(&rt->trace(), !o.headless);
    rt->provide<GameConfig>(&config);
    rt->provide<AdsService>(ads.get());
    rt->provide<WebLinks>(links.get());
    rt->provide<Screen>(&screen);
    rt->provide<DeviceLanguage>(&*language);
    rt->provide<QuitSupport>(&quit);

    std::string platformError;
    if (!platform->open(*rt, screen, *ads, platformError)) {
        err << "gorvo: " << platformError << '\n';
        return 3;
    }
    ads->onShowingChanged = [this](bool showing) { platform->advertShowing(showing); };
    return kGoesOn;
}

// The scene list (the build list unless `setup` fills it) and the run's first scene, `index`;
// `startStore` is the store as it was before that scene opened.
int GameSession::State::loadFirstScene(const std::function<void(Runtime&)>& setup,
                                       const std::string& startScene, int& index,
                                       std::map<std::string, PrefValue>& startStore) {
    if (setup) {
        setup(*rt);
    } else {
        std::vector<BuildListEntry> list;
        std::vector<LoadError> errors;
        if (!loadBuildList(dataPaths().scenes / "build.json", list, errors)) {
            for (auto& e : errors) err << "gorvo: " << e.format() << '\n';
            return 2;
        }
        installBuildList(*rt, list);
    }
    index = sceneIndex(*rt, startScene, err);
    if (index < 0) return 2;

    startStore = prefs->entries();
    std::vector<std::string> loadErrors;
    if (!rt->loadNow(index, &loadErrors)) {
        err << "gorvo: the scene " << rt->scenes().entry(index)->name << " cannot start:\n";
        for (auto& e : loadErrors) err << "  " << e << '\n';
        return 2;
    }
    return kGoesOn;
}

// What feeds the run: the script, the input feed, the recorder (headed with how the run began)
// and the bot.
void GameSession::State::startInput(std::uint64_t seed, int index,
                                    const std::map<std::string, PrefValue>& startStore) {
    player.emplace(std::move(actions), scriptName, [](GameObject& ui) -> std::optional<Vec2> {
        if (!canvasOf(ui)) return std::nullopt;
        return screenCenter(ui);
    });
    feed.emplace(*rt, *ads, screen);
    if (o.recordScript) {
        // How the run began, so that the recording replays alone.
        recording << "# recorded input; replay it alone: gorvo-game --headless --script "
                  << o.recordScript->filename().string() << "\n";
        recording << "0 run seed " << seed << "\n0 run start " << rt->scenes().entry(index)->name
                  << "\n0 run lang " << (language->code().empty() ? "-" : language->code()) << "\n0 run ads "
                  << (config.ads.enabled ? "on " : "off ") << exactNumber(config.ads.length) << ' '
                  << exactNumber(config.ads.readyAfter) << ' ' << exactNumber(config.ads.skipAfter) << '\n';
        for (const DeviceSettingInfo& info : deviceSettingInfos()) {
            float v = 0;
            if (settings.get(info.name, v))
                recording << "0 run setting " << info.name << ' ' << exactFloat(v) << '\n';
        }
        recording << "0 run store\n";
        for (auto& [key, v] : startStore)
            recording << "0 run pref " << key
                      << (v.type == PrefValue::Int ? " int " + std::to_string(v.i)
                                                   : " float " + exactFloat(v.f))
                      << '\n';
        recorder.emplace(recording, !o.headless);
        feed->listen(&*recorder);
    }
    if (route) bot.emplace(std::move(*route), routeName);
    if (bot) rt->trace().setObserver([this](const TraceEvent& event) { bot->observe(event); });
}

bool GameSession::State::step() {
    if (over) return false;
    // A run that stops before a frame (its limit, a recording's end) writes what follows, the
    // store's last save, at the time that frame would have begun, as a run whose bot failed in it.
    if (!platform->running(frame)) {
        rt->trace().setClock(platform->clock(frame));
        over = true;
        return false;
    }
    std::string error;
    if (budget) budget->beginFrame();
    std::string sceneName = budget ? rt->scenes().currentName() : std::string();
    ScriptPlayer::FrameSettings frameSettings = player->frameSettings(platform->clock(frame));
    if (frameSettings.end) {
        rt->trace().setClock(platform->clock(frame));
        over = true;
        return false;
    }
    if (frameSettings.dt) platform->setFrameTime(frame, *frameSettings.dt);
    if (frameSettings.screen && o.headless) screen = *frameSettings.screen;
    double now = platform->clock(frame);
    rt->trace().setClock(now); // what the script does now belongs to the frame about to begin
    double dt = platform->beginFrame();
    feed->beginFrame(now, dt);
    platform->feedInput(*feed);
    bool fed = player->feed(*feed, *rt, now, error);
    if (fed && bot && bot->play(*feed, *rt, now) == Bot::Status::Failed) {
        err << "gorvo: the bot failed: " << bot->failure() << '\n';
        status = 1;
        quitted = true;
        over = true;
        return false;
    }
    feed->applyDevices();
    platform->captureCursor(feed->wantsCursorCaptured());
    if (!fed) {
        err << "gorvo: " << error << '\n';
        status = 2;
        over = true;
        return false;
    }
    if (rt->scenes().quitRequested()) {
        quitted = true;
        over = true;
        return false;
    }
    ads->update(dt);
    loadedThisFrame = false;
    rt->frame(dt);
    if (!rt->loadErrors().empty()) {
        err << "gorvo: a scene cannot start:\n";
        for (auto& e : rt->loadErrors()) err << "  " << e << '\n';
        if (!platform->recoverFromLoadError(err)) {
            status = 2;
            over = true;
            return false;
        }
    }
    platform->endFrame();
    if (budget) {
        budget->drawn(platform->renderStats(), platform->countingSeconds());
        budget->endFrame(sceneName, platform->clock(frame + 1), loadedThisFrame ? rt->lastLoadSeconds() : 0,
                         loadedThisFrame ? rt->lastLoadWallSeconds() : 0,
                         loadedThisFrame ? rt->scenes().currentName() : std::string());
        if (!o.headless) budget->firstFrameShown();
    }
    ++frame;
    if (rt->scenes().quitRequested()) {
        quitted = true;
        over = true;
        return false;
    }
    return true;
}

int GameSession::State::finish() {
    if (finished) return status;
    finished = true;
    if (budget) rt->onSceneLoaded = nullptr;
    // Every recording ends, whatever ended the run (a failed bot too); after a quit it has ended.
    if (recorder) recorder->end(platform->clock(frame));
    if (recorder) recording.flush();
    feed->listen(nullptr);
    if (std::string error; !platform->finish(error)) {
        err << "gorvo: " << error << '\n';
        if (status == 0) status = 2;
    }
    if (std::string error; !settingsFromRecording && !settings.saveIfChanged(error))
        err << "gorvo: the settings are not kept: " << error << '\n';
    if (o.dumpScene) dumpScene(*rt, out);
    if (budget) budget->print(out);
    prefs->close(); // an orderly quit saves the store
    if (o.dumpPrefs) dumpPrefs(*prefs, out);
    return status;
}

std::unique_ptr<GameSession> GameSession::start(const Options& options, std::ostream& out, std::ostream& err,
                                                const std::function<void(Runtime&)>& setup, int& status) {
    auto state = std::make_unique<State>(options, out, err);
    status = state->begin(setup);
    if (status >= 0) return nullptr;
    status = 0;
    return std::unique_ptr<GameSession>(new GameSession(std::move(state)));
}

GameSession::GameSession(std::unique_ptr<State> state) : s_(std::move(state)) {}
GameSession::~GameSession() = default;

bool GameSession::step() {
    return s_->step();
}
int GameSession::finish() {
    return s_->finish();
}
void GameSession::onStoreSaved(std::function<void()> saved) {
    s_->storeSaved = std::move(saved);
}

Runtime& GameSession::runtime() {
    return *s_->rt;
}

} // namespace gorvo
