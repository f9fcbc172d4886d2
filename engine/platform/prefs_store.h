#pragma once
// The persistent preference store: named ints and floats.
//
// A value set is visible at once to every later read in the same run, before and after save.
// save() writes every change since the last save in one SQLite transaction (WAL journal), so a
// process killed right after a save keeps it. deleteAll() empties the store in memory at once;
// the disk follows at the next save() or at close() (an orderly quit saves).
//
// Save points: between beginSavePoint() and the matching endSavePoint() (they nest), save() only
// takes note; the outermost end writes everything in one transaction, so an operation that saves
// a dozen keys one by one (a portal: progress, spawn point, items, world flags) reaches the disk
// whole or not at all. The runtime makes every frame a save point.
//
// Reading a key with the other type converts the stored value: an int read as a float is that
// number, a float read as an int is truncated toward zero.
#include "engine/core/save_points.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace gorvo {

struct PrefValue {
    enum Type { Int, Float } type = Int;
    int i = 0;
    float f = 0;
};

// What the store reports to an observer (the trace). Save is reported once per transaction
// asked for: once per save() outside a save point, once per save point that saved.
struct PrefEvent {
    enum Kind { Set, Save, DeleteAll } kind;
    std::string key;
    PrefValue value;
};

class PrefsStore final : public SavePoints {
public:
    // Opens (or creates) the store file. A corrupt or unreadable file is moved aside with a time
    // stamp in its name, reported on stderr, and the store starts empty. A file that cannot be
    // created or written gives a warning and an in-memory store (persistent() is false).
    static std::unique_ptr<PrefsStore> open(const std::filesystem::path& file);
    // A store that is never written anywhere (tests, --data-dir unusable).
    static std::unique_ptr<PrefsStore> inMemory();
    // The store file's usual place: $XDG_DATA_HOME/gorvo/prefs.db, else
    // ~/.local/share/gorvo/prefs.db; under `dataDir` when one is given.
    static std::filesystem::path defaultFile(const std::filesystem::path& dataDir = {});

    ~PrefsStore();

    bool hasKey(const std::string& key) const;
    int getInt(const std::string& key, int fallback = 0) const;
    float getFloat(const std::string& key, float fallback = 0) const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void save();
    void deleteAll();
    void beginSavePoint() override;
    void endSavePoint() override;
    // Holds a save point open for its lifetime.
    using SavePoint = SavePoints::Held;

    // Saves and closes the file; later writes stay in memory only.
    void close();

    bool persistent() const;
    const std::filesystem::path& file() const;
    // Every key with its value, sorted by key.
    const std::map<std::string, PrefValue>& entries() const;

    void setObserver(std::function<void(const PrefEvent&)> observer);

private:
    PrefsStore();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace gorvo
