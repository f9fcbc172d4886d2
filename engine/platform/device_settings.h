#pragma once
// The device's own settings: how the game looks, moves and sounds on this phone or desktop, not
// how far the player got. They live in a file of their own beside the configuration override,
// $XDG_CONFIG_HOME/gorvo/settings.json (or ~/.config/gorvo/settings.json; --settings FILE in
// tests), so a new game, which clears every preference key, leaves them alone. A broken file or
// a broken or unknown entry is reported and the default kept.
//
//   {"brightness": 1.2, "brightnessChosen": true, "shadows": "low", "headBob": true,
//    "fieldOfView": 70, "jumpKick": true, "invertLook": false, "mouseSensitivity": 1,
//    "padSensitivity": 1, "fpsCap": 60, "captions": false, "masterVolume": 1, "musicVolume": 1,
//    "effectsVolume": 1}
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gorvo {

class Trace;

enum class ShadowSetting { Off, Low, High };

struct DeviceSettings {
    float brightness = 1;          // 0.5..2: the picture raised to 1 / brightness
    bool brightnessChosen = false; // the first-run brightness screen has been passed
    ShadowSetting shadows = ShadowSetting::Low;
    bool headBob = true;
    float fieldOfView = 60; // vertical degrees, 60..100
    bool jumpKick = true;   // the camera's dip on jumping and landing
    bool invertLook = false;
    float mouseSensitivity = 1; // 0.1..3, times the look's base speed
    float padSensitivity = 1;
    int fpsCap = 60; // 30, 60, or 0 for uncapped
    bool captions = false;
    // 0..1: every sound, then the music and everything else on top of it.
    float masterVolume = 1;
    float musicVolume = 1;
    float effectsVolume = 1;
};

// One entry's name and kind, in the file's order; the settings panel and the checks use them.
struct DeviceSettingInfo {
    const char* name;
    enum Kind { Number, Flag, Choice } kind;
    float min = 0, max = 0;           // Number
    std::vector<std::string> choices; // Choice: the file's words ("off", "low", "high"; "30", ...)
};
const std::vector<DeviceSettingInfo>& deviceSettingInfos();

class DeviceSettingsFile {
public:
    DeviceSettings values;
    // Whether the first-run brightness screen may ask (not kept in the file): a player's own run
    // in the window, not a test's timed or scripted one.
    bool askBrightness = false;

    DeviceSettingsFile() = default;
    explicit DeviceSettingsFile(std::filesystem::path file) : file_(std::move(file)) {}

    // settings.json beside the configuration override; empty when there is no home.
    static std::filesystem::path defaultFile();
    // Reads `file`: a missing file is no problem (every default); anything wrong is a message.
    static DeviceSettingsFile load(const std::filesystem::path& file, std::vector<std::string>& messages);
    // Writes every entry (a temporary file renamed over the old one). False with a message.
    bool save(std::string& error) const;
    // Saves when something changed since the last save (or the load). True when nothing had to.
    bool saveIfChanged(std::string& error);
    const std::filesystem::path& file() const { return file_; }

    // An entry by name as a number: flags 0 or 1, choices their position in `choices`.
    bool get(std::string_view name, float& out) const;
    // Sets an entry by name (numbers are clamped to the entry's range, choices by position);
    // false for an unknown name. Counts a change and reports it to the trace as
    // setting_changed (name, value).
    bool set(std::string_view name, float value);
    // Grows by one on every change, so users can notice one without comparing values.
    std::uint64_t version() const { return version_; }
    void setTrace(Trace* trace) { trace_ = trace; }

private:
    std::filesystem::path file_;
    std::uint64_t version_ = 0, savedVersion_ = 0;
    Trace* trace_ = nullptr;
};

} // namespace gorvo
