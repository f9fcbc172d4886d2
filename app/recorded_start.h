#pragma once
// What a recording says its run began with: the "run" lines at its head (seed, first scene,
// language, adverts, the device's settings, the store) and its screen, so that it replays alone.
#include "app/script.h"
#include "engine/platform/ads.h"
#include "engine/platform/prefs_store.h"
#include "engine/ui/ui.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gorvo {

// What a recording says the run began with (its "run" lines), for a replay from it alone.
struct RecordedStart {
    std::optional<std::uint64_t> seed;
    std::optional<std::string> start, lang;
    std::optional<AdsSettings> ads;
    std::vector<std::pair<std::string, float>> settings;
    bool hasStore = false;
    std::map<std::string, PrefValue> store;
    std::optional<Screen> screen;
};

// Reads the time-0 lines of a parsed script; false with "FILE:LINE: run WHAT: what is wrong".
bool readRecordedStart(const std::vector<ScriptAction>& actions, const std::string& file, RecordedStart& r,
                       std::string& error);

// The same keys with the same types and values.
bool sameStore(const std::map<std::string, PrefValue>& a, const std::map<std::string, PrefValue>& b);

} // namespace gorvo
