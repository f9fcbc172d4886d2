// The game killed (SIGKILL) while the bot plays the story: just before a save, or inside a
// transaction whose rows are written but not committed. Whatever the moment, the store on disk
// must hold exactly what it held after one of the run's save points, never a mix.
//
// The reference run's trace gives the store after each save point. `./gorvo test` kills at every
// save call of the first save points (the first run's settings, a new game, the intro's next
// level, the wake-up, the first portal with its sixteen saves) and inside every transaction;
// tools/kill_sweep.sh sets GORVO_KILL_SWEEP=all to kill at every save call of the route.
#include "engine/platform/prefs_store.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

// The first save points of the story take 21 save calls: two for the first run's language, the
// new game, the intro's next level, the wake-up, and the first portal's sixteen.
constexpr long kFirstSaves = 21;

struct Played {
    fs::path dir;
    bool killed = false;
    int exitStatus = -1;
};

std::string describe(const std::map<std::string, PrefValue>& entries) {
    std::string out;
    for (const auto& [key, v] : entries)
        out += key + "=" + (v.type == PrefValue::Int ? std::to_string(v.i) : std::to_string(v.f)) + " ";
    return out;
}

class StoryKill : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "gorvo-kill-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        base_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // Plays the story route in a fresh data folder, with `variable`=`value` in the environment.
    Played play(const std::string& name, const char* variable, long value, bool trace) {
        Played r;
        r.dir = base_ / name;
        fs::create_directories(r.dir);
        std::string data = r.dir.string(), traceFile = (r.dir / "trace.jsonl").string();
        std::string route = std::string(GORVO_SOURCE_DIR) + "/tests/routes/story.route";
        pid_t child = fork();
        if (child == 0) {
            if (variable) setenv(variable, std::to_string(value).c_str(), 1);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            if (trace)
                execl(GORVO_GAME_BINARY, GORVO_GAME_BINARY, "--headless", "--bot", route.c_str(),
                      "--data-dir", data.c_str(), "--trace", traceFile.c_str(), static_cast<char*>(nullptr));
            else
                execl(GORVO_GAME_BINARY, GORVO_GAME_BINARY, "--headless", "--bot", route.c_str(),
                      "--data-dir", data.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        r.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return r;
    }

    // The store after each save point of the reference run, the empty store first. A save point
    // is what the game saves in one frame (a portal's use, a pickup, a new game), however many
    // saves it makes: the trace stamps every event with its frame's time.
    std::vector<std::string> wholeStates(const fs::path& traceFile) {
        std::vector<std::string> states{""};
        std::map<std::string, PrefValue> store;
        bool changed = false; // a save with nothing new to write is no transaction
        std::string pending;
        bool hasPending = false;
        double frame = -1;
        std::ifstream in(traceFile);
        for (std::string line; std::getline(in, line);) {
            auto e = nlohmann::json::parse(line);
            if (e["t"].get<double>() != frame) {
                if (hasPending) states.push_back(pending);
                hasPending = false;
                frame = e["t"].get<double>();
            }
            const std::string& ev = e["event"].get_ref<const std::string&>();
            if (ev == "pref_set") {
                PrefValue v;
                if (e["type"] == "int") {
                    v.i = e["value"].get<int>();
                } else {
                    v.type = PrefValue::Float;
                    v.f = e["value"].get<float>();
                }
                store[e["key"].get<std::string>()] = v;
                changed = true;
            } else if (ev == "pref_delete_all") {
                store.clear();
                changed = true;
            } else if (ev == "pref_save" && changed) {
                pending = describe(store);
                hasPending = true;
                changed = false;
            }
        }
        if (hasPending) states.push_back(pending);
        return states;
    }

    static std::string onDisk(const Played& r) {
        auto store = PrefsStore::open(r.dir / "prefs.db");
        return describe(store->entries());
    }

    fs::path base_;
};

TEST_F(StoryKill, TheStoreHoldsOnlyWholeSavePointsWhereverTheGameIsKilled) {
    Played reference = play("reference", nullptr, 0, true);
    ASSERT_EQ(reference.exitStatus, 0) << "the story route must pass without a kill";
    std::vector<std::string> states = wholeStates(reference.dir / "trace.jsonl");
    ASSERT_GT(states.size(), 5u);
    EXPECT_EQ(onDisk(reference), states.back());
    auto indexOf = [&](const std::string& s) {
        for (std::size_t i = 0; i < states.size(); ++i)
            if (states[i] == s) return static_cast<long>(i);
        return -1L;
    };

    bool all = std::getenv("GORVO_KILL_SWEEP") && std::string(std::getenv("GORVO_KILL_SWEEP")) == "all";
    int kills = 0, whole = 0;
    long last = 0;
    for (long k = 1; all || k <= kFirstSaves; ++k) {
        Played r = play("save" + std::to_string(k), "GORVO_TEST_KILL_AT_SAVE", k, false);
        if (!r.killed) {
            EXPECT_TRUE(all) << "the route has fewer than " << kFirstSaves << " saves";
            break;
        }
        ++kills;
        std::string disk = onDisk(r);
        long at = indexOf(disk);
        EXPECT_GE(at, 0) << "killed before save " << k
                         << ", the store holds a state no save point had: " << disk;
        if (at < 0) continue;
        ++whole;
        EXPECT_GE(at, last) << "killed before save " << k << ": an older save point than before";
        last = at;
    }
    // Inside transaction t the disk still holds the store of save point t - 1.
    int transactionKills = 0;
    for (long t = 1;; ++t) {
        Played r = play("transaction" + std::to_string(t), "GORVO_TEST_KILL_IN_TRANSACTION", t, false);
        if (!r.killed) break;
        ++transactionKills;
        ++kills;
        std::string disk = onDisk(r);
        bool ok =
            static_cast<std::size_t>(t) <= states.size() && disk == states[static_cast<std::size_t>(t - 1)];
        EXPECT_TRUE(ok) << "killed inside transaction " << t << ": " << disk;
        whole += ok;
    }
    EXPECT_EQ(static_cast<std::size_t>(transactionKills), states.size() - 1)
        << "one transaction for each save point that changed the store";
    std::printf("killed %d times, %d of them inside a transaction; the store was whole %d times\n", kills,
                transactionKills, whole);
    EXPECT_EQ(whole, kills);
}

} // namespace
} // namespace gorvo
