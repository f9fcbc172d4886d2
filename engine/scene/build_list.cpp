/*
 * Reads the list of scenes a game is built from, registers those scenes with a runtime, and checks
 * every listed scene and template without starting any. loadBuildList turns the JSON into entries
 * and gathers problems with their line and column. installBuildList wraps each entry in a builder
 * that loads the file only when it is run. checkScenes uses the same loading functions under
 * temporary data paths and collects everything in one error list.
 */
#include "engine/core/files.h"
#include "engine/core/json_limits.h"
#include "engine/core/log.h"
#include "engine/scene/json_lines.h"
#include "engine/scene/loader_builder.h"
#include "engine/scene/scene_checks.h"

#include <algorithm>

namespace gorvo {

namespace fs = std::filesystem;
using Ptr = Json::json_pointer;
using loading::safeName;

// Appends to `out` and `errors` without clearing them. False means at least one error was added,
// yet `out` may still hold the good entries, and checkScenes relies on that to go on checking.
bool loadBuildList(const fs::path& file, std::vector<BuildListEntry>& out, std::vector<LoadError>& errors) {
    std::string text;
    std::string name = file.filename().string();
    if (!readWholeFile(file, text)) {
        errors.push_back({name, 0, 0, "", "", "", "cannot read the build list " + file.string()});
        return false;
    }
    Json j;
    // Looks at the raw text first, so that a file nested too deeply is turned away, with its
    // position, before the parser sees it.
    if (std::size_t at = jsonTooDeepAt(text); at != std::string_view::npos) {
        TextPosition p = positionOfOffset(text, at);
        errors.push_back({name, p.line, p.column, "", "", "",
                          "nested deeper than " + std::to_string(kMaxJsonDepth) + " arrays and objects"});
        return false;
    }
    try {
        j = Json::parse(text);
    } catch (const Json::parse_error& e) {
        // The parser counts bytes from 1 and positionOfOffset takes an offset from 0, so byte 5
        // becomes offset 4. Byte 0 stays 0 instead of wrapping around.
        TextPosition p = positionOfOffset(text, e.byte > 0 ? e.byte - 1 : 0);
        errors.push_back({name, p.line, p.column, "", "", "", std::string("JSON ") + e.what()});
        return false;
    } catch (const Json::exception& e) {
        errors.push_back({name, 0, 0, "", "", "", std::string("JSON ") + e.what()});
        return false;
    }
    auto fail = [&](const Ptr& ptr, const std::string& m) {
        TextPosition p = positionOf(text, ptr);
        errors.push_back({name, p.line, p.column, "", "", "", m});
    };
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
        fail(Ptr(), "the build list is {\"scenes\": [{\"name\": NAME, \"file\": FILE}, ...]}");
        return false;
    }
    // The caller's list may already hold errors, so success is judged by growth, not by emptiness.
    std::size_t before = errors.size();
    std::set<std::string> names;
    for (std::size_t i = 0; i < j["scenes"].size(); ++i) {
        const Json& e = j["scenes"][i];
        Ptr p = Ptr("/scenes") / i;
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
            !e["file"].is_string()) {
            fail(p, "a build list entry is {\"name\": NAME, \"file\": FILE}");
            continue;
        }
        std::string n = e["name"].get<std::string>(), f = e["file"].get<std::string>();
        // An entry without a "continue" key can be continued.
        bool continuable = true;
        for (auto& [k, v] : e.items())
            if (k == "continue") {
                if (v.is_boolean())
                    continuable = v.get<bool>();
                else
                    fail(p / k, "\"continue\" must be true or false");
            } else if (k != "name" && k != "file") {
                fail(p / k, "unknown key \"" + k + "\" of a build list entry");
            }
        // A bad name is reported but the entry is kept, so its file is still checked; only an
        // entry with a bad shape or an unsafe path is left out.
        if (n.empty()) fail(p / "name", "a scene's name must not be empty");
        if (!safeName(f)) {
            fail(p / "file", "the scene file \"" + f + "\" must be a relative path inside the scenes folder");
            continue;
        }
        if (!names.insert(n).second) fail(p / "name", "the scene name \"" + n + "\" is used twice");
        out.push_back({n, f, continuable});
    }
    // Said only when nothing else was reported, so a list whose entries all failed does not also
    // claim to be empty.
    if (out.empty() && errors.size() == before) fail(Ptr("/scenes"), "the build list has no scenes");
    return errors.size() == before;
}

namespace {
// Passes `ok` through unchanged and turns the errors into text. Errors are copied even when the
// load succeeded.
bool reported(bool ok, const std::vector<LoadError>& le, std::vector<std::string>& errs) {
    for (auto& x : le) errs.push_back(x.format());
    return ok;
}
} // namespace

// The builder owns its copy of the path and reads the file at each call, so an edited file is
// picked up the next time the scene is built.
SceneBuilder sceneFromFile(fs::path file) {
    return [file = std::move(file)](Scene& s, std::vector<std::string>& errs) {
        std::vector<LoadError> le;
        return reported(loadSceneFile(s, file, le), le, errs);
    };
}

SceneBuilder sceneFromText(std::string text, std::string fileName) {
    return
        [text = std::move(text), fileName = std::move(fileName)](Scene& s, std::vector<std::string>& errs) {
            std::vector<LoadError> le;
            return reported(loadSceneText(s, text, fileName, le), le, errs);
        };
}

// Replaces whatever scenes were registered, in the list's order. No scene file is opened here.
void installBuildList(Runtime& rt, const std::vector<BuildListEntry>& list) {
    rt.scenes().clear();
    for (const BuildListEntry& e : list)
        rt.scenes().add({e.name, sceneFromFile(e.file), e.continuable, e.file.string()});
}

// Returns how many problems it added. The data paths are shared by the whole process, so they are
// swapped for `p` and put back at the end.
int checkScenes(const DataPaths& p, std::vector<LoadError>& errors) {
    DataPaths saved = dataPaths();
    setDataPaths(p);
    std::size_t before = errors.size();
    std::vector<BuildListEntry> list;
    // The result is ignored on purpose: its errors are already in the list, and the entries that
    // were read are still worth checking.
    loadBuildList(p.scenes / "build.json", list, errors);
    Runtime rt;
    int index = 0;
    for (auto& e : list) {
        // Built but never started: no behaviour runs while checking.
        Scene s(rt, index++, e.name);
        // The index has moved on even when a scene fails to load, so later scenes keep their place
        // in the list.
        if (!loadSceneFile(s, e.file, errors)) continue;
        // The engine modules read the scene's settings once it is built; what they report
        // about them counts as problems of the scene file.
        LogSink old = setLogSink([&](LogLevel level, std::string_view m) {
            if (level != LogLevel::Info)
                errors.push_back({e.file.string(), 0, 0, "", "", "", std::string(m)});
        });
        for (auto& m : s.modules()) m->afterLoad();
        // Put back before the scene checks, so only what the modules log in afterLoad becomes an
        // error.
        setLogSink(std::move(old));
        SceneCheckReport report(s, e.file.string(), list, false, errors);
        runSceneChecks(report);
    }
    std::error_code ec;
    fs::path dir = p.scenes / "templates";
    std::vector<fs::path> files;
    // Templates may sit in folders ("kit/Wall"): the name is the path below templates/.
    if (fs::is_directory(dir, ec))
        for (auto& f : fs::recursive_directory_iterator(dir, ec))
            if (f.path().extension() == ".json") files.push_back(fs::relative(f.path(), dir, ec));
    // Directory order is unspecified; sorting gives the same report order each time.
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        Scene s(rt, -1, "template check");
        // "kit/Wall.json" becomes "kit/Wall", with forward slashes on every platform.
        std::string name = (f.parent_path() / f.stem()).generic_string();
        // A scene with a single object made from the template. Writing the name through Json
        // escapes quotes and the like.
        std::string text = "{\"objects\": [{\"template\": " + Json(name).dump() + "}]}";
        std::vector<LoadError> errs;
        bool built = loadSceneText(s, text, "(check of " + f.generic_string() + ")", errs);
        // Problems inside the template name its own file; the wrapper's name only says which
        // template was being checked.
        for (auto& e : errs) errors.push_back(e);
        if (built) {
            SceneCheckReport report(s, "templates/" + f.generic_string(), list, true, errors);
            runSceneChecks(report);
        }
    }
    setDataPaths(saved);
    return static_cast<int>(errors.size() - before);
}

} // namespace gorvo
