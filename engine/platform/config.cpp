/*
 * Builds a GameConfig by applying up to two JSON files in turn to the same object, so that the
 * later file overrides the earlier one entry by entry. An entry is addressed as section.key and
 * looked up in a table of setters, which check the value before they write it into the config. A
 * file that cannot be read or parsed ends its own turn, not the load, and what was set before it
 * stays.
 */
#include "engine/platform/config.h"

#include "engine/core/files.h"
#include "engine/core/json_limits.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

namespace gorvo {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

using Setter = std::function<bool(const Json&)>;

// The setters hold references into c, so the map must not outlive it. A setter that returns false
// has written nothing.
std::map<std::string, Setter> entries(GameConfig& c) {
    auto text = [](std::string& out) {
        return [&out](const Json& v) {
            if (!v.is_string()) return false;
            out = v.get<std::string>();
            return true;
        };
    };
    auto flag = [](bool& out) {
        return [&out](const Json& v) {
            if (!v.is_boolean()) return false;
            out = v.get<bool>();
            return true;
        };
    };
    // Both ends of the range are allowed: 0 and 3600 pass, while -1, 3601 and the string "5" are
    // refused.
    auto seconds = [](double& out) {
        return [&out](const Json& v) {
            if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 3600) return false;
            out = v.get<double>();
            return true;
        };
    };
    return {
        {"ads.gameId", text(c.adsGameId)},
        {"ads.enabled", flag(c.ads.enabled)},
        {"ads.length", seconds(c.ads.length)},
        {"ads.readyAfter", seconds(c.ads.readyAfter)},
        {"ads.skipAfter", seconds(c.ads.skipAfter)},
        {"links.privacyPolicy", text(c.privacyPolicy)},
        {"links.twitter", text(c.twitter)},
        {"links.reddit", text(c.reddit)},
        {"links.facebook", text(c.facebook)},
        {"links.vk", text(c.vk)},
        {"links.tiktok", text(c.tiktok)},
        {"links.instagram", text(c.instagram)},
    };
}

void apply(GameConfig& c, const fs::path& file, bool mustExist, std::vector<std::string>& messages) {
    std::string text;
    if (!readWholeFile(file, text)) {
        // The user's file is optional, so failing to read it gives no message.
        if (mustExist)
            messages.push_back("cannot read the configuration " + file.string() + "; using defaults");
        return;
    }
    Json j;
    if (std::string deep = jsonDepthProblem(text); !deep.empty()) {
        messages.push_back(file.string() + ": " + deep + "; its entries are ignored");
        return;
    }
    try {
        j = Json::parse(text);
    } catch (const Json::exception& e) {
        messages.push_back(file.string() + ": " + e.what() + "; its entries are ignored");
        return;
    }
    if (!j.is_object()) {
        messages.push_back(file.string() + ": expected an object of sections (\"ads\", \"links\"); ignored");
        return;
    }
    auto setters = entries(c);
    for (auto& [section, body] : j.items()) {
        if (!body.is_object()) {
            messages.push_back(file.string() + ": \"" + section + "\" should be an object; ignored");
            continue;
        }
        for (auto& [key, value] : body.items()) {
            std::string name = section + "." + key;
            auto it = setters.find(name);
            if (it == setters.end()) {
                messages.push_back(file.string() + ": unknown entry " + name + "; ignored");
                continue;
            }
            // After a refusal the field holds what it had before this file: the built-in default
            // or, while the user's file is applied, the shipped value.
            if (!it->second(value))
                messages.push_back(file.string() + ": " + name + " has a wrong value, " +
                                   describeJson(value) + "; the default is kept");
        }
    }
}

} // namespace

GameConfig GameConfig::load(const fs::path& shipped, const fs::path& user,
                            std::vector<std::string>& messages) {
    GameConfig c;
    // The order gives the user the last word: with ads.length 5 in the shipped file and 10 in the
    // user's, the result is 10, and entries the user leaves out keep their shipped values.
    apply(c, shipped, true, messages);
    if (!user.empty()) apply(c, user, false, messages);
    return c;
}

fs::path GameConfig::shippedFile() {
    const char* dir = std::getenv("GORVO_CONFIG");
    // The variable names the file itself, not a folder; unset and empty count the same.
    return dir && *dir ? fs::path(dir) : fs::path(GORVO_SOURCE_DIR) / "config" / "game.json";
}

fs::path GameConfig::userFile() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME. With neither usable the path is
    // empty, which load() takes as no user file.
    if (xdg && *xdg == '/') return fs::path(xdg) / "gorvo" / "config.json";
    const char* home = std::getenv("HOME");
    if (home && *home) return fs::path(home) / ".config" / "gorvo" / "config.json";
    return {};
}

} // namespace gorvo
