/*
 * Builds the object tree from parsed JSON. buildObject makes one object, gives it its common
 * values and components and recurses into its children; an entry with "template" goes through
 * buildInstance, which builds the template's own tree and then lays the outer file's values over
 * it. Field readers get the builder as their context, through which references can be queued for
 * later binding. scope_ (the file, root and ids in force) is switched for each template and put
 * back afterwards, and where_ must be set before an error so that the message points at the right
 * value.
 */
#include "engine/core/files.h"
#include "engine/scene/loader_builder.h"

#include <algorithm>

namespace gorvo::loading {

namespace fs = std::filesystem;

// Builds `tmpl` (a template file's tree) outside the hierarchy; the result is what template
// fields copy at run time.
GameObject* Builder::buildDetachedTemplate(const std::string& name) {
    // One detached tree serves the fields that name this template during a load. A template with a
    // field that names itself ends here: that field is queued and resolved after the tree is
    // stored.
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
    // Queued references copy the Scope with its raw ids pointer, so the maps are kept until the
    // builder goes.
    idMaps_.emplace_back(ids);
    scope_ = Scope{doc, nullptr, ids};
    GameObject* root = buildObject(doc->json["object"], Ptr("/object"), nullptr, true, true);
    scope_ = saved;
    where_ = savedWhere;
    templateStack_.pop_back();
    // A null root is stored too, so a template that failed to build is not built and reported a
    // second time.
    detachedTemplates_[name] = root;
    return root;
}

// Loads a template file (cached for this load); nullptr after reporting.
const Doc* Builder::templateDoc(const std::string& name) {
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

// `detachedRoot`: the object is a template kept outside the hierarchy. `scopeRoot`: it is
// the root that the references of its file are relative to.
GameObject* Builder::buildObject(const Json& j, const Ptr& ptr, GameObject* parent, bool detachedRoot,
                                 bool scopeRoot) {
    where_ = Where{scope_.doc, ptr, parent, "", ""};
    // One message about a limit is enough: once the flag is set, the rest of the build returns
    // here silently.
    if (tooMuch_) return nullptr;
    // depth_ is 0 for a top object, so levels 0 to 99 are built and the 101st is refused. An
    // instance takes two levels, one for its entry and one for its template's root.
    if (depth_ >= kMaxObjectDepth) {
        tooMuch_ = true;
        error("objects nest deeper than " + std::to_string(kMaxObjectDepth) +
              " levels (templates included); the scene is not built");
        return nullptr;
    }
    // The count does not go down again, and an instance counts twice here as well: 25,000
    // instances of a one-object template reach 50,000, and the next entry stops the build.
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

    // With a bad name the object is still made, as "Object", so problems further inside it are
    // found in the same load.
    std::string name = "Object";
    if (j.contains("name")) {
        where_.ptr = ptr / "name";
        if (j["name"].is_string() && !j["name"].get<std::string>().empty())
            name = j["name"].get<std::string>();
        else
            error("\"name\" must be a non-empty string");
    }
    GameObject& o = detachedRoot ? scene_.createDetached(name) : scene_.create(name, parent);
    // Must come before the components and children are read: their queued references copy scope_,
    // root included.
    if (scopeRoot) scope_.root = &o;
    where_.object = &o;
    // "set" and "overrides" are in the shared key set but have a meaning only beside "template",
    // so a plain object refuses them.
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

void Builder::buildChildren(GameObject& o, const Json& kids, const Ptr& ptr) {
    where_ = Where{scope_.doc, ptr, &o, "", ""};
    if (!kids.is_array()) {
        error("\"children\" must be an array of objects");
        return;
    }
    // Only the root of a detached tree is created detached; its children are created under it in
    // the usual way.
    for (std::size_t i = 0; i < kids.size(); ++i) buildObject(kids[i], ptr / i, &o, false);
}

// name, tag, active, id, position, rotation, scale
void Builder::applyCommon(GameObject& o, const Json& j, const Ptr& ptr, bool allowId) {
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
        // The first holder keeps a repeated id. Two instances of one template do not clash, as
        // each has its own map, and an instance's own id goes into the map of the outer file.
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

void Builder::buildComponents(GameObject& o, const Json& list, const Ptr& ptr) {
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
        // Attached before its fields are read, because readFields asks the component for its
        // object.
        Component& ref = o.attach(std::move(comp));
        readFields(ref, *info, c, cp, true);
    }
}

void Builder::readFields(Component& c, const ClassInfo& info, const Json& fields, const Ptr& ptr,
                         bool hasType) {
    for (auto& [k, v] : fields.items()) {
        if (hasType && k == "type") continue;
        // The pointer stays in two parts, ptr and k, so that none is built for each field. where_
        // then refers to the caller's ptr, so it must be set anew after this method returns and
        // before another error; queued references take an owned copy.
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

GameObject* Builder::buildInstance(const Json& j, const Ptr& ptr, GameObject* parent, bool detachedRoot) {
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
    // The stack holds the templates being built: if A holds B and B holds A, it is A, B when A is
    // met again. Two instances side by side are allowed, since each name is popped after its
    // build.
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
    // From here on paths and ids belong to the outer file, so a reference in "set" is read from
    // that file's root and not from the template's.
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
                // The slash operator adds the whole path as one key: "Panel/Knob" is a single
                // token here, not two steps.
                Ptr bp = ptr / "overrides" / childPath;
                where_ = Where{scope_.doc, bp, root, "", ""};
                // Overrides are applied one by one, so each search sees the tree as the earlier
                // ones left it, with their renamed and added children.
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
                if (block.contains("children")) buildChildren(*target, block["children"], bp / "children");
            }
        }
    }
    if (j.contains("components")) buildComponents(*root, j["components"], ptr / "components");
    // Added last, so the overrides do not reach the objects listed in the instance's own
    // "children".
    if (j.contains("children")) buildChildren(*root, j["children"], ptr / "children");
    return root;
}

void Builder::applySet(GameObject& o, const Json& set, const Ptr& ptr) {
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
        // Changes a component the object already has and adds none; fields not named in the block
        // keep their present values.
        Component* c = findComponent(o, cls);
        if (!c) {
            error("the object has no " + cls + " to set");
            continue;
        }
        if (!fields.is_object()) {
            error("expected an object of field values");
            continue;
        }
        // Fields are checked against the class of the component that was found, not looked up by
        // the name written in the file.
        readFields(*c, *c->classInfo(), fields, cp, false);
    }
}

} // namespace gorvo::loading
