// What the tests share: the log capture, the driving helpers, the shipped game and the test's own
// files.
#include "engine/physics/physics.h"
#include "game/core/names.h"
#include "game/interaction/doors.h"
#include "game/player/for_cam_rotate.h"
#include "tests/support/drive.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/shipped_game.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace gorvo {

// On a failed read it returns false before touching the runtime's scenes; the collected errors are
// dropped.
bool installShippedBuildList(Runtime& rt) {
    std::vector<BuildListEntry> list;
    std::vector<LoadError> errors;
    if (!loadBuildList(dataPaths().scenes / "build.json", list, errors)) return false;
    installBuildList(rt, list);
    return true;
}

bool installShippedBuildList(Runtime& rt, std::function<void(Scene&)> more) {
    std::vector<BuildListEntry> list;
    std::vector<LoadError> errors;
    if (!loadBuildList(dataPaths().scenes / "build.json", list, errors)) return false;
    // Cleared only after the list has been read, so a failure leaves the old scenes in place.
    // Entries are added in list order, which fixes their indices.
    rt.scenes().clear();
    for (const BuildListEntry& e : list)
        rt.scenes().add({e.name,
                         [build = sceneFromFile(e.file), more](Scene& s, std::vector<std::string>& errs) {
                             // `more` runs only on a scene that built. Each entry holds its own
                             // copy of it, so state to be shared between scenes must be captured
                             // by reference; an empty `more` would throw here.
                             if (!build(s, errs)) return false;
                             more(s);
                             return true;
                         },
                         e.continuable, e.file.string()});
    return true;
}

namespace testsupport {

// The sink keeps a reference to `lines`, which must therefore outlive the capture.
void LogCapture::start(std::vector<std::string>& lines, Keep keep) {
    install([&lines, keep](LogLevel level, std::string_view m) {
        if (keep == Keep::Everything || level != LogLevel::Info) lines.emplace_back(m);
    });
}

void LogCapture::start(std::string& text) {
    install([&text](LogLevel, std::string_view m) { text.append(m).append("\n"); });
}

// After start(a), start(b), stop(), messages go to b from the second start on, and stop() restores
// the sink from before a.
void LogCapture::install(LogSink sink) {
    LogSink before = setLogSink(std::move(sink));
    if (!capturing_)
        previous_ = std::move(before); // started again: the first one's sink stays the one to restore
    capturing_ = true;
}

void LogCapture::stop() {
    // Makes a second stop() do nothing, so the destructor after an explicit stop() does not
    // disturb a sink set since.
    if (!capturing_) return;
    setLogSink(std::move(previous_));
    previous_ = {};
    capturing_ = false;
}

void Driving::pressKey(Key key) {
    driven_.input().queueKey(key, true);
    // Goes through tick(), so a fixture's own clocks step with the key's two frames.
    frames(1);
    driven_.input().queueKey(key, false);
    frames(1);
}

// Height is ignored when measuring the distance, and the position is read anew each frame, so
// stairs or a bump only change the next step. A point 1 m away takes about 20 frames. Giving up is
// silent: the caller checks where the capsule ended.
void Driving::walk(CharacterCapsule& capsule, std::initializer_list<Vec3> points, int framesEach) {
    for (Vec3 to : points)
        for (int i = 0; i < framesEach; ++i) {
            Vec3 d = to - capsule.transform().position();
            d.y = 0;
            float len = glm::length(d);
            // Near enough; this also keeps the division below away from a zero length.
            if (len < 0.05f) break;
            capsule.move(d / len * std::min(len, 0.05f) + Vec3(0, -0.05f, 0));
            frames(1);
        }
    frames(3);
}

void Driving::slide(CharacterCapsule& capsule, int axis, float to, int over) {
    for (int i = 0; i < over; ++i) {
        Vec3 step(0);
        // From 0 to 3 over 3 frames it moves 1, 1, 1. If the first move is blocked, the next share
        // is 3 / 2 = 1.5, and the last frame tries for all that is left.
        step[axis] = (to - capsule.transform().position()[axis]) / static_cast<float>(over - i);
        capsule.move(step);
        frames(1);
    }
    frames(2);
}

// Driving is built before `rt` and may only bind the reference. The runtime gets raw pointers to
// the store and the adverts; both are declared before it, so they outlive it.
ShippedGame::ShippedGame(Adverts adverts, std::uint64_t seed) : Driving(rt), rt(seed) {
    rt.setPrefs(store.get());
    if (adverts != Adverts::None) {
        ads = std::make_unique<AdsService>(AdsSettings{adverts == Adverts::Supported});
        rt.provide<AdsService>(ads.get());
    }
    // A constructor cannot return a failure, so the result is kept for open() to report.
    listed = installShippedBuildList(rt);
}

::testing::AssertionResult ShippedGame::open(int index) {
    if (!listed) return ::testing::AssertionFailure() << "the shipped build list did not load";
    std::vector<std::string> errors;
    if (rt.loadNow(index, &errors)) return ::testing::AssertionSuccess();
    // Only the first load error is shown.
    return ::testing::AssertionFailure()
           << "scene " << index << " did not open" << (errors.empty() ? "" : ": " + errors[0]);
}

::testing::AssertionResult ShippedGame::open(const std::string& name) {
    if (!listed) return ::testing::AssertionFailure() << "the shipped build list did not load";
    int index = rt.scenes().indexOf(name);
    if (index < 0) return ::testing::AssertionFailure() << "no shipped scene \"" << name << "\"";
    return open(index);
}

// Nothing is checked for null: a scene must be open, and `path` must name an object with Doors and
// a child "Inside".
void ShippedGame::hideIn(const std::string& path) {
    Scene& s = scene();
    GameObject& player = *s.findPath(names::kFPSController);
    Doors& wardrobe = *s.findPath(path)->get<Doors>();
    player.transform().setPosition(s.findPath(path + "/Inside")->transform().position());
    player.transform().setRotation(angleAxis(90, kUp));
    player.get<ForCamRotate>()->_RotatingY = -90; // the look keeps the body's heading
    // Frames run between the move and the first pull, and again between the pulls, so the game
    // takes in each before the next.
    frames(3);
    wardrobe.DoSmthng();
    frames(2);
    wardrobe.DoSmthng();
    frames(1);
}

std::filesystem::path testPath(const std::string& what, const std::string& suffix) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test the name is empty. A parameterised test's name has a "/", which would
    // otherwise split the path: "Saves/Door" becomes "Saves_Door".
    std::string name = test ? test->name() : "";
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return std::filesystem::temp_directory_path() /
           ("gorvo-" + what + "-" + std::to_string(::getpid()) + "-" + name + suffix);
}

ScratchFolder::ScratchFolder(const std::string& what) : path(testPath(what)) {
    // Clears anything left at this path. A second ScratchFolder with the same `what` in the same
    // test would empty the first one.
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
}

ScratchFolder::~ScratchFolder() {
    // A destructor that throws ends the program, so a failed removal is ignored.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::vector<nlohmann::json> traceEvents(const std::filesystem::path& file, const std::string& kind,
                                        bool skipBroken) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // With false as its third argument, parse returns a discarded value for a broken line
        // instead of throwing.
        nlohmann::json j =
            skipBroken ? nlohmann::json::parse(line, nullptr, false) : nlohmann::json::parse(line);
        if (j.is_discarded()) continue;
        // An event without an "event" field counts as "", so only an empty `kind` returns it. A
        // file that cannot be opened gives no lines and an empty result.
        if (kind.empty() || j.value("event", "") == kind) out.push_back(j);
    }
    return out;
}

std::map<std::string, std::vector<std::string>> dumpRows(const std::string& listing) {
    std::map<std::string, std::vector<std::string>> rows;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cols;
        std::istringstream cs(line);
        // Empty columns in the middle are kept, but one after a final tab is not: "a\t\tb" gives
        // three columns, "a\t" gives one.
        for (std::string col; std::getline(cs, col, '\t');) cols.push_back(col);
        // A blank line has no columns and is skipped; of two lines with the same path, the later
        // one stays.
        if (!cols.empty()) rows[cols[0]] = cols;
    }
    return rows;
}

} // namespace testsupport
} // namespace gorvo
