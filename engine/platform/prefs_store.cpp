#include "engine/platform/prefs_store.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <optional>
#include <pwd.h>
#include <set>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>

namespace gorvo {

namespace {

namespace fs = std::filesystem;

// Marks the file as ours, so a database some other program left at this path is set aside rather
// than read as preferences.
constexpr int kApplicationId = 0x47525650; // "GRVP"
// openFile() accepts this number alone, so raising it sets existing files aside unless openFile()
// also learns to convert them.
constexpr int kSchemaVersion = 1;

// The value type as stored in the `type` column.
constexpr int kTypeInt = 0;
// Both numbers are in files already written; changing them would make old rows read from the wrong
// column or count as malformed.
constexpr int kTypeFloat = 1;

std::string quoted(const fs::path& p) {
    std::string out(1, '\'');
    out += p.native();
    out += '\'';
    return out;
}

// sqlite3_close_v2 accepts statements that are still open and ends the connection once the last is
// finalized.
struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using DbHandle = std::unique_ptr<sqlite3, DbCloser>;

// Finalizes its statement on every way out of a scope. A failed prepare leaves the pointer null,
// which sqlite3_finalize ignores; a copy would finalize twice, so copying is off.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt); }
};

// How a file failed to become a usable store; the two kinds are handled very differently, since a
// file we merely cannot write must never be moved aside.
enum class OpenFailure { None, Invalid, Unusable };

struct OpenResult {
    OpenFailure failure = OpenFailure::None;
    std::string reason;
    DbHandle db;
    std::map<std::string, PrefValue> values;
    // Keys left out because their value was not of their type, each with why.
    std::vector<std::string> ignored;
};

// Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff
// is 11, SQLITE_CORRUPT. Everything else, such as a busy or read-only file, counts as Unusable.
bool isInvalidCode(int code) {
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

OpenResult fail(OpenResult& r, int code, const std::string& what) {
    r.failure = isInvalidCode(code) ? OpenFailure::Invalid : OpenFailure::Unusable;
    // The text belongs to the connection, so it is copied before `r` and its handle are moved out.
    // Without a handle only the code's general text is left.
    r.reason = what + ": " + (r.db ? sqlite3_errmsg(r.db.get()) : sqlite3_errstr(code));
    return std::move(r);
}

OpenResult invalid(OpenResult& r, const std::string& reason) {
    r.failure = OpenFailure::Invalid;
    r.reason = reason;
    return std::move(r);
}

// A stored value for a message: its kind, and the value itself when short.
std::string describeColumn(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
    case SQLITE_NULL:
        return "nothing (NULL)";
    case SQLITE_FLOAT:
        return "the fraction " + std::to_string(sqlite3_column_double(s, column));
    case SQLITE_TEXT: {
        const char* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
        std::string text = t ? t : "";
        if (text.size() > 40) text = text.substr(0, 37) + "...";
        for (char& c : text)
            if (static_cast<unsigned char>(c) < 0x20) c = ' ';
        return "the text \"" + text + "\"";
    }
    case SQLITE_BLOB:
        return "binary data";
    default:
        return std::to_string(sqlite3_column_int64(s, column));
    }
}

// Runs a statement that returns one integer (or none).
int queryInt(sqlite3* db, const char* sql, int& out) {
    Statement s;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s.stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.stmt);
    if (rc == SQLITE_ROW) {
        out = sqlite3_column_int(s.stmt, 0);
        return SQLITE_OK;
    }
    // No row leaves `out` at the caller's value and still counts as success.
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// SQLite's own check would open the file's -wal and delete it on closing, losing what is to be set
// aside; a file without SQLite's header is known to be foreign before that.
bool lacksSqliteHeader(const fs::path& file) {
    std::error_code ec;
    // An empty file is not foreign: SQLite treats it as a new database, and so does openFile().
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) == 0 || ec) return false;
    char header[16] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return false; // unreadable: SQLite reports why
    in.read(header, sizeof header);
    // The literal's 15 characters and its closing zero make up the 16 header bytes, so the zero is
    // compared as well. A shorter file cannot be a database.
    return in.gcount() < static_cast<std::streamsize>(sizeof header) ||
           std::memcmp(header, "SQLite format 3", sizeof header) != 0;
}

// quick_check lists every problem, one per line; the first one or two say enough.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    // 121 characters become 117 and three dots, so the result never exceeds 120.
    if (text.size() > 120) text = text.substr(0, 117) + "...";
    return text;
}

OpenResult openFile(const fs::path& file) {
    OpenResult r;
    if (lacksSqliteHeader(file)) return invalid(r, "not an SQLite database");
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    r.db.reset(raw);
    if (rc != SQLITE_OK) return fail(r, rc, "open");
    sqlite3* db = raw;
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the game may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 2000);

    {
        Statement check;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(r, rc, "reading the file");
        rc = sqlite3_step(check.stmt);
        if (rc != SQLITE_ROW) return fail(r, rc, "reading the file");
        const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0));
        if (!verdict || std::strcmp(verdict, "ok") != 0)
            return invalid(r, "integrity check: " + oneLine(verdict ? verdict : "no answer"));
    }

    int tables = 0, appId = 0, version = 0;
    if ((rc = queryInt(db, "SELECT count(*) FROM sqlite_schema", tables)) != SQLITE_OK ||
        (rc = queryInt(db, "PRAGMA application_id", appId)) != SQLITE_OK ||
        (rc = queryInt(db, "PRAGMA user_version", version)) != SQLITE_OK)
        return fail(r, rc, "reading the schema");

    bool fresh = tables == 0 && appId == 0 && version == 0;
    if (!fresh) {
        if (appId != kApplicationId) return invalid(r, "not a gorvo preferences database");
        if (version != kSchemaVersion) return invalid(r, "unknown schema version " + std::to_string(version));
        Statement cols;
        rc = sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1,
                                &cols.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(r, rc, "reading the schema");
        std::string names;
        while ((rc = sqlite3_step(cols.stmt)) == SQLITE_ROW)
            names += std::string(reinterpret_cast<const char*>(sqlite3_column_text(cols.stmt, 0))) + ",";
        if (rc != SQLITE_DONE) return fail(r, rc, "reading the schema");
        if (names != "key,type,ivalue,fvalue,") return invalid(r, "unexpected table layout");

        Statement rows;
        rc = sqlite3_prepare_v2(db, "SELECT key, type, ivalue, fvalue FROM prefs", -1, &rows.stmt, nullptr);
        if (rc != SQLITE_OK) return fail(r, rc, "reading preferences");
        while ((rc = sqlite3_step(rows.stmt)) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(rows.stmt, 0));
            int type = sqlite3_column_int(rows.stmt, 1);
            if (!key || sqlite3_column_type(rows.stmt, 1) != SQLITE_INTEGER ||
                (type != kTypeInt && type != kTypeFloat))
                return invalid(r, "malformed row");
            PrefValue v;
            std::string bad;
            if (type == kTypeInt) {
                v.type = PrefValue::Int;
                int column = sqlite3_column_type(rows.stmt, 2);
                sqlite3_int64 n = sqlite3_column_int64(rows.stmt, 2);
                if (column != SQLITE_INTEGER)
                    bad = "holds " + describeColumn(rows.stmt, 2) + ", not a whole number";
                else if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
                    bad = "holds " + std::to_string(n) + ", past the range of a whole number";
                v.i = static_cast<int>(n);
            } else {
                v.type = PrefValue::Float;
                // SQLite keeps a NaN as NULL.
                int column = sqlite3_column_type(rows.stmt, 3);
                if (column != SQLITE_NULL && column != SQLITE_FLOAT && column != SQLITE_INTEGER)
                    bad = "holds " + describeColumn(rows.stmt, 3) + ", not a number";
                v.f = column == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                            : static_cast<float>(sqlite3_column_double(rows.stmt, 3));
            }
            // One bad value costs only its own key: the game reads it as absent, as on a first run.
            if (!bad.empty()) {
                r.ignored.push_back("\"" + oneLine(key) + "\" " + bad);
                continue;
            }
            r.values[key] = v;
        }
        if (rc != SQLITE_DONE) return fail(r, rc, "reading preferences");
    }

    // Only the process being killed is guarded against, not power loss, so NORMAL is enough.
    // The write transaction doubles as the check that the file and its directory are writable.
#ifdef __EMSCRIPTEN__
    // In the browser the file lives in memory, and the page copies it to the browser's storage
    // over the next frames; a journal file that comes and goes meanwhile would break the copy.
    // A transaction never spans frames, so the file the copy reads is always a committed one.
    std::string setup = "PRAGMA journal_mode=MEMORY; BEGIN IMMEDIATE;"
#else
    std::string setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; BEGIN IMMEDIATE;"
#endif
                        "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL,"
                        " type INTEGER NOT NULL, ivalue INTEGER, fvalue REAL) WITHOUT ROWID;"
                        "PRAGMA application_id=" +
                        std::to_string(kApplicationId) +
                        "; PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;";
    char* err = nullptr;
    rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string what = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        r.failure = isInvalidCode(rc) ? OpenFailure::Invalid : OpenFailure::Unusable;
        r.reason = "preparing the file: " + what;
        return r;
    }
    return r;
}

// Local time to the second; moveAside() adds a number when two names coincide.
std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Renames `file` and its WAL companions to a free `.corrupt-<stamp>` name; returns the new name of
// the main file, or nothing if it could not be moved.
std::optional<fs::path> moveAside(const fs::path& file, std::string& reason) {
    std::string base = file.string() + ".corrupt-" + timeStamp();
    fs::path aside = base;
    std::error_code ec;
    // A -wal left at the new name would be taken for the moved database's own, so that name counts
    // as used as well. The second choice ends in -2, the third in -3.
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n)
        aside = base + "-" + std::to_string(n);
    // The main file goes first: if it cannot be moved, its companions have not been touched and
    // still match it. The caller must have closed the database.
    fs::rename(file, aside, ec);
    if (ec) {
        reason = "moving it aside: " + ec.message();
        return std::nullopt;
    }
    // The companions keep their suffixes after the new name, so SQLite still finds them beside the
    // moved file.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path from = file.string() + suffix;
        if (fs::exists(from, ec)) fs::rename(from, aside.string() + suffix, ec);
        // A -wal left in place would be replayed into the new, empty file; a stale -shm is
        // harmless, SQLite rebuilds it.
        if (ec && std::strcmp(suffix, "-wal") == 0) fs::remove(from, ec);
    }
    return aside;
}

} // namespace

// For the kill tests: the process ends itself with SIGKILL just before the Nth save() call
// (GORVO_TEST_KILL_AT_SAVE=N) or inside the Nth transaction, its rows written and not yet
// committed (GORVO_TEST_KILL_IN_TRANSACTION=N). Counted from 1; 0 or unset is off.
long killPoint(const char* variable) {
    const char* v = std::getenv(variable);
    return v && *v ? std::strtol(v, nullptr, 10) : 0;
}

void killHere() {
    std::raise(SIGKILL);
}

struct PrefsStore::Impl {
    std::map<std::string, PrefValue> values;
    std::set<std::string> dirty;
    bool clearPending = false;
    int savePointDepth = 0;
    bool saveAsked = false; // a save() inside the open save point
    long saves = 0, transactions = 0;
    long killAtSave = 0, killInTransaction = 0;
    bool closed = false;
    bool saveFailing = false;
    fs::path file;
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* clear = nullptr;
    std::function<void(const PrefEvent&)> observer;

    ~Impl() { closeFile(); }

    bool prepare() {
        auto prep = [&](const char* sql, sqlite3_stmt*& s) {
            // The flag tells SQLite that the statement will be kept and reused. When one fails,
            // those already prepared are left for closeFile().
            return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) == SQLITE_OK;
        };
        return prep("BEGIN IMMEDIATE", begin) && prep("COMMIT", commit) && prep("ROLLBACK", rollback) &&
               prep("INSERT OR REPLACE INTO prefs (key, type, ivalue, fvalue) VALUES (?, ?, ?, ?)", upsert) &&
               prep("DELETE FROM prefs", clear);
    }

    // Can run more than once, from close(), a failed open and the destructor, so the pointers are
    // nulled; SQLite ignores null in both calls. Statements go before their connection.
    void closeFile() {
        for (sqlite3_stmt** s : {&begin, &commit, &rollback, &upsert, &clear}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        sqlite3_close_v2(db);
        db = nullptr;
    }

    static bool run(sqlite3_stmt* s) {
        int rc = sqlite3_step(s);
        // Reset at once so that the statement can run again and holds no lock; the result was
        // taken from the step before.
        sqlite3_reset(s);
        return rc == SQLITE_DONE || rc == SQLITE_ROW;
    }

    // On failure, leaves SQLite's reason in `error`.
    bool writeChanges(std::string& error) {
        if (!run(begin)) {
            error = sqlite3_errmsg(db);
            return false;
        }
        bool ok = !clearPending || run(clear);
        for (auto it = dirty.begin(); ok && it != dirty.end(); ++it) {
            const PrefValue& v = values.at(*it);
            sqlite3_bind_text(upsert, 1, it->data(), static_cast<int>(it->size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert, 2, v.type == PrefValue::Int ? kTypeInt : kTypeFloat);
            if (v.type == PrefValue::Int) {
                sqlite3_bind_int(upsert, 3, v.i);
                sqlite3_bind_null(upsert, 4);
            } else {
                sqlite3_bind_null(upsert, 3);
                sqlite3_bind_double(upsert, 4, v.f);
            }
            ok = run(upsert);
        }
        sqlite3_clear_bindings(upsert);
        if (++transactions == killInTransaction) killHere();
        if (ok && run(commit)) return true;
        error = sqlite3_errmsg(db);
        run(rollback);
        return false;
    }

    // The one place where changes reach the disk: every save, save point and close ends here,
    // and a transaction is committed (or failed) when it returns.
    void commitChanges() {
        if (db && (clearPending || !dirty.empty())) {
            std::string error;
            if (writeChanges(error)) {
                dirty.clear();
                clearPending = false;
                saveFailing = false;
            } else if (!saveFailing) {
                // Said once per run of failures: a full disk would otherwise repeat it on every set.
                std::fprintf(stderr,
                             "gorvo: could not save preferences to %s (%s); will retry at the next save\n",
                             quoted(file).c_str(), error.c_str());
                saveFailing = true;
            }
        } else if (!db) {
            dirty.clear();
            clearPending = false;
        }
    }

    // Runs the observer inside the caller's call, after the state has changed; what it throws
    // reaches that caller.
    void notify(PrefEvent::Kind kind, const std::string& key = {}, PrefValue value = {}) {
        if (observer) observer(PrefEvent{kind, key, value});
    }

    void save() {
        if (++saves == killAtSave) killHere();
        if (savePointDepth > 0) {
            saveAsked = true;
            return;
        }
        commitChanges();
        notify(PrefEvent::Save);
    }

    void endSavePoint() {
        if (savePointDepth == 0 || --savePointDepth > 0 || !saveAsked) return;
        saveAsked = false;
        commitChanges();
        notify(PrefEvent::Save);
    }

    void set(const std::string& key, PrefValue value) {
        values[key] = value;
        // Only the key is noted, and the value is looked up when saving: setting 1, 2 and 3 in
        // turn writes one row with 3. Without a file there is nothing to collect.
        if (db) dirty.insert(key);
        notify(PrefEvent::Set, key, value);
    }
};

PrefsStore::PrefsStore() : impl_(std::make_unique<Impl>()) {}

// Saves unless close() has already run. If that throws, destroying Impl still closes the file.
PrefsStore::~PrefsStore() {
    try {
        close();
    } catch (...) {
        // An observer that throws while the store goes away must not take the game down with it.
    }
}

std::unique_ptr<PrefsStore> PrefsStore::inMemory() {
    // The constructor is private, so std::make_unique cannot be used here.
    return std::unique_ptr<PrefsStore>(new PrefsStore());
}

std::unique_ptr<PrefsStore> PrefsStore::open(const fs::path& file) {
    std::unique_ptr<PrefsStore> store;
    try {
        store = inMemory();
        store->impl_->file = file;
        auto unusable = [&](const std::string& reason) {
            std::fprintf(stderr,
                         "gorvo: cannot write preferences file %s (%s); preferences will not be kept after "
                         "this run\n",
                         quoted(file).c_str(), reason.c_str());
            return std::move(store);
        };
        if (file.empty()) return unusable("no path given");
        std::error_code ec;
        if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
        if (ec) return unusable("creating " + quoted(file.parent_path()) + ": " + ec.message());

        OpenResult r = openFile(file);
        if (r.failure == OpenFailure::Invalid) {
            r.db.reset();
            std::string why;
            std::optional<fs::path> aside = moveAside(file, why);
            if (!aside) return unusable(r.reason + "; " + why);
            std::fprintf(stderr,
                         "gorvo: preferences file %s is not a valid store (%s); moved it to %s and starting "
                         "with empty preferences\n",
                         quoted(file).c_str(), r.reason.c_str(), quoted(*aside).c_str());
            r = openFile(file);
        }
        if (r.failure != OpenFailure::None) {
            r.db.reset();
            // Whatever could be read still applies for this run.
            store->impl_->values = std::move(r.values);
            return unusable(r.reason);
        }
        for (const std::string& why : r.ignored)
            std::fprintf(stderr, "gorvo: preferences file %s: %s; that key is read as absent\n",
                         quoted(file).c_str(), why.c_str());
        Impl& impl = *store->impl_;
        impl.db = r.db.release();
        impl.values = std::move(r.values);
        impl.killAtSave = killPoint("GORVO_TEST_KILL_AT_SAVE");
        impl.killInTransaction = killPoint("GORVO_TEST_KILL_IN_TRANSACTION");
        if (!impl.prepare()) {
            std::string reason = std::string("preparing statements: ") + sqlite3_errmsg(impl.db);
            impl.closeFile();
            return unusable(reason);
        }
        return store;
    } catch (const std::exception& e) {
        std::fprintf(stderr,
                     "gorvo: cannot open preferences (%s); preferences will not be kept after this run\n",
                     e.what());
    } catch (...) {
        std::fprintf(stderr, "gorvo: cannot open preferences; preferences will not be kept after this run\n");
    }
    if (store) {
        store->impl_->closeFile();
        return store;
    }
    return std::unique_ptr<PrefsStore>(new (std::nothrow) PrefsStore());
}

fs::path PrefsStore::defaultFile(const fs::path& dataDir) {
    try {
        if (!dataDir.empty()) return dataDir / "prefs.db";
        // The XDG rules say a relative value is to be ignored.
        const char* xdg = std::getenv("XDG_DATA_HOME");
        if (xdg && *xdg == '/') return fs::path(xdg) / "gorvo" / "prefs.db";
        fs::path home;
        if (const char* h = std::getenv("HOME"); h && *h) {
            home = h;
        } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
            home = pw->pw_dir;
        }
        return home / ".local" / "share" / "gorvo" / "prefs.db";
    } catch (...) {
        // open() answers an empty path with a memory store.
        return {};
    }
}

bool PrefsStore::hasKey(const std::string& key) const {
    return impl_->values.count(key) != 0;
}

int PrefsStore::getInt(const std::string& key, int fallback) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return fallback;
    const PrefValue& v = it->second;
    if (v.type == PrefValue::Int) return v.i;
    // Converting a float that does not fit is undefined, so the ends of the range stand in for it.
    if (std::isnan(v.f)) return fallback;
    // The limit is 2^31 because a float cannot hold 2147483647 exactly; the next float below it,
    // 2147483520, fits an int. So 3e9 gives 2147483647, and -2.9 gives -2.
    if (v.f >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (v.f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v.f);
}

float PrefsStore::getFloat(const std::string& key, float fallback) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return fallback;
    const PrefValue& v = it->second;
    // A float holds whole numbers exactly up to 2^24, so a stored 16777217 reads as 16777216.
    return v.type == PrefValue::Float ? v.f : static_cast<float>(v.i);
}

void PrefsStore::setInt(const std::string& key, int value) {
    PrefValue v;
    v.type = PrefValue::Int;
    v.i = value;
    impl_->set(key, v);
}

void PrefsStore::setFloat(const std::string& key, float value) {
    PrefValue v;
    v.type = PrefValue::Float;
    v.f = value;
    impl_->set(key, v);
}

void PrefsStore::save() {
    impl_->save();
}

void PrefsStore::beginSavePoint() {
    ++impl_->savePointDepth;
}

void PrefsStore::endSavePoint() {
    impl_->endSavePoint();
}

void PrefsStore::deleteAll() {
    impl_->values.clear();
    // The noted keys have just left `values`, where writeChanges() would look for them; the
    // pending deletion covers their old rows.
    impl_->dirty.clear();
    if (impl_->db) impl_->clearPending = true;
    impl_->notify(PrefEvent::DeleteAll);
}

void PrefsStore::close() {
    if (impl_->closed) return;
    impl_->closed = true;
    impl_->savePointDepth = 0;
    impl_->saveAsked = false;
    impl_->commitChanges();
    impl_->closeFile();
    impl_->notify(PrefEvent::Save);
}

bool PrefsStore::persistent() const {
    // Also false after close(), when later changes stay in memory.
    return impl_->db != nullptr;
}

const fs::path& PrefsStore::file() const {
    // Keeps the path given to open() even when the store fell back to memory; empty for
    // inMemory().
    return impl_->file;
}

const std::map<std::string, PrefValue>& PrefsStore::entries() const {
    return impl_->values;
}

void PrefsStore::setObserver(std::function<void(const PrefEvent&)> observer) {
    impl_->observer = std::move(observer);
}

} // namespace gorvo
