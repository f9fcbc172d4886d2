/*
 * Keeps the device's settings in a JSON file and gives access to them by name, with each value
 * passed around as a float whatever its real type. Two tables drive everything: one describes an
 * entry's name, kind, range and choices, the other reads and writes its field, and an entry has
 * the same position in both. Loading is strict and leaves the default where a value does not fit,
 * while set() bends the value into range. set() also raises a version number, by which
 * saveIfChanged() knows whether there is anything to write.
 */
#include "engine/platform/device_settings.h"

#include "engine/core/files.h"
#include "engine/core/json_limits.h"
#include "engine/core/trace.h"
#include "engine/platform/config.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

namespace gorvo {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Each entry as a number: read it, write it (already in range).
struct Access {
    std::function<float(const DeviceSettings&)> get;
    std::function<void(DeviceSettings&, float)> set;
};

// Access through a pointer to member, so that one pair of functions serves any float field; flag()
// does the same for bools, as 0 or 1.
Access number(float DeviceSettings::*m) {
    return {[m](const DeviceSettings& s) { return s.*m; }, [m](DeviceSettings& s, float v) { s.*m = v; }};
}
Access flag(bool DeviceSettings::*m) {
    return {[m](const DeviceSettings& s) { return s.*m ? 1.0f : 0.0f; },
            [m](DeviceSettings& s, float v) { s.*m = v >= 0.5f; }};
}

// The order must match the choices of "fpsCap" in deviceSettingInfos(), because the setting
// travels as a position in this list.
const int kFpsCaps[] = {30, 60, 0};

// The order must match deviceSettingInfos() entry for entry, since indexOf() finds a position
// there and it is used here: position 4 is fieldOfView in both. A new setting goes into both
// tables at the same place. For shadows the position is the enum's own integer value, so its
// choices must follow the enum's order.
const std::vector<Access>& accesses() {
    static const std::vector<Access> a = {
        number(&DeviceSettings::brightness),
        flag(&DeviceSettings::brightnessChosen),
        {[](const DeviceSettings& s) { return static_cast<float>(static_cast<int>(s.shadows)); },
         [](DeviceSettings& s, float v) { s.shadows = static_cast<ShadowSetting>(static_cast<int>(v)); }},
        flag(&DeviceSettings::headBob),
        number(&DeviceSettings::fieldOfView),
        flag(&DeviceSettings::jumpKick),
        flag(&DeviceSettings::invertLook),
        number(&DeviceSettings::mouseSensitivity),
        number(&DeviceSettings::padSensitivity),
        {[](const DeviceSettings& s) {
             for (int i = 0; i < 3; ++i)
                 if (kFpsCaps[i] == s.fpsCap) return static_cast<float>(i);
             // A cap that is not in the list reads as position 1, which is 60.
             return 1.0f;
         },
         [](DeviceSettings& s, float v) { s.fpsCap = kFpsCaps[static_cast<int>(v)]; }},
        flag(&DeviceSettings::captions),
        number(&DeviceSettings::masterVolume),
        number(&DeviceSettings::musicVolume),
        number(&DeviceSettings::effectsVolume),
    };
    return a;
}

int indexOf(std::string_view name) {
    const auto& infos = deviceSettingInfos();
    for (std::size_t i = 0; i < infos.size(); ++i)
        if (name == infos[i].name) return static_cast<int>(i);
    return -1;
}

// The value in range: numbers clamped, flags 0 or 1, choices a whole position.
float tidy(const DeviceSettingInfo& info, float v) {
    // Clamping would let a NaN through, so it becomes 0 first and then takes the nearest allowed
    // value: for brightness that is 0.5.
    if (!std::isfinite(v)) v = 0;
    switch (info.kind) {
    case DeviceSettingInfo::Number:
        return std::clamp(v, info.min, info.max);
    case DeviceSettingInfo::Flag:
        return v >= 0.5f ? 1.0f : 0.0f;
    case DeviceSettingInfo::Choice:
        // Choices ignore min and max; their range comes from the list. For shadows, 1.6 rounds to
        // 2, "high", and 7 is held at 2 as well.
        return std::clamp(std::round(v), 0.0f, static_cast<float>(info.choices.size()) - 1);
    }
    return v;
}

// The file's value for an entry, or nothing when it is the wrong kind or out of range.
bool fromJson(const DeviceSettingInfo& info, const Json& v, float& out) {
    switch (info.kind) {
    case DeviceSettingInfo::Number:
        if (!v.is_number()) return false;
        out = v.get<float>();
        return std::isfinite(out) && out >= info.min && out <= info.max;
    case DeviceSettingInfo::Flag:
        if (!v.is_boolean()) return false;
        out = v.get<bool>() ? 1.0f : 0.0f;
        return true;
    case DeviceSettingInfo::Choice: {
        // A whole number is compared by its text, so fpsCap accepts both 60 and "60". 60.0 is not
        // an integer in JSON terms, becomes the empty word and is refused.
        std::string word = v.is_string() ? v.get<std::string>() : v.is_number_integer() ? v.dump() : "";
        auto it = std::find(info.choices.begin(), info.choices.end(), word);
        if (it == info.choices.end()) return false;
        out = static_cast<float>(it - info.choices.begin());
        return true;
    }
    }
    return false;
}

// The inverse of fromJson(): fpsCap at position 1 becomes the number 60, shadows at position 1 the
// string "low". For a choice, v must be a valid position, as it indexes the list unchecked.
Json toJson(const DeviceSettingInfo& info, float v) {
    switch (info.kind) {
    case DeviceSettingInfo::Number:
        // Rounds to thousandths, so finer differences do not survive a save and a load.
        return std::round(v * 1000) / 1000;
    case DeviceSettingInfo::Flag:
        return v >= 0.5f;
    case DeviceSettingInfo::Choice: {
        const std::string& word = info.choices[static_cast<std::size_t>(v)];
        // The frame-rate caps are numbers in the file.
        if (!word.empty() && std::isdigit(static_cast<unsigned char>(word[0]))) return std::stoi(word);
        return word;
    }
    }
    return nullptr;
}

// to_chars gives the shortest text that reads back as the same float, such as 0.1 or 2, and adds
// no terminating zero, hence the explicit end.
std::string shortText(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

} // namespace

const std::vector<DeviceSettingInfo>& deviceSettingInfos() {
    static const std::vector<DeviceSettingInfo> infos = {
        {"brightness", DeviceSettingInfo::Number, 0.5f, 2, {}},
        {"brightnessChosen", DeviceSettingInfo::Flag, 0, 1, {}},
        {"shadows", DeviceSettingInfo::Choice, 0, 0, {"off", "low", "high"}},
        {"headBob", DeviceSettingInfo::Flag, 0, 1, {}},
        {"fieldOfView", DeviceSettingInfo::Number, 60, 100, {}},
        {"jumpKick", DeviceSettingInfo::Flag, 0, 1, {}},
        {"invertLook", DeviceSettingInfo::Flag, 0, 1, {}},
        {"mouseSensitivity", DeviceSettingInfo::Number, 0.1f, 3, {}},
        {"padSensitivity", DeviceSettingInfo::Number, 0.1f, 3, {}},
        {"fpsCap", DeviceSettingInfo::Choice, 0, 0, {"30", "60", "0"}},
        {"captions", DeviceSettingInfo::Flag, 0, 1, {}},
        {"masterVolume", DeviceSettingInfo::Number, 0, 1, {}},
        {"musicVolume", DeviceSettingInfo::Number, 0, 1, {}},
        {"effectsVolume", DeviceSettingInfo::Number, 0, 1, {}},
    };
    return infos;
}

fs::path DeviceSettingsFile::defaultFile() {
    fs::path config = GameConfig::userFile();
    // The settings sit beside the user's configuration file; without a folder for that one the
    // path stays empty, and save() then reports an error.
    return config.empty() ? fs::path() : config.parent_path() / "settings.json";
}

DeviceSettingsFile DeviceSettingsFile::load(const fs::path& file, std::vector<std::string>& messages) {
    DeviceSettingsFile out(file);
    std::string text;
    // A file that cannot be read gives the defaults without a message, as on a first run.
    if (file.empty() || !readWholeFile(file, text)) return out;
    Json j;
    if (std::string deep = jsonDepthProblem(text); !deep.empty()) {
        messages.push_back(file.string() + ": " + deep + "; every setting keeps its default");
        return out;
    }
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {
        messages.push_back(file.string() + ": " + e.what() + "; every setting keeps its default");
        return out;
    }
    if (!j.is_object()) {
        messages.push_back(file.string() +
                           ": expected an object of settings; every setting keeps its default");
        return out;
    }
    const auto& infos = deviceSettingInfos();
    for (auto& [key, value] : j.items()) {
        int i = indexOf(key);
        if (i < 0) {
            messages.push_back(file.string() + ": unknown setting \"" + key + "\"; ignored");
            continue;
        }
        const DeviceSettingInfo& info = infos[static_cast<std::size_t>(i)];
        float v = 0;
        if (!fromJson(info, value, v)) {
            std::string expected = info.kind == DeviceSettingInfo::Flag ? "true or false"
                                   : info.kind == DeviceSettingInfo::Number
                                       ? "a number from " + shortText(info.min) + " to " + shortText(info.max)
                                       : "one of";
            // The choices are listed in the form the file uses: "one of 30, 60, 0" for fpsCap, but
            // quoted words for shadows.
            if (info.kind == DeviceSettingInfo::Choice)
                for (std::size_t c = 0; c < info.choices.size(); ++c)
                    expected += std::string(c ? ", " : " ") + toJson(info, static_cast<float>(c)).dump();
            messages.push_back(file.string() + ": \"" + key + "\" is " + describeJson(value) + ", expected " +
                               expected + "; the default is kept");
            continue;
        }
        // Writes the field directly rather than through set(), so loading neither raises version_
        // nor emits a trace event.
        accesses()[static_cast<std::size_t>(i)].set(out.values, v);
    }
    return out;
}

bool DeviceSettingsFile::save(std::string& error) const {
    if (file_.empty()) {
        error = "there is no folder for the settings (neither XDG_CONFIG_HOME nor HOME is set)";
        return false;
    }
    Json j = Json::object();
    const auto& infos = deviceSettingInfos();
    for (std::size_t i = 0; i < infos.size(); ++i)
        j[infos[i].name] = toJson(infos[i], accesses()[i].get(values));
    std::error_code ec;
    // The error code is not looked at here: if the folder could not be made, opening the temporary
    // file in it fails and is reported below.
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    // The text goes to a neighbouring file first, so a failed write leaves the old settings whole.
    // The block around the stream closes it before the rename.
    fs::path temporary = file_;
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << j.dump(2) << '\n';
        if (!out.flush()) {
            error = "cannot write " + temporary.string();
            return false;
        }
    }
    fs::rename(temporary, file_, ec);
    if (ec) {
        error = "cannot replace " + file_.string() + ": " + ec.message();
        return false;
    }
    return true;
}

bool DeviceSettingsFile::saveIfChanged(std::string& error) {
    if (version_ == savedVersion_) return true;
    if (!save(error)) return false;
    // Marked as saved only after success, so that a failed save is tried again at the next call.
    savedVersion_ = version_;
    return true;
}

bool DeviceSettingsFile::get(std::string_view name, float& out) const {
    int i = indexOf(name);
    if (i < 0) return false;
    out = accesses()[static_cast<std::size_t>(i)].get(values);
    return true;
}

// False means only that the name is unknown. A value out of range is corrected and accepted: 120
// for fieldOfView stores 100.
bool DeviceSettingsFile::set(std::string_view name, float value) {
    int i = indexOf(name);
    if (i < 0) return false;
    const DeviceSettingInfo& info = deviceSettingInfos()[static_cast<std::size_t>(i)];
    float v = tidy(info, value);
    const Access& a = accesses()[static_cast<std::size_t>(i)];
    // Compared after tidying, so asking for 120 when the field is already 100 changes nothing and
    // causes no save.
    if (a.get(values) == v) return true;
    a.set(values, v);
    // saveIfChanged() relies on this count; code that writes to values directly does not raise it.
    ++version_;
    if (trace_ && trace_->enabled())
        trace_->emit("setting_changed", {{"name", info.name}, {"value", toJson(info, v)}});
    return true;
}

} // namespace gorvo
