/*
 * Rewrites JSON text in one fixed layout, for a single string or for the .json files of a folder.
 * Text passes a depth check, is parsed into a tree that keeps the order of its keys, and is
 * printed recursively. Each value is first rendered on one line, and is split over several only
 * when it must expand or is too wide. The folder functions compare the result with the text read,
 * so a file already in style is never written, and a file that fails is noted while the rest go
 * on.
 */
#include "engine/scene/scene_format.h"

#include "engine/core/files.h"
#include "engine/core/json_limits.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace gorvo {

namespace fs = std::filesystem;
using OJson = nlohmann::ordered_json;

namespace {

// Counted in bytes, so text outside ASCII reaches the limit in fewer visible characters.
constexpr std::size_t kWidth = 100;

std::string compact(const OJson& v) {
    if (v.is_object()) {
        if (v.empty()) return "{}";
        std::string s = "{";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) s += ", ";
            first = false;
            // Dumping the key as a JSON value puts the quotes and escapes back, which it() hands
            // over without.
            s += OJson(it.key()).dump() + ": " + compact(it.value());
        }
        return s + "}";
    }
    if (v.is_array()) {
        if (v.empty()) return "[]";
        std::string s = "[";
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (i) s += ", ";
            s += compact(v[i]);
        }
        return s + "]";
    }
    return v.dump();
}

bool holdsObjects(const OJson& v) {
    return v.is_array() && std::any_of(v.begin(), v.end(), [](const OJson& e) { return e.is_object(); });
}

// Objects that hold other objects (a scene's list, an object's children, a list of components
// that does not fit) read best one element a line.
bool mustExpand(const OJson& v) {
    if (v.is_object()) {
        // A non-empty array under one of these keys splits its holder however short it is;
        // {"children": []} may still stay on one line.
        for (const char* k : {"objects", "children", "scenes"})
            if (v.contains(k) && v[k].is_array() && !v[k].empty()) return true;
        for (auto& [k, e] : v.items())
            if (mustExpand(e)) return true;
        return false;
    }
    if (holdsObjects(v)) return std::any_of(v.begin(), v.end(), [](const OJson& e) { return mustExpand(e); });
    return false;
}

std::string pad(std::size_t n) {
    return std::string(n, ' ');
}

// `lead` is how many columns precede the value on its first line.
std::string print(const OJson& v, std::size_t indent, std::size_t lead) {
    std::string c = compact(v);
    // The extra 1 keeps a column for the comma that may follow: with a lead of 40, a value of 59
    // characters fits and one of 60 is split.
    if (!mustExpand(v) && lead + c.size() + 1 <= kWidth) return c;
    if (v.is_object()) {
        std::string s = "{\n";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!first) s += ",\n";
            first = false;
            std::string key = OJson(it.key()).dump() + ": ";
            // The key uses up columns too: at indent 0, the key "name" with its quotes, colon and
            // space takes 8, so its value starts with a lead of 10.
            s += pad(indent + 2) + key + print(it.value(), indent + 2, indent + 2 + key.size());
        }
        return s + "\n" + pad(indent) + "}";
    }
    if (v.is_array()) {
        std::string s = "[\n";
        if (!holdsObjects(v) &&
            std::none_of(v.begin(), v.end(), [](const OJson& e) { return e.is_array(); })) {
            // A long list of numbers or names: fill the lines.
            std::string line = pad(indent + 2);
            for (std::size_t i = 0; i < v.size(); ++i) {
                std::string item = compact(v[i]) + (i + 1 < v.size() ? "," : "");
                // The first test is true once the line holds an item. Without it, an item too wide
                // for any line would leave a blank line before itself.
                if (line.size() > indent + 2 && line.size() + 1 + item.size() > kWidth) {
                    s += line + "\n";
                    line = pad(indent + 2);
                }
                if (line.size() > indent + 2) line += " ";
                line += item;
            }
            return s + line + "\n" + pad(indent) + "]";
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            s += pad(indent + 2) + print(v[i], indent + 2, indent + 2);
            s += i + 1 < v.size() ? ",\n" : "\n";
        }
        return s + pad(indent) + "]";
    }
    // Strings and numbers cannot be split, so a long one runs past the width.
    return c;
}

} // namespace

std::optional<std::string> formatSceneJson(std::string_view text, std::string& error) {
    OJson j;
    // Comes before the parse because compact, mustExpand and print all recurse once per level of
    // nesting.
    if (std::string deep = jsonDepthProblem(text); !deep.empty()) {
        error = deep;
        return std::nullopt;
    }
    try {
        j = OJson::parse(text);
    } catch (const OJson::exception& e) {
        error = e.what();
        return std::nullopt;
    }
    return print(j, 0, 0) + "\n";
}

FormatResult formatSceneFolder(const fs::path& dir, bool write) {
    FormatResult r;
    std::vector<fs::path> files;
    std::error_code ec;
    // With an error code in place of exceptions, a folder that cannot be opened yields no files
    // and an empty result.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    // Directory iteration has no fixed order; sorting keeps the reported names in the same order
    // on every run.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::string name = fs::relative(f, dir, ec).string();
        std::string text, error;
        if (!readWholeFile(f, text)) {
            r.broken.push_back(name + ": cannot be read");
            continue;
        }
        std::optional<std::string> out = formatSceneJson(text, error);
        if (!out) {
            r.broken.push_back(name + ": " + error);
            continue;
        }
        if (*out == text) continue;
        r.changed.push_back(name);
        // Binary mode stops Windows from turning "\n" into "\r\n", which would make the file
        // differ from the formatted text.
        if (write) std::ofstream(f, std::ios::binary | std::ios::trunc) << *out;
    }
    return r;
}

FormatResult formatDataFiles(const fs::path& scenes, const fs::path& assets, bool write) {
    FormatResult r = formatSceneFolder(scenes, write);
    FormatResult anim = formatSceneFolder(assets / "anim", write);
    // These names come back relative to the anim folder, so without the prefix they could be
    // mistaken for scene files of the same name.
    for (auto& c : anim.changed) r.changed.push_back("anim/" + c);
    for (auto& b : anim.broken) r.broken.push_back("anim/" + b);
    return r;
}

} // namespace gorvo
