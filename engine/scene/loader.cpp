/*
 * Turns scene JSON into objects in two passes: the tree is built first while references to objects
 * and templates wait in two lists, then resolveAll binds them. loadSceneFile reads the text and
 * passes it to loadSceneText, which uses one Builder for parse and then buildScene. Problems are
 * added to the caller's error list and the build mostly goes on, so one load can report several.
 * The data paths and the asset cache are shared by the whole process and outlive a load.
 */
#include "engine/scene/loader.h"

#include "engine/core/files.h"
#include "engine/core/json_limits.h"
#include "engine/scene/json_lines.h"
#include "engine/scene/loader_builder.h"

#include <cstdlib>

namespace gorvo {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- paths and errors

std::string LoadError::format() const {
    std::string s = file;
    if (line > 0) s += ":" + std::to_string(line) + ":" + std::to_string(column);
    s += ": ";
    if (!path.empty()) s += path + ": ";
    if (!cls.empty())
        s += cls + (field.empty() ? "" : "." + field) + ": ";
    else if (!field.empty())
        s += field + ": ";
    return s + message;
}

DataPaths DataPaths::defaults() {
    DataPaths p;
    const char* scenes = std::getenv("GORVO_SCENES");
    const char* assets = std::getenv("GORVO_ASSETS");
    // A variable that is set but empty counts as unset.
    p.scenes = scenes && *scenes ? fs::path(scenes) : fs::path(GORVO_SOURCE_DIR) / "scenes";
    p.assets = assets && *assets ? fs::path(assets) : fs::path(GORVO_SOURCE_DIR) / "assets";
    return p;
}

namespace loading {

DataPaths& paths() {
    // The environment is read once, at the first call; after that only writes through this
    // reference change the paths.
    static DataPaths p = DataPaths::defaults();
    return p;
}

// Names in data files (templates, assets) stay inside their folder.
bool safeName(const std::string& name) {
    // Any ".." is refused, even inside a longer name such as "a..b", while "doors/oak" passes
    // since inner forward slashes are allowed.
    if (name.empty() || name.size() > 200 || name[0] == '/' || name[0] == '\\') return false;
    if (name.find("..") != std::string::npos || name.find('\\') != std::string::npos) return false;
    return name.find('\0') == std::string::npos;
}

std::map<std::pair<std::string, std::string>, std::shared_ptr<void>>& assetCache() {
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache;
    return cache;
}

std::shared_ptr<void> Builder::loadAsset(const std::string& type, const std::string& name) {
    if (!safeName(name)) {
        error("the asset name \"" + name + "\" must be a relative path inside assets/");
        return nullptr;
    }
    auto key = std::make_pair(type, name);
    auto& cache = assetCache();
    // Only loaded assets are cached, so a name that fails is tried and reported again at its next
    // use. The type is part of the key: one name under two types gives two entries.
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const Registry::AssetLoader* loader = Registry::get().assetLoader(type);
    if (!loader) {
        error("no loader for assets of type " + type);
        return nullptr;
    }
    std::string err;
    std::shared_ptr<void> a = (*loader)(name, err);
    if (!a) {
        error("cannot load the " + type + " \"" + name + "\"" + (err.empty() ? "" : ": " + err));
        return nullptr;
    }
    cache[key] = a;
    return a;
}

bool Builder::parse(Doc& doc) {
    if (std::size_t at = jsonTooDeepAt(doc.text); at != std::string_view::npos) {
        TextPosition p = positionOfOffset(doc.text, at);
        errors_.push_back({doc.file, p.line, p.column, "", "", "",
                           "nested deeper than " + std::to_string(kMaxJsonDepth) +
                               " arrays and objects; the file is not read"});
        return false;
    }
    try {
        doc.json = Json::parse(doc.text);
        return true;
    } catch (const Json::parse_error& e) {
        LoadError le;
        le.file = doc.file;
        // The parser counts bytes from 1, so byte 1 becomes offset 0; a byte of 0 is kept at 0, as
        // subtracting from an unsigned zero would wrap round.
        TextPosition p = positionOfOffset(doc.text, e.byte > 0 ? e.byte - 1 : 0);
        le.line = p.line;
        le.column = p.column;
        std::string what = e.what();
        if (auto k = what.find("syntax error"); k != std::string::npos) what = what.substr(k);
        le.message = "JSON " + what;
        errors_.push_back(le);
        return false;
    } catch (const Json::exception& e) {
        // A number too large for any type, for one.
        errors_.push_back({doc.file, 0, 0, "", "", "", std::string("JSON ") + e.what()});
        return false;
    }
}

void Builder::buildScene(const Doc& doc) {
    // A null root marks the scope of a scene file: lookup then reads paths from the scene's root
    // instead of a template's.
    scope_ = Scope{&doc, nullptr, &sceneIds_};
    where_ = Where{&doc, Ptr(), nullptr, "", ""};
    const Json& j = doc.json;
    if (!j.is_object()) {
        error("a scene file holds an object with \"objects\" (and optionally \"settings\")");
        return;
    }
    for (auto& [k, v] : j.items())
        if (k != "objects" && k != "settings" && k != "name") {
            where_.ptr = Ptr() / k;
            error("unknown key \"" + k + "\" (a scene has \"objects\" and \"settings\")");
        }
    if (j.contains("settings")) {
        if (j["settings"].is_object())
            scene_.setSettings(j["settings"]);
        else {
            where_.ptr = Ptr("/settings");
            error("\"settings\" must be an object");
        }
    }
    if (!j.contains("objects") || !j["objects"].is_array()) {
        where_.ptr = Ptr("/objects");
        error("a scene needs an \"objects\" array");
        return;
    }
    const Json& objs = j["objects"];
    for (std::size_t i = 0; i < objs.size(); ++i) buildObject(objs[i], Ptr("/objects") / i, nullptr, false);
    // Runs once the whole tree stands, so a reference may name an object that comes later in the
    // file.
    resolveAll();
}

void Builder::report(const Where& w, const std::string& message) {
    LoadError e;
    if (w.doc) {
        e.file = w.doc->file;
        TextPosition p = positionOf(w.doc->text, w.pointer());
        e.line = p.line;
        e.column = p.column;
    }
    e.path = w.path();
    e.cls = std::string(w.cls);
    e.field = std::string(w.field);
    e.message = message;
    errors_.push_back(std::move(e));
}

GameObject* Builder::lookup(const Scope& scope, const Json& v, std::string& err) {
    if (v.is_string()) {
        std::string p = v.get<std::string>();
        if (scope.root) {
            if (p == ".") return scope.root;
            if (GameObject* o = scope.root->transform().find(p)) return o;
            err = "no object at \"" + p + "\" in the template (paths are from the template's root)";
            return nullptr;
        }
        if (GameObject* o = findInScene(p)) return o;
        err = "no object at \"" + p + "\" (paths are from the scene's root)";
        return nullptr;
    }
    if (v.is_object() && v.size() == 1 && v.contains("id") && v["id"].is_string()) {
        std::string id = v["id"].get<std::string>();
        // Ids are held per scene file and per template instance, so a reference finds only the ids
        // of its own scope.
        auto it = scope.ids->find(id);
        if (it != scope.ids->end()) return it->second;
        err = "no object with the id \"" + id + "\"";
        return nullptr;
    }
    err = "expected a reference: a path, {\"id\": ID} or null";
    return nullptr;
}

// As Scene::findPath, with the roots looked up by name through a table made once: a scene
// of thousands of objects resolves its references without walking its roots for each.
GameObject* Builder::findInScene(const std::string& path) {
    // Filled at the first lookup, so the scene's roots must all exist by then. Of several roots
    // with one name the first keeps the entry, as emplace does not overwrite.
    if (rootsByName_.empty())
        for (GameObject* r : scene_.roots())
            if (r->alive()) rootsByName_.emplace(r->name(), r);
    auto slash = path.find('/');
    // For "Canvas/Pause/Resume" the table is asked for "Canvas" and that root for "Pause/Resume";
    // without a slash, substr yields the whole path.
    auto it = rootsByName_.find(path.substr(0, slash));
    if (it == rootsByName_.end()) return nullptr;
    if (slash == std::string::npos) return it->second;
    if (GameObject* o = it->second->transform().find(std::string_view(path).substr(slash + 1))) return o;
    // Another root of the same name may hold the rest of the path.
    return scene_.findPath(path);
}

void Builder::resolveAll() {
    // Resolving a template field may build a template, which adds more to both lists.
    std::size_t p = 0, t = 0;
    // Indexes are used because the lists can grow during the loop, which would invalidate
    // iterators. The outer loop repeats until neither list holds an unvisited entry.
    while (p < pending_.size() || t < templatesPending_.size()) {
        for (; t < templatesPending_.size(); ++t) {
            // Copied, since building a template can append to this list and move its entries.
            PendingTemplate pt = templatesPending_[t];
            scope_ = pt.scope;
            where_ = pt.where;
            if (pt.value.is_null()) {
                pt.bind(nullptr);
            } else if (pt.value.is_object() && pt.value.contains("template")) {
                if (!pt.value["template"].is_string()) {
                    error("\"template\" must be the name of a template file");
                    continue;
                }
                if (GameObject* root = buildDetachedTemplate(pt.value["template"].get<std::string>()))
                    pt.bind(root);
            } else {
                std::string err;
                GameObject* o = lookup(pt.scope, pt.value, err);
                if (o)
                    pt.bind(o);
                else
                    report(pt.where, err);
            }
        }
        for (; p < pending_.size(); ++p) {
            Pending& pr = pending_[p];
            if (pr.value.is_null()) {
                pr.bind(nullptr);
                continue;
            }
            std::string err;
            GameObject* o = lookup(pr.scope, pr.value, err);
            if (!o) {
                report(pr.where, err);
                continue;
            }
            // The object was found but the field can still refuse it; bind then returns the
            // reason, and an empty string means success.
            std::string bindErr = pr.bind(o);
            if (!bindErr.empty()) report(pr.where, bindErr);
        }
    }
}

} // namespace loading

using loading::paths;

const DataPaths& dataPaths() {
    return paths();
}
void setDataPaths(DataPaths p) {
    paths() = std::move(p);
    // The keys hold no folder, so after a change of paths a cached name could stand for a
    // different file.
    loading::assetCache().clear();
}

bool loadSceneText(Scene& scene, std::string_view text, const std::string& fileName,
                   std::vector<LoadError>& errors) {
    // The list may already hold errors from earlier loads, so growth is what counts: 3 before and
    // 3 after means success. Objects built before an error stay in the scene.
    std::size_t before = errors.size();
    // The builder and its queued references point into doc, so doc must outlive the builder's
    // work.
    loading::Doc doc;
    doc.file = fileName;
    doc.text = std::string(text);
    loading::Builder b(scene, errors);
    if (!b.parse(doc)) return false;
    b.buildScene(doc);
    return errors.size() == before;
}

bool loadSceneFile(Scene& scene, const fs::path& file, std::vector<LoadError>& errors) {
    fs::path full = file.is_absolute() ? file : paths().scenes / file;
    std::string text;
    if (!readWholeFile(full, text)) {
        errors.push_back({file.string(), 0, 0, "", "", "", "cannot read the scene file " + full.string()});
        return false;
    }
    return loadSceneText(scene, text, file.string(), errors);
}

} // namespace gorvo
