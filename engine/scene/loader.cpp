#include "engine/scene/loader.h"

#include "engine/core/files.h"
#include "engine/core/json_limits.h"
#include "engine/core/log.h"
#include "engine/scene/json_lines.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_checks.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace gorvo {

namespace fs = std::filesystem;
using Ptr = Json::json_pointer;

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
    p.scenes = scenes && *scenes ? fs::path(scenes) : fs::path(GORVO_SOURCE_DIR) / "scenes";
    p.assets = assets && *assets ? fs::path(assets) : fs::path(GORVO_SOURCE_DIR) / "assets";
    return p;
}

namespace {
DataPaths& paths() {
    static DataPaths p = DataPaths::defaults();
    return p;
}

// Names in data files (templates, assets) stay inside their folder.
bool safeName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name[0] == '/' || name[0] == '\\') return false;
    if (name.find("..") != std::string::npos || name.find('\\') != std::string::npos) return false;
    return name.find('\0') == std::string::npos;
}

// One parsed data file and the way back from a value to its line.
struct Doc {
    std::string file;
    std::string text;
    Json json;
};

struct Scope {
    const Doc* doc = nullptr;
    GameObject* root = nullptr; // inside a template: its root; in a scene file: nullptr
    std::map<std::string, GameObject*>* ids = nullptr;
};

// Where a value is, for messages. The object's path is taken when a message is made, so that
// finding it costs nothing while all is well.
struct Where {
    const Doc* doc = nullptr;
    Ptr ptr;
    const GameObject* object = nullptr;
    // Class and field names: the registry's and the file's own texts, which outlive the load.
    std::string_view cls, field;
    // On the hot path of field values the pointer is `*base / key`, put together only when a
    // message needs it.
    const Ptr* base = nullptr;
    std::string_view key;

    Where() = default;
    Where(const Doc* d, Ptr p, const GameObject* o, std::string_view c, std::string_view f,
          const Ptr* b = nullptr, std::string_view k = {})
        : doc(d), ptr(std::move(p)), object(o), cls(c), field(f), base(b), key(k) {}

    std::string path() const { return object && object->alive() ? object->path() : std::string(); }
    Ptr pointer() const { return base ? *base / std::string(key) : ptr; }
    // A copy that owns its pointer, for checks that run later.
    Where owned() const {
        Where w = *this;
        w.ptr = pointer();
        w.base = nullptr;
        w.key = {};
        return w;
    }
};

struct Pending {
    Scope scope;
    Where where;
    Json value;
    std::function<std::string(GameObject*)> bind;
};

struct PendingTemplate {
    Scope scope;
    Where where;
    Json value;
    std::function<void(GameObject*)> bind;
};

std::map<std::pair<std::string, std::string>, std::shared_ptr<void>>& assetCache() {
    static std::map<std::pair<std::string, std::string>, std::shared_ptr<void>> cache;
    return cache;
}

// Objects nest at most this deep in one scene, templates included (the shipped scenes: 12), and
// one scene builds at most this many objects, its templates' included (the shipped scenes: under
// 1,000). Past either the build stops with a message: templates that hold several instances of
// the next would otherwise multiply without end.
constexpr int kMaxObjectDepth = 100;
constexpr std::size_t kMaxObjects = 50000;

const std::set<std::string> kObjectKeys = {"name",     "tag",      "active", "id",
                                           "position", "rotation", "scale",  "components",
                                           "children", "template", "set",    "overrides"};
const std::set<std::string> kOverrideKeys = {"name",  "tag", "active",     "position", "rotation",
                                             "scale", "set", "components", "children"};

class Builder : public LoadContext {
public:
    Builder(Scene& scene, std::vector<LoadError>& errors) : scene_(scene), errors_(errors) {}

    // ---- LoadContext
    void error(const std::string& message) override { report(where_, message); }

    void resolveObject(const Json& value, std::function<std::string(GameObject*)> bind) override {
        pending_.push_back({scope_, where_.owned(), value, std::move(bind)});
    }

    void resolveTemplate(const Json& value, std::function<void(GameObject*)> bind) override {
        templatesPending_.push_back({scope_, where_.owned(), value, std::move(bind)});
    }

    std::shared_ptr<void> loadAsset(const std::string& type, const std::string& name) override {
        if (!safeName(name)) {
            error("the asset name \"" + name + "\" must be a relative path inside assets/");
            return nullptr;
        }
        auto key = std::make_pair(type, name);
        auto& cache = assetCache();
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

    // ---- building
    bool parse(Doc& doc) {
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

    void buildScene(const Doc& doc) {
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
        for (std::size_t i = 0; i < objs.size(); ++i)
            buildObject(objs[i], Ptr("/objects") / i, nullptr, false);
        resolveAll();
    }

    // Builds `tmpl` (a template file's tree) outside the hierarchy; the result is what template
    // fields copy at run time.
    GameObject* buildDetachedTemplate(const std::string& name) {
        if (auto it = detachedTemplates_.find(name); it != detachedTemplates_.end()) return it->second;
        const Doc* doc = templateDoc(name);
        if (!doc) return nullptr;
        if (std::find(templateStack_.begin(), templateStack_.end(), name) != templateStack_.end()) {
            error("the template \"" + name + "\" includes itself");
            return nullptr;
        }
        templateStack_.push_back(name);
        Scope saved = scope_;
        Where savedWhere = where_;
        auto* ids = new std::map<std::string, GameObject*>();
        idMaps_.emplace_back(ids);
        scope_ = Scope{doc, nullptr, ids};
        GameObject* root = buildObject(doc->json["object"], Ptr("/object"), nullptr, true, true);
        scope_ = saved;
        where_ = savedWhere;
        templateStack_.pop_back();
        detachedTemplates_[name] = root;
        return root;
    }

    // Loads a template file (cached for this load); nullptr after reporting.
    const Doc* templateDoc(const std::string& name) {
        if (auto it = templateDocs_.find(name); it != templateDocs_.end()) return it->second.get();
        if (!safeName(name)) {
            error("the template name \"" + name + "\" must be a name inside templates/");
            return nullptr;
        }
        auto doc = std::make_unique<Doc>();
        fs::path file = paths().scenes / "templates" / (name + ".json");
        doc->file = (fs::path("templates") / (name + ".json")).string();
        if (!readWholeFile(file, doc->text)) {
            error("there is no template \"" + name + "\" (" + file.string() + ")");
            return nullptr;
        }
        if (!parse(*doc)) return nullptr;
        if (!doc->json.is_object() || !doc->json.contains("object") || !doc->json["object"].is_object()) {
            report(Where{doc.get(), Ptr(), nullptr, "", ""}, "a template file holds {\"object\": OBJECT}");
            return nullptr;
        }
        const Doc* raw = doc.get();
        templateDocs_[name] = std::move(doc);
        return raw;
    }

private:
    void report(const Where& w, const std::string& message) {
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

    // `detachedRoot`: the object is a template kept outside the hierarchy. `scopeRoot`: it is
    // the root that the references of its file are relative to.
    GameObject* buildObject(const Json& j, const Ptr& ptr, GameObject* parent, bool detachedRoot,
                            bool scopeRoot = false) {
        where_ = Where{scope_.doc, ptr, parent, "", ""};
        if (tooMuch_) return nullptr;
        if (depth_ >= kMaxObjectDepth) {
            tooMuch_ = true;
            error("objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                  " levels (templates included); the scene is not built");
            return nullptr;
        }
        if (++objects_ > kMaxObjects) {
            tooMuch_ = true;
            error("the scene builds more than " + std::to_string(kMaxObjects) +
                  " objects (templates included); the scene is not built");
            return nullptr;
        }
        struct Deeper {
            int& d;
            explicit Deeper(int& depth) : d(depth) { ++d; }
            ~Deeper() { --d; }
        } deeper(depth_);
        if (!j.is_object()) {
            error("expected an object {\"name\": ..., ...}");
            return nullptr;
        }
        if (j.contains("template")) {
            GameObject* inst = buildInstance(j, ptr, parent, detachedRoot);
            if (scopeRoot) scope_.root = inst;
            return inst;
        }

        std::string name = "Object";
        if (j.contains("name")) {
            where_.ptr = ptr / "name";
            if (j["name"].is_string() && !j["name"].get<std::string>().empty())
                name = j["name"].get<std::string>();
            else
                error("\"name\" must be a non-empty string");
        }
        GameObject& o = detachedRoot ? scene_.createDetached(name) : scene_.create(name, parent);
        if (scopeRoot) scope_.root = &o;
        where_.object = &o;
        for (auto& [k, v] : j.items())
            if (!kObjectKeys.count(k) || k == "set" || k == "overrides") {
                where_.ptr = ptr / k;
                error("unknown key \"" + k + "\" of an object");
            }
        applyCommon(o, j, ptr, true);
        if (j.contains("components")) buildComponents(o, j["components"], ptr / "components");
        if (j.contains("children")) buildChildren(o, j["children"], ptr / "children");
        return &o;
    }

    void buildChildren(GameObject& o, const Json& kids, const Ptr& ptr) {
        where_ = Where{scope_.doc, ptr, &o, "", ""};
        if (!kids.is_array()) {
            error("\"children\" must be an array of objects");
            return;
        }
        for (std::size_t i = 0; i < kids.size(); ++i) buildObject(kids[i], ptr / i, &o, false);
    }

    // name, tag, active, id, position, rotation, scale
    void applyCommon(GameObject& o, const Json& j, const Ptr& ptr, bool allowId) {
        where_ = Where{scope_.doc, ptr, &o, "", ""};
        auto str = [&](const char* key, std::string& out) {
            if (!j.contains(key)) return false;
            where_.ptr = ptr / key;
            if (!j[key].is_string()) {
                error(std::string("\"") + key + "\" must be a string");
                return false;
            }
            out = j[key].get<std::string>();
            return true;
        };
        std::string s;
        if (str("name", s) && !s.empty()) o.setName(s);
        where_.object = &o;
        if (str("tag", s)) o.initTag(s);
        if (j.contains("active")) {
            where_.ptr = ptr / "active";
            bool a = true;
            if (detail::readBool(j["active"], *this, a)) o.setActive(a);
        }
        if (allowId && str("id", s)) {
            if (scope_.ids->count(s))
                error("the id \"" + s + "\" is used twice (first by " + (*scope_.ids)[s]->path() + ")");
            else
                (*scope_.ids)[s] = &o;
        }
        Vec3 v;
        if (j.contains("position")) {
            where_.ptr = ptr / "position";
            if (detail::readVec3(j["position"], *this, v)) o.transform().setLocalPosition(v);
        }
        if (j.contains("rotation")) {
            where_.ptr = ptr / "rotation";
            if (detail::readVec3(j["rotation"], *this, v)) o.transform().setLocalEulerAngles(v);
        }
        if (j.contains("scale")) {
            where_.ptr = ptr / "scale";
            if (detail::readVec3(j["scale"], *this, v)) o.transform().setLocalScale(v);
        }
    }

    void buildComponents(GameObject& o, const Json& list, const Ptr& ptr) {
        where_ = Where{scope_.doc, ptr, &o, "", ""};
        if (!list.is_array()) {
            error("\"components\" must be an array of {\"type\": CLASS, ...fields}");
            return;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Json& c = list[i];
            Ptr cp = ptr / i;
            where_ = Where{scope_.doc, cp, &o, "", ""};
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
                error("a component is {\"type\": CLASS, ...fields}");
                continue;
            }
            std::string type = c["type"].get<std::string>();
            const ClassInfo* info = Registry::get().find(type);
            if (!info) {
                where_.ptr = cp / "type";
                error("unknown class \"" + type + "\"");
                continue;
            }
            if (!info->create) {
                where_.ptr = cp / "type";
                error("\"" + type + "\" is a base of other classes and cannot be put on an object itself");
                continue;
            }
            auto comp = info->create();
            Component& ref = o.attach(std::move(comp));
            readFields(ref, *info, c, cp, true);
        }
    }

    void readFields(Component& c, const ClassInfo& info, const Json& fields, const Ptr& ptr, bool hasType) {
        for (auto& [k, v] : fields.items()) {
            if (hasType && k == "type") continue;
            where_ = Where{scope_.doc, Ptr(), &c.object(), info.name, k, &ptr, k};
            if (k == "enabled") {
                bool e = true;
                if (detail::readBool(v, *this, e)) c.setEnabled(e);
                continue;
            }
            const FieldInfo* f = info.field(k);
            if (!f) {
                where_.field = {};
                error("unknown field \"" + k + "\"");
                continue;
            }
            f->read(c, v, *this);
        }
    }

    GameObject* buildInstance(const Json& j, const Ptr& ptr, GameObject* parent, bool detachedRoot) {
        where_.ptr = ptr / "template";
        if (!j["template"].is_string()) {
            error("\"template\" must be the name of a template file");
            return nullptr;
        }
        std::string name = j["template"].get<std::string>();
        for (auto& [k, v] : j.items())
            if (!kObjectKeys.count(k)) {
                where_.ptr = ptr / k;
                error("unknown key \"" + k + "\" of a template instance");
            }
        where_.ptr = ptr / "template";
        const Doc* doc = templateDoc(name);
        if (!doc) return nullptr;
        if (std::find(templateStack_.begin(), templateStack_.end(), name) != templateStack_.end()) {
            where_.ptr = ptr / "template";
            error("the template \"" + name + "\" includes itself");
            return nullptr;
        }
        templateStack_.push_back(name);
        Scope outer = scope_;
        auto* ids = new std::map<std::string, GameObject*>();
        idMaps_.emplace_back(ids);
        scope_ = Scope{doc, nullptr, ids};
        GameObject* root = nullptr;
        {
            const Json& tj = doc->json["object"];
            if (detachedRoot) {
                root = buildObject(tj, Ptr("/object"), nullptr, true, true);
            } else {
                root = buildObject(tj, Ptr("/object"), parent, false, true);
            }
        }
        scope_ = outer;
        templateStack_.pop_back();
        if (!root) return nullptr;

        // The instance's own values are written in the outer file.
        applyCommon(*root, j, ptr, true);
        if (j.contains("set")) applySet(*root, j["set"], ptr / "set");
        if (j.contains("overrides")) {
            where_ = Where{scope_.doc, ptr / "overrides", root, "", ""};
            const Json& ov = j["overrides"];
            if (!ov.is_object()) {
                error("\"overrides\" must be an object {\"child/path\": {...}}");
            } else {
                for (auto& [childPath, block] : ov.items()) {
                    Ptr bp = ptr / "overrides" / childPath;
                    where_ = Where{scope_.doc, bp, root, "", ""};
                    GameObject* target = childPath == "." ? root : root->transform().find(childPath);
                    if (!target) {
                        error("the template \"" + name + "\" has no child \"" + childPath + "\"");
                        continue;
                    }
                    if (!block.is_object()) {
                        error("an override is an object {\"active\": ..., \"set\": {...}}");
                        continue;
                    }
                    for (auto& [k, v] : block.items())
                        if (!kOverrideKeys.count(k)) {
                            where_.ptr = bp / k;
                            error("unknown key \"" + k + "\" of an override");
                        }
                    applyCommon(*target, block, bp, false);
                    if (block.contains("set")) applySet(*target, block["set"], bp / "set");
                    if (block.contains("components"))
                        buildComponents(*target, block["components"], bp / "components");
                    if (block.contains("children"))
                        buildChildren(*target, block["children"], bp / "children");
                }
            }
        }
        if (j.contains("components")) buildComponents(*root, j["components"], ptr / "components");
        if (j.contains("children")) buildChildren(*root, j["children"], ptr / "children");
        return root;
    }

    void applySet(GameObject& o, const Json& set, const Ptr& ptr) {
        where_ = Where{scope_.doc, ptr, &o, "", ""};
        if (!set.is_object()) {
            error("\"set\" must be an object {\"Class\": {\"field\": value}}");
            return;
        }
        for (auto& [cls, fields] : set.items()) {
            Ptr cp = ptr / cls;
            where_ = Where{scope_.doc, cp, &o, cls, ""};
            if (!Registry::get().find(cls)) {
                error("unknown class \"" + cls + "\"");
                continue;
            }
            Component* c = findComponent(o, cls);
            if (!c) {
                error("the object has no " + cls + " to set");
                continue;
            }
            if (!fields.is_object()) {
                error("expected an object of field values");
                continue;
            }
            readFields(*c, *c->classInfo(), fields, cp, false);
        }
    }

    GameObject* lookup(const Scope& scope, const Json& v, std::string& err) {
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
    GameObject* findInScene(const std::string& path) {
        if (rootsByName_.empty())
            for (GameObject* r : scene_.roots())
                if (r->alive()) rootsByName_.emplace(r->name(), r);
        auto slash = path.find('/');
        auto it = rootsByName_.find(path.substr(0, slash));
        if (it == rootsByName_.end()) return nullptr;
        if (slash == std::string::npos) return it->second;
        if (GameObject* o = it->second->transform().find(std::string_view(path).substr(slash + 1))) return o;
        // Another root of the same name may hold the rest of the path.
        return scene_.findPath(path);
    }

    void resolveAll() {
        // Resolving a template field may build a template, which adds more to both lists.
        std::size_t p = 0, t = 0;
        while (p < pending_.size() || t < templatesPending_.size()) {
            for (; t < templatesPending_.size(); ++t) {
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
                std::string bindErr = pr.bind(o);
                if (!bindErr.empty()) report(pr.where, bindErr);
            }
        }
    }

    Scene& scene_;
    std::vector<LoadError>& errors_;
    Scope scope_;
    Where where_;
    std::map<std::string, GameObject*> sceneIds_;
    std::vector<std::unique_ptr<std::map<std::string, GameObject*>>> idMaps_;
    std::vector<Pending> pending_;
    std::vector<PendingTemplate> templatesPending_;
    std::map<std::string, std::unique_ptr<Doc>> templateDocs_;
    std::map<std::string, GameObject*> detachedTemplates_;
    std::unordered_map<std::string, GameObject*> rootsByName_;
    std::vector<std::string> templateStack_;
    int depth_ = 0;
    std::size_t objects_ = 0;
    bool tooMuch_ = false;
};

} // namespace

const DataPaths& dataPaths() {
    return paths();
}
void setDataPaths(DataPaths p) {
    paths() = std::move(p);
    assetCache().clear();
}

bool loadSceneText(Scene& scene, std::string_view text, const std::string& fileName,
                   std::vector<LoadError>& errors) {
    std::size_t before = errors.size();
    Doc doc;
    doc.file = fileName;
    doc.text = std::string(text);
    Builder b(scene, errors);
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

bool loadBuildList(const fs::path& file, std::vector<BuildListEntry>& out, std::vector<LoadError>& errors) {
    std::string text;
    std::string name = file.filename().string();
    if (!readWholeFile(file, text)) {
        errors.push_back({name, 0, 0, "", "", "", "cannot read the build list " + file.string()});
        return false;
    }
    Json j;
    if (std::size_t at = jsonTooDeepAt(text); at != std::string_view::npos) {
        TextPosition p = positionOfOffset(text, at);
        errors.push_back({name, p.line, p.column, "", "", "",
                          "nested deeper than " + std::to_string(kMaxJsonDepth) + " arrays and objects"});
        return false;
    }
    try {
        j = Json::parse(text);
    } catch (const Json::parse_error& e) {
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
        if (n.empty()) fail(p / "name", "a scene's name must not be empty");
        if (!safeName(f)) {
            fail(p / "file", "the scene file \"" + f + "\" must be a relative path inside the scenes folder");
            continue;
        }
        if (!names.insert(n).second) fail(p / "name", "the scene name \"" + n + "\" is used twice");
        out.push_back({n, f, continuable});
    }
    if (out.empty() && errors.size() == before) fail(Ptr("/scenes"), "the build list has no scenes");
    return errors.size() == before;
}

namespace {
bool reported(bool ok, const std::vector<LoadError>& le, std::vector<std::string>& errs) {
    for (auto& x : le) errs.push_back(x.format());
    return ok;
}
} // namespace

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

void installBuildList(Runtime& rt, const std::vector<BuildListEntry>& list) {
    rt.scenes().clear();
    for (const BuildListEntry& e : list)
        rt.scenes().add({e.name, sceneFromFile(e.file), e.continuable, e.file.string()});
}

int checkScenes(const DataPaths& p, std::vector<LoadError>& errors) {
    DataPaths saved = dataPaths();
    setDataPaths(p);
    std::size_t before = errors.size();
    std::vector<BuildListEntry> list;
    loadBuildList(p.scenes / "build.json", list, errors);
    Runtime rt;
    int index = 0;
    for (auto& e : list) {
        // Built but never started: no behaviour runs while checking.
        Scene s(rt, index++, e.name);
        if (!loadSceneFile(s, e.file, errors)) continue;
        // The engine modules read the scene's settings once it is built; what they report
        // about them counts as problems of the scene file.
        LogSink old = setLogSink([&](LogLevel level, std::string_view m) {
            if (level != LogLevel::Info)
                errors.push_back({e.file.string(), 0, 0, "", "", "", std::string(m)});
        });
        for (auto& m : s.modules()) m->afterLoad();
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
    std::sort(files.begin(), files.end());
    for (auto& f : files) {
        Scene s(rt, -1, "template check");
        std::string name = (f.parent_path() / f.stem()).generic_string();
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
