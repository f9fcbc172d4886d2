#pragma once
// The house style of scene and template files: vectors and short arrays on one line, a small
// object (a spawn point, a component) on one line when it fits, and one line per child object,
// component or list element otherwise. Formatting never changes what a file means: the same
// keys in the same order with the same values.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gorvo {

// The formatted text of a JSON document, or nullopt with `error` set when it does not parse.
std::optional<std::string> formatSceneJson(std::string_view text, std::string& error);

struct FormatResult {
    std::vector<std::string> changed; // files that were (or would be) rewritten
    std::vector<std::string> broken;  // "file: error" for files that do not parse
};
// Formats every .json file under `dir` (recursively). With `write` false nothing is written and
// the result says which files are not in the house style.
FormatResult formatSceneFolder(const std::filesystem::path& dir, bool write);
// The scene and template files under `scenes`, and the animation controllers and clips under
// `assets`/anim/, which keep the same style. An animation file is named as scenes name it
// ("anim/door.json"), a scene file relative to `scenes`.
FormatResult formatDataFiles(const std::filesystem::path& scenes, const std::filesystem::path& assets,
                             bool write);

} // namespace gorvo
