#pragma once
// The scene loader's builder, shared by its files: loader.cpp (parsing, the scene file, assets,
// references once every object exists), loader_objects.cpp (objects, components, fields and
// template instances) and build_list.cpp (the build list and the scene checker).
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gorvo::loading {

using Ptr = Json::json_pointer;

// The paths this process loads from (dataPaths() and setDataPaths() read and write them).
DataPaths& paths();

// Names in data files (templates, assets) stay inside their folder.
bool safeName(const std::string& name);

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

// Objects nest at most this deep in one scene, templates included (the shipped scenes: 12), and
// one scene builds at most this many objects, its templates' included (the shipped scenes: under
// 1,000). Past either the build stops with a message: templates that hold several instances of
// the next would otherwise multiply without end.
inline constexpr int kMaxObjectDepth = 100;
inline constexpr std::size_t kMaxObjects = 50000;

inline const std::set<std::string> kObjectKeys = {"name",     "tag",      "active", "id",
                                                  "position", "rotation", "scale",  "components",
                                                  "children", "template", "set",    "overrides"};
inline const std::set<std::string> kOverrideKeys = {"name",  "tag", "active",     "position", "rotation",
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

    std::shared_ptr<void> loadAsset(const std::string& type, const std::string& name) override;

    // ---- building
    bool parse(Doc& doc);
    void buildScene(const Doc& doc);
    GameObject* buildDetachedTemplate(const std::string& name);
    const Doc* templateDoc(const std::string& name);

private:
    void report(const Where& w, const std::string& message);
    GameObject* buildObject(const Json& j, const Ptr& ptr, GameObject* parent, bool detachedRoot,
                            bool scopeRoot = false);
    void buildChildren(GameObject& o, const Json& kids, const Ptr& ptr);
    void applyCommon(GameObject& o, const Json& j, const Ptr& ptr, bool allowId);
    void buildComponents(GameObject& o, const Json& list, const Ptr& ptr);
    void readFields(Component& c, const ClassInfo& info, const Json& fields, const Ptr& ptr, bool hasType);
    GameObject* buildInstance(const Json& j, const Ptr& ptr, GameObject* parent, bool detachedRoot);
    void applySet(GameObject& o, const Json& set, const Ptr& ptr);
    GameObject* lookup(const Scope& scope, const Json& v, std::string& err);
    GameObject* findInScene(const std::string& path);
    void resolveAll();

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

} // namespace gorvo::loading
