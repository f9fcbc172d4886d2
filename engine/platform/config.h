#pragma once
// The game's configuration: config/game.json shipped with the game, overridden entry by entry by
// $XDG_CONFIG_HOME/gorvo/config.json (or ~/.config/gorvo/config.json). A broken file or an
// unknown or mistyped entry gives a clear message and keeps the default.
#include "engine/platform/ads.h"

#include <filesystem>
#include <string>
#include <vector>

namespace gorvo {

struct GameConfig {
    std::string adsGameId;
    AdsSettings ads;
    // The makers' pages.
    std::string privacyPolicy, twitter, reddit, facebook, vk, tiktok, instagram;

    // Reads the shipped file and the user's; messages for anything wrong go to `messages`.
    static GameConfig load(const std::filesystem::path& shipped, const std::filesystem::path& user,
                           std::vector<std::string>& messages);
    static std::filesystem::path shippedFile();
    static std::filesystem::path userFile();
};

} // namespace gorvo
