/*
 * Turns the run lines at the head of a parsed script into a RecordedStart, and compares two stores
 * of preferences. readRecordedStart walks the actions in order, stops at the first one past time 0
 * and passes over kinds other than screen sizes and run lines. It indexes the words of a run line
 * directly, counting on parseScript to have checked how many there are. On failure r keeps what
 * the earlier lines set.
 */
#include "app/recorded_start.h"

#include "app/numbers.h"
#include "engine/platform/device_settings.h"

#include <algorithm>

namespace gorvo {

bool readRecordedStart(const std::vector<ScriptAction>& actions, const std::string& file, RecordedStart& r,
                       std::string& error) {
    for (const ScriptAction& a : actions) {
        if (a.time > 0) break;
        auto fail = [&](const std::string& what) {
            error = file + ":" + std::to_string(a.line) + ": run " + a.path + ": " + what;
            return false;
        };
        if (a.kind == ScriptAction::ScreenSize) r.screen = Screen{a.width, a.height};
        if (a.kind != ScriptAction::Run) continue;
        const std::vector<std::string>& w = a.words;
        if (a.path == "seed") {
            long long v = 0;
            if (!parseWhole(w[0], v) || v < 0) return fail("expected a whole number");
            r.seed = static_cast<std::uint64_t>(v);
        } else if (a.path == "start") {
            r.start = w[0];
        } else if (a.path == "lang") {
            // A dash stands for an empty language, because a script line split at blanks cannot
            // hold an empty word.
            r.lang = w[0] == "-" ? std::string() : w[0];
        } else if (a.path == "ads") {
            AdsSettings s;
            if ((w[0] != "on" && w[0] != "off") || !parseNumber(w[1], s.length) ||
                !parseNumber(w[2], s.readyAfter) || !parseNumber(w[3], s.skipAfter))
                return fail("expected on|off LENGTH READY SKIP");
            s.enabled = w[0] == "on";
            r.ads = s;
        } else if (a.path == "setting") {
            double v = 0;
            float probe = 0;
            // The lookup only tests the name: the value it puts in probe is not used.
            if (!DeviceSettingsFile().get(w[0], probe)) return fail("no setting \"" + w[0] + "\"");
            if (!parseNumber(w[1], v)) return fail("expected a number");
            r.settings.emplace_back(w[0], static_cast<float>(v));
        } else if (a.path == "store") {
            r.hasStore = true;
        } else if (a.path == "pref") {
            PrefValue v;
            double f = 0;
            if (w[1] == "int" && parseWhole(w[2], v.i)) {
                v.type = PrefValue::Int;
            } else if (w[1] == "float" && parseNumber(w[2], f)) {
                v.type = PrefValue::Float;
                v.f = static_cast<float>(f);
            } else {
                return fail("expected KEY int|float VALUE");
            }
            // The order is required. hasStore also tells a store recorded as empty from no store
            // recorded.
            if (!r.hasStore) return fail("a pref line comes after the run store line");
            r.store[w[0]] = v;
        }
    }
    return true;
}

bool sameStore(const std::map<std::string, PrefValue>& a, const std::map<std::string, PrefValue>& b) {
    // Maps iterate in key order, so equal stores match pair by pair; passing both end iterators
    // makes stores of different sizes unequal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.first == y.first && x.second.type == y.second.type &&
               (x.second.type == PrefValue::Int ? x.second.i == y.second.i : x.second.f == y.second.f);
    });
}

} // namespace gorvo
