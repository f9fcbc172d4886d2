/*
 * Runs PrefsStore on real SQLite files in temporary folders, and on in-memory stores, and checks
 * what can be read back, what reached the disk and what was printed to stderr. Whole stores are
 * compared as one line of text made by describe(). Session tables pair a callback with the text
 * expected afterwards: one test closes the store and reopens the file, another kills a forked
 * child so that only committed saves count. Further tables spoil the file first and then open it:
 * a bad value is dropped and the file kept, while an unusable file is set aside. The file is
 * edited only while no store has it open.
 */
#include "engine/platform/prefs_store.h"
#include "tests/support/case_name.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <limits>
#include <optional>
#include <regex>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace gorvo {
namespace {

namespace fs = std::filesystem;

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// NaN is unequal to itself, so a stored one is checked through describe() or std::isnan, not with
// EXPECT_EQ.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Owns a fresh folder and deletes it with its contents. Declare it before any store opened inside
// it: locals are destroyed in reverse order, so the store then closes before its folder goes.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "gorvo-prefs-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the real name is in pattern only after the call.
        // ADD_FAILURE is used because a constructor cannot hold an ASSERT, which returns a
        // value-less result.
        if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        path_ = pattern;
    }
    ~TempDir() {
        // Tests lock directories; open them again so everything can be removed.
        std::error_code ec;
        // The top folder is opened first, or the walk below could not list it. The error_code
        // overloads keep this destructor from throwing.
        fs::permissions(path_, fs::perms::owner_all, ec);
        // The iterator enters a folder on increment, after the loop body has run, so a locked
        // folder is opened just before the walk goes into it.
        for (auto it = fs::recursive_directory_iterator(path_, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, ec);
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Entries as text ("key=i:1 other=f:0.5"), so a mismatch shows the whole store and NaN equals NaN.
std::string describe(const std::map<std::string, PrefValue>& entries) {
    std::string out;
    // The map yields keys in byte order, so capitals come first: "Volume" stands before
    // "brightness". Expected texts have to follow that order.
    for (const auto& [key, v] : entries) {
        char buf[64];
        // Nine significant digits are enough to tell any two floats apart, so 0.1f shows as
        // 0.100000001 and a value that lost precision on the way would not match.
        if (v.type == PrefValue::Int)
            std::snprintf(buf, sizeof buf, "i:%d", v.i);
        else
            std::snprintf(buf, sizeof buf, "f:%.9g", static_cast<double>(v.f));
        out += (out.empty() ? "" : " ") + key + "=" + buf;
    }
    return out;
}

// A file that cannot be opened reads as an empty string, not as a failure; the corrupt-file test
// uses this when there is no "-wal" file.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string garbage(size_t n) {
    std::string s(n, '\0');
    unsigned x = 12345;
    // The seed is fixed, so the bytes are the same at every run. Unsigned arithmetic wraps by
    // definition, and the shift skips the low bits, which repeat in short cycles in this kind of
    // generator.
    for (char& c : s) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
    return s;
}

void execSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // Opening creates the file if it is absent, which the corrupt cases use to build a database
    // from nothing. A failed ASSERT leaves this helper only, not the test that called it.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

std::vector<fs::path> asideFiles(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos) found.push_back(e.path());
    // Directory order is unspecified. Sorting puts a set-aside file before its "-wal" companion,
    // since the shorter name is a prefix of the longer.
    std::sort(found.begin(), found.end());
    return found;
}

TEST(PrefsStore, SetValuesAreVisibleAtOnceAndKeysAreCaseSensitive) {
    TempDir dir;
    auto store = PrefsStore::open(dir.path() / "prefs.db");
    ASSERT_TRUE(store->persistent());
    EXPECT_FALSE(store->hasKey("volume"));

    store->setInt("volume", 7);
    store->setFloat("Volume", 0.25f);
    store->setInt("brightness", 3);
    EXPECT_TRUE(store->hasKey("volume"));
    EXPECT_EQ(store->getInt("volume"), 7);
    EXPECT_EQ(store->getFloat("Volume"), 0.25f);
    EXPECT_FALSE(store->hasKey("VOLUME"));

    // The key already holds the int 3. Setting a float replaces both value and type, so one entry
    // remains, not one for each type.
    store->setFloat("brightness", 1.5f);
    EXPECT_EQ(describe(store->entries()), "Volume=f:0.25 brightness=f:1.5 volume=i:7");
    store->save();
    EXPECT_EQ(describe(store->entries()), "Volume=f:0.25 brightness=f:1.5 volume=i:7");

    store->deleteAll();
    EXPECT_FALSE(store->hasKey("volume"));
    EXPECT_EQ(store->getInt("volume", -1), -1);
    EXPECT_TRUE(store->entries().empty());
    store->setInt("volume", 2);
    EXPECT_EQ(store->getInt("volume"), 2);
}

TEST(PrefsStore, ObserverSeesEverySetSaveAndDeleteAll) {
    std::vector<std::string> events;
    auto store = PrefsStore::inMemory();
    store->setObserver([&](const PrefEvent& e) {
        // The event goes through a map of one entry so that describe() can print it; for a save or
        // a deleteAll the map stays empty and just the kind is recorded.
        std::map<std::string, PrefValue> one;
        if (e.kind == PrefEvent::Set) one[e.key] = e.value;
        const char* kind = e.kind == PrefEvent::Set    ? "set "
                           : e.kind == PrefEvent::Save ? "save"
                                                       : "deleteAll";
        events.push_back(kind + describe(one));
    });
    store->setInt("a", 1);
    // Setting a key to the value it already has is still reported, so the expected list holds this
    // event twice.
    store->setInt("a", 1);
    store->setFloat("b", 0.5f);
    store->save();
    store->deleteAll();
    store->save();
    EXPECT_EQ(events, (std::vector<std::string>{"set a=i:1", "set a=i:1", "set b=f:0.5", "save", "deleteAll",
                                                "save"}));
}

struct SessionCase {
    const char* name;
    std::function<void(PrefsStore&)> run;
    const char* expected;
};

// The result becomes part of the test's name, so the case names may use only letters and digits.
std::string caseName(const testing::TestParamInfo<SessionCase>& info) {
    return info.param.name;
}

// What each case leaves on disk; the store is then closed in the usual way (or killed).
const SessionCase kSessionCases[] = {
    {"IntsAndFloatsKeepTypeAndExactValue",
     [](PrefsStore& s) {
         s.setInt("min", INT_MIN);
         s.setInt("max", INT_MAX);
         s.setInt("zero", 0);
         s.setFloat("tenth", 0.1f);
         s.setFloat("tiny", -2.5e-30f);
         s.setFloat("inf", kInf);
         // SQLite turns a NaN bound as a double into NULL, so getting nan back takes more than
         // storing the number as it is.
         s.setFloat("nan", kNaN);
         s.setFloat("whole", 3.0f);
         s.save();
     },
     "inf=f:inf max=i:2147483647 min=i:-2147483648 nan=f:nan tenth=f:0.100000001 tiny=f:-2.50000001e-30 "
     "whole=f:3 zero=i:0"},
    {"LastWriteOfAKeyWinsWithItsType",
     [](PrefsStore& s) {
         s.setInt("k", 3);
         s.save();
         // k changes from int to float between two saves: the row on disk must take the new type
         // as well as the new value, giving f:1.5.
         s.setFloat("k", 1.5f);
         s.setInt("j", 1);
         s.save();
         s.setInt("j", 2);
         s.save();
     },
     "j=i:2 k=f:1.5"},
    {"DeleteAllThenSave",
     [](PrefsStore& s) {
         s.setInt("a", 1);
         s.setFloat("b", 2);
         s.save();
         s.deleteAll();
         s.save();
     },
     ""},
    {"DeleteAllThenSetThenSave",
     [](PrefsStore& s) {
         s.setInt("a", 1);
         s.setInt("b", 2);
         s.save();
         s.deleteAll();
         // The deletion and the new key go out in the same save. The deletion has to be applied
         // first, or c would be lost with a and b.
         s.setInt("c", 3);
         s.save();
     },
     "c=i:3"},
};

class PrefsReopen : public testing::TestWithParam<SessionCase> {};

TEST_P(PrefsReopen, ValuesComeBackFromTheFile) {
    TempDir dir;
    // Neither folder exists yet, so open() has to create the whole path.
    fs::path file = dir.path() / "nested" / "deeper" / "prefs.db";
    {
        auto store = PrefsStore::open(file);
        ASSERT_TRUE(store->persistent());
        EXPECT_EQ(store->file(), file);
        // The store is destroyed at the end of this block, which closes it; the close cases depend
        // on that to get their unsaved changes written.
        GetParam().run(*store);
    }
    // A second round checks that opening and closing without changes leaves the values alone.
    for (int round = 0; round < 2; ++round) {
        auto store = PrefsStore::open(file);
        ASSERT_TRUE(store->persistent());
        EXPECT_EQ(describe(store->entries()), GetParam().expected) << "round " << round;
    }
    EXPECT_TRUE(asideFiles(file.parent_path()).empty());
}

// Without the final save(): close() has to do it.
const SessionCase kCloseCases[] = {
    {"UnsavedSetsAreSavedByClose",
     [](PrefsStore& s) {
         s.setInt("a", 1);
         s.setFloat("b", 0.5f);
     },
     "a=i:1 b=f:0.5"},
    {"DeleteAllThenClose",
     [](PrefsStore& s) {
         s.setInt("a", 1);
         s.save();
         s.deleteAll();
     },
     ""},
    {"DeleteAllThenSetThenClose",
     [](PrefsStore& s) {
         s.setInt("a", 1);
         s.save();
         s.deleteAll();
         s.setInt("c", 3);
         // close() writes the pending deletion and c, then detaches the store from its file. The
         // later set must still be readable from memory but must not appear when the file is
         // opened again.
         s.close();
         s.setInt("afterClose", 1); // memory only
         EXPECT_EQ(s.getInt("afterClose"), 1);
         EXPECT_FALSE(s.persistent());
     },
     "c=i:3"},
};

INSTANTIATE_TEST_SUITE_P(Saved, PrefsReopen, testing::ValuesIn(kSessionCases), caseName);
INSTANTIATE_TEST_SUITE_P(Closed, PrefsReopen, testing::ValuesIn(kCloseCases), caseName);

// The child runs a session, reports through a pipe that it is done and is killed before it could
// close anything: only what save() committed may survive.
const SessionCase kKilledCases[] = {
    {"SavedKeysSurviveUnsavedDoNot",
     [](PrefsStore& s) {
         // Thirty commits of one key leave the last, 29. The -1 set after the final save is lost
         // with the process.
         for (int i = 0; i < 30; ++i) {
             s.setInt("n", i);
             s.save();
         }
         s.setFloat("gamma", 2.2f);
         s.save();
         s.setInt("unsaved", 1);
         s.setInt("n", -1);
     },
     "gamma=f:2.20000005 n=i:29"},
    {"DeleteAllReachesDiskOnlyAtSave",
     [](PrefsStore& s) {
         s.setInt("a", 1);
         s.save();
         // The deletion is still only in memory when the process dies, so the old a=1 is found on
         // disk and b is not.
         s.deleteAll();
         s.setInt("b", 2);
     },
     "a=i:1"},
    {"ASavePointReachesTheDiskWholeWhenItEnds",
     [](PrefsStore& s) {
         s.beginSavePoint();
         s.setInt("levelmanager", 2);
         s.save();
         s.setInt("CrowBar", 1);
         s.save();
         s.endSavePoint();
         // The first save point has ended, so both its keys are on disk. This second one is still
         // open at the kill, and its two save() calls must leave no trace, not even of
         // PortalIndex.
         s.beginSavePoint();
         s.setInt("PortalIndex", 1);
         s.save();
         s.setInt("HairPin", 1);
         s.save(); // killed before this save point ends
     },
     "CrowBar=i:1 levelmanager=i:2"},
    {"NestedSavePointsWriteAtTheOutermostEnd",
     [](PrefsStore& s) {
         s.beginSavePoint();
         s.beginSavePoint();
         s.setInt("a", 1);
         s.save();
         // Two begins and one end leave a save point open, so neither a nor the later b has been
         // committed, although save() was called for both.
         s.endSavePoint();
         s.setInt("b", 2);
         s.save();
     },
     ""},
    {"SavedDeleteAll",
     [](PrefsStore& s) {
         s.setInt("a", 1);
         s.save();
         s.deleteAll();
         s.setInt("b", 2);
         s.save();
     },
     "b=i:2"},
};

class PrefsKilled : public testing::TestWithParam<SessionCase> {};

TEST_P(PrefsKilled, OnlySavedChangesSurviveSigkill) {
    TempDir dir;
    fs::path file = dir.path() / "prefs.db";
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    // The child is a copy of the whole test process. It must leave through _exit or the kill:
    // returning would run the remaining tests twice, and its TempDir destructor would delete the
    // folder the parent is about to read.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(done[0]);
        try {
            auto store = PrefsStore::open(file);
            // A separate exit code for each failure (2 not persistent, 3 pipe write, 4 exception)
            // tells the parent, through the status it prints, where the child stopped.
            if (!store->persistent()) _exit(2);
            GetParam().run(*store);
            char byte = 1;
            if (write(done[1], &byte, 1) != 1) _exit(3);
            // The store is still open here. pause() returns after a handled signal, so the loop
            // keeps the child waiting for the kill.
            for (;;) pause();
        } catch (...) {
            _exit(4);
        }
    }
    // The parent's copy of the write end has to be closed first. Otherwise a child that died early
    // would leave read() blocked for good instead of returning 0.
    close(done[1]);
    char byte = 0;
    ssize_t got = read(done[0], &byte, 1);
    close(done[0]);
    kill(child, SIGKILL);
    int status = 0;
    // The child is reaped before got is checked, so a failed session leaves no process behind and
    // its exit status can be shown.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(got, 1) << "the child did not finish its session, exit status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = PrefsStore::open(file);
    ASSERT_TRUE(store->persistent());
    EXPECT_EQ(describe(store->entries()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Sessions, PrefsKilled, testing::ValuesIn(kKilledCases), caseName);

TEST(PrefsStore, ASavePointIsOneSaveForTheObserverAndNoneWithoutASave) {
    int saves = 0;
    auto store = PrefsStore::inMemory();
    store->setObserver([&](const PrefEvent& e) { saves += e.kind == PrefEvent::Save; });
    {
        PrefsStore::SavePoint outer(store.get());
        for (int i = 0; i < 15; ++i) {
            store->setInt("CollectIndex" + std::to_string(i), 1);
            store->save();
        }
        PrefsStore::SavePoint inner(store.get());
        store->save();
        // Sixteen saves have been asked for by now, fifteen in the loop and one in the inner save
        // point, and none is reported yet. Leaving the block ends inner, then outer, and gives the
        // single event.
        EXPECT_EQ(saves, 0);
    }
    EXPECT_EQ(saves, 1);
    {
        PrefsStore::SavePoint quiet(store.get());
        store->setInt("unsaved", 1);
    }
    EXPECT_EQ(saves, 1) << "a save point that asked for no save makes none";
}

// Values edited into the file by hand: each bad one is reported and read as absent; the others
// are kept.
struct TamperedCase {
    const char* name;
    // Pasted as it is into an INSERT, so texts need SQL quotes. Type 0 marks an int, kept in
    // ivalue, and 1 a float, kept in fvalue.
    const char* row; // the values of (key, type, ivalue, fvalue)
    const char* says;
};

// 1099511627777 is 2^40 + 1: cut to 32 bits it would read as a believable 1, so the range has to
// be checked before narrowing.
const TamperedCase kTamperedCases[] = {
    {"TextForAnInt", "'levelmanager', 0, 'three', NULL", "the text \"three\", not a whole number"},
    {"PastTheRangeOfAnInt", "'levelmanager', 0, 1099511627777, NULL", "1099511627777, past the range"},
    {"BelowTheRangeOfAnInt", "'levelmanager', 0, -3000000000, NULL", "-3000000000, past the range"},
    {"AFractionForAnInt", "'levelmanager', 0, 2.5, NULL", "the fraction 2.5"},
    {"NullForAnInt", "'levelmanager', 0, NULL, NULL", "nothing (NULL)"},
    {"BinaryForAFloat", "'levelmanager', 1, NULL, x'00ff'", "binary data, not a number"},
};

class PrefsTampered : public testing::TestWithParam<TamperedCase> {};

TEST_P(PrefsTampered, TheValueIsReportedAndReadAsAbsent) {
    TempDir dir;
    fs::path file = dir.path() / "prefs.db";
    {
        auto store = PrefsStore::open(file);
        store->setInt("PortalIndex", 2);
        store->setFloat("looksens", 4.5f);
    }
    // The INSERT names no columns, so it depends on the table's order of key, type, ivalue,
    // fvalue. The block above has closed the store, so the table exists and nothing else holds the
    // file.
    execSql(file, (std::string("INSERT OR REPLACE INTO prefs VALUES (") + GetParam().row + ")").c_str());
    CaptureStderr();
    auto store = PrefsStore::open(file);
    std::string err = GetCapturedStderr();
    EXPECT_FALSE(store->hasKey("levelmanager"));
    EXPECT_EQ(describe(store->entries()), "PortalIndex=i:2 looksens=f:4.5");
    EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    EXPECT_NE(err.find("\"levelmanager\""), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
    EXPECT_TRUE(asideFiles(dir.path()).empty()) << "the file is kept";
}

INSTANTIATE_TEST_SUITE_P(Values, PrefsTampered, testing::ValuesIn(kTamperedCases), testsupport::CaseName{});

// make() leaves a file that open() must refuse; hasWal says that a "-wal" file lies beside it and
// has to be moved along with it.
struct CorruptCase {
    const char* name;
    std::function<void(const fs::path&)> make;
    bool hasWal;
};

const CorruptCase kCorruptCases[] = {
    {"GarbageBytes",
     [](const fs::path& f) {
         writeFile(f, garbage(5000));
         writeFile(f.string() + "-wal", garbage(700));
     },
     true},
    {"OtherProgramsDatabase",
     [](const fs::path& f) { execSql(f, "CREATE TABLE scores (name TEXT, score INT)"); }, false},
    {"OurIdButOtherTableLayout",
     [](const fs::path& f) {
         // The id and version are set, but the table has key and value where the store uses key,
         // type, ivalue and fvalue, so the layout has to be checked as well.
         execSql(f, "PRAGMA application_id=1196578384; PRAGMA user_version=1;"
                    "CREATE TABLE prefs (key TEXT PRIMARY KEY, value)");
     },
     false},
    {"DamagedPage",
     [](const fs::path& f) {
         {
             // 400 long keys spread the table over several pages. The inner block closes the store
             // so that the main file is complete before its bytes are read.
             auto store = PrefsStore::open(f);
             for (int i = 0; i < 400; ++i) store->setInt("a-rather-long-key-name-" + std::to_string(i), i);
         }
         std::string bytes = readFile(f);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         // Overwrites bytes 4096 to 8191, the second page at SQLite's default page size. The
         // header in the first page stays valid, so looking at the header alone would not reveal
         // the damage.
         bytes.replace(4096, 4096, garbage(4096));
         writeFile(f, bytes);
     },
     false},
};

class PrefsCorrupt : public testing::TestWithParam<CorruptCase> {};

TEST_P(PrefsCorrupt, FileIsSetAsideAndANewStoreStarts) {
    TempDir dir;
    fs::path file = dir.path() / "prefs.db";
    GetParam().make(file);
    // Both files are read before open(), which moves them; the copies set aside must match these
    // bytes exactly.
    std::string original = readFile(file);
    std::string originalWal = readFile(file.string() + "-wal");

    CaptureStderr();
    auto store = PrefsStore::open(file);
    std::string err = GetCapturedStderr();

    std::vector<fs::path> aside = asideFiles(dir.path());
    ASSERT_EQ(aside.size(), GetParam().hasWal ? 2u : 1u) << err;
    fs::path main = aside[0];
    EXPECT_TRUE(std::regex_match(main.filename().string(), std::regex(R"(prefs\.db\.corrupt-\d{8}-\d{6})")))
        << main;
    EXPECT_EQ(readFile(main), original);
    if (GetParam().hasWal) {
        EXPECT_EQ(aside[1], main.string() + "-wal");
        EXPECT_EQ(readFile(aside[1]), originalWal);
    }
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find(file.string()), std::string::npos) << err;
    EXPECT_NE(err.find(main.string()), std::string::npos) << err;

    ASSERT_TRUE(store->persistent());
    EXPECT_TRUE(store->entries().empty());
    store->setInt("fresh", 5);
    // Closes the first store before the file is opened again. Assigning directly would call open()
    // while the old store still held the file, with "fresh" not yet saved.
    store.reset();
    CaptureStderr();
    store = PrefsStore::open(file);
    EXPECT_EQ(GetCapturedStderr(), "");
    EXPECT_EQ(describe(store->entries()), "fresh=i:5");
    EXPECT_EQ(asideFiles(dir.path()).size(), aside.size());
}

INSTANTIATE_TEST_SUITE_P(Kinds, PrefsCorrupt, testing::ValuesIn(kCorruptCases), testsupport::CaseName{});

// A read-only directory, unless this process writes there anyway (root): then a directory path
// that runs through a regular file, which nobody can create.
fs::path unwritableDirectory(const fs::path& base) {
    fs::path locked = base / "locked";
    fs::create_directory(locked);
    // Read and execute allow the folder to be listed and entered, but nothing can be created in
    // it.
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    fs::path probe = locked / "probe";
    if (!std::ofstream(probe)) return locked;
    fs::remove(probe);
    // A path that continues through a regular file fails for root too, since this is an error of
    // the path and not of permissions.
    writeFile(base / "plain", "not a directory");
    return base / "plain" / "sub";
}

TEST(PrefsStore, UnwritableLocationGivesAnInMemoryStore) {
    TempDir dir;
    struct Case {
        const char* name;
        fs::path file;
    };
    fs::create_directory(dir.path() / "prefs-dir.db");
    const Case cases[] = {
        {"UnwritableDirectory", unwritableDirectory(dir.path()) / "prefs.db"},
        // Never to be mistaken for a corrupt file and moved aside.
        {"PathIsADirectory", dir.path() / "prefs-dir.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureStderr();
        auto store = PrefsStore::open(c.file);
        std::string err = GetCapturedStderr();
        ASSERT_TRUE(store);
        EXPECT_FALSE(store->persistent());
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(c.file.string()), std::string::npos) << err;
        EXPECT_NE(err.find("will not be kept"), std::string::npos) << err;

        store->setInt("a", 1);
        store->save();
        store->deleteAll();
        store->setFloat("b", 0.5f);
        store->save();
        EXPECT_EQ(describe(store->entries()), "b=f:0.5");
        // Closed before the check, so that closing is also shown to set nothing aside.
        store.reset();
        EXPECT_TRUE(asideFiles(dir.path()).empty());
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "prefs-dir.db"));
}

TEST(PrefsStore, ReadingTheOtherTypeConverts) {
    struct Case {
        const char* name;
        // When set, the value is stored with setInt and asStoredFloat is ignored; when empty,
        // asStoredFloat is stored with setFloat.
        std::optional<int> asStoredInt;
        float asStoredFloat;
        int expectInt;
        float expectFloat;
    };
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold: read as a float it becomes
    // 16777216, while the int read stays exact. Casting 1e10 or minus infinity to int is undefined
    // in C++, hence the clamping to INT_MAX and INT_MIN.
    const Case cases[] = {
        {"IntAsFloat", 7, 0, 7, 7.0f},
        {"NegativeIntAsFloat", -3, 0, -3, -3.0f},
        {"LargeIntAsNearestFloat", 16777217, 0, 16777217, 16777216.0f},
        {"FloatTruncatesTowardZero", std::nullopt, 2.9f, 2, 2.9f},
        {"NegativeFloatTruncatesTowardZero", std::nullopt, -2.9f, -2, -2.9f},
        {"SmallNegativeFloatIsZero", std::nullopt, -0.5f, 0, -0.5f},
        {"HugeFloatClampsHigh", std::nullopt, 1e10f, INT_MAX, 1e10f},
        {"HugeNegativeFloatClampsLow", std::nullopt, -kInf, INT_MIN, -kInf},
    };
    auto store = PrefsStore::inMemory();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.asStoredInt)
            store->setInt("k", *c.asStoredInt);
        else
            store->setFloat("k", c.asStoredFloat);
        // The fallback 99 is not an expected result in the table, so a read that wrongly fell back
        // would show.
        EXPECT_EQ(store->getInt("k", 99), c.expectInt);
        EXPECT_EQ(store->getFloat("k", 99), c.expectFloat);
    }
    // A NaN has no integer, so the caller's fallback stands.
    store->setFloat("k", kNaN);
    EXPECT_EQ(store->getInt("k", 99), 99);
    EXPECT_TRUE(std::isnan(store->getFloat("k", 99)));
    EXPECT_EQ(store->getInt("missing", -4), -4);
    EXPECT_EQ(store->getFloat("missing", 0.75f), 0.75f);
    EXPECT_EQ(store->getInt("missing"), 0);
}

// Puts a variable back as it was when the test ends, so later tests in the process are unaffected.
// The optional tells "was unset" from "was set but empty". The name is kept as a pointer and has
// to outlive the object, as a literal does.
class EnvVar {
public:
    explicit EnvVar(const char* name) : name_(name) {
        // The value is copied, because the pointer from getenv may no longer be valid after
        // setenv.
        if (const char* v = std::getenv(name)) old_ = v;
    }
    ~EnvVar() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    void set(const char* value) {
        if (value)
            setenv(name_, value, 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(PrefsStore, DefaultFileFollowsDataDirThenXdgThenHome) {
    EnvVar xdg("XDG_DATA_HOME");
    EnvVar home("HOME");
    home.set("/home/player");
    struct Case {
        const char* dataDir;
        const char* xdgDataHome;
        const char* expected;
    };
    // A given data folder wins and is used as it is, even when relative. XDG_DATA_HOME counts only
    // when absolute and gets a "gorvo" folder added: /xdg becomes /xdg/gorvo/prefs.db, while
    // "not/absolute" is passed over in favour of HOME.
    const Case cases[] = {
        {"/sd/gorvo", "/xdg", "/sd/gorvo/prefs.db"},
        {"relative/dir", nullptr, "relative/dir/prefs.db"},
        {"", "/xdg", "/xdg/gorvo/prefs.db"},
        {"", nullptr, "/home/player/.local/share/gorvo/prefs.db"},
        {"", "", "/home/player/.local/share/gorvo/prefs.db"},
        {"", "not/absolute", "/home/player/.local/share/gorvo/prefs.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("dataDir='") + c.dataDir +
                     "' XDG_DATA_HOME=" + (c.xdgDataHome ? c.xdgDataHome : "(unset)"));
        xdg.set(c.xdgDataHome);
        EXPECT_EQ(PrefsStore::defaultFile(c.dataDir), fs::path(c.expected));
    }
    xdg.set(nullptr);
    EXPECT_EQ(PrefsStore::defaultFile(), fs::path("/home/player/.local/share/gorvo/prefs.db"));
}

} // namespace
} // namespace gorvo
