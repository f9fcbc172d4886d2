/*
 * Holds the registered classes and asset loaders, looks them up by name or C++ type, and turns
 * JSON values into field values with errors a scene author can read. Classes join the registry
 * through add(), after which loading, component look-up and operation calls all start from a
 * ClassInfo found there. Fields and operations are inherited by following baseType back through
 * the registry, so a base must be registered before its derived classes are queried. The readers
 * report problems through the LoadContext, and object references are handed to it to be bound
 * through a callback. A CallBinding goes through both halves: its names are checked when read, and
 * looked up again when it is invoked.
 */
#include "engine/scene/registry.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <limits>

namespace gorvo {

// Built once, on the first call, and constant afterwards. The list has exactly 32 entries, so an
// index into it is also a valid bit number in a LayerMask; index 3 is "Player" and index 11
// becomes "Layer 11".
const std::vector<std::string>& layerNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n(32);
        const char* fixed[] = {"Default", "TransparentFX", "Ignore Raycast", "Player", "Water", "UI",
                               "Enemy",   "Interaction",   "Trigger",        "Prop",   "Ground"};
        for (int i = 0; i < 32; ++i)
            n[static_cast<std::size_t>(i)] = i < 11 ? fixed[i] : "Layer " + std::to_string(i);
        return n;
    }();
    return names;
}

int layerFromName(std::string_view name) {
    const auto& n = layerNames();
    for (std::size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<int>(i);
    return -1;
}

// If two names share a number, the earlier entry wins here while valueOf() accepts both, so a
// value read by its second name is written back under its first. The pointer belongs to this
// EnumInfo and is good only while `values` is unchanged.
const char* EnumInfo::nameOf(int v) const {
    for (auto& [n, x] : values)
        if (x == v) return n.c_str();
    return nullptr;
}

// `out` is left alone when the name is unknown, which lets readEnum() keep the caller's value on
// failure.
bool EnumInfo::valueOf(std::string_view name, int& out) const {
    for (auto& [n, x] : values)
        if (n == name) {
            out = x;
            return true;
        }
    return false;
}

std::string FieldType::targetName() const {
    return detail::classNameOf(targetType);
}

std::string FieldType::describe() const {
    switch (kind) {
    case FieldKind::Bool:
        return "a bool (true or false)";
    case FieldKind::Int:
        return "an int";
    case FieldKind::Float:
        return "a number";
    case FieldKind::String:
        return "a string";
    case FieldKind::Enum: {
        // No trailing space here: the loop's first separator supplies it, so the names A and B
        // give: one of "A", "B".
        std::string s = "one of";
        if (enumInfo)
            for (std::size_t i = 0; i < enumInfo->values.size(); ++i)
                s += (i ? ", \"" : " \"") + enumInfo->values[i].first + "\"";
        return s;
    }
    case FieldKind::Vector2:
        return "a 2-vector [x, y]";
    case FieldKind::Vector3:
        return "a 3-vector [x, y, z]";
    case FieldKind::Color:
        return "a colour [r, g, b] or [r, g, b, a] or \"#rrggbb\"";
    case FieldKind::LayerMask:
        return "a layer mask (a list of layer names, or an int)";
    case FieldKind::ObjectRef:
        return "a reference to an object (a path, {\"id\": ...} or null)";
    case FieldKind::TransformRef:
        return "a reference to an object's transform (a path, {\"id\": ...} or null)";
    case FieldKind::ComponentRef:
        return "a reference to an object with a " + targetName();
    case FieldKind::TemplateRef:
        return "a template ({\"template\": NAME} or a path)";
    case FieldKind::Asset:
        return "the name of a " + target;
    case FieldKind::Call:
        return "a call {\"object\": PATH, \"class\": NAME, \"op\": OPERATION}";
    case FieldKind::Array:
        // Recurses through the element type, so a nested array describes itself level by level.
        return "an array of " + (element ? element->describe() : std::string("values"));
    }
    return "a value";
}

// ---------------------------------------------------------------- ClassInfo

const ClassInfo* ClassInfo::base() const {
    return baseType == std::type_index(typeid(void)) ? nullptr : Registry::get().find(baseType);
}

// The result is cached as pointers into the `fields` vectors of this class and its bases. Calling
// this before the bases are registered would fix a list without their fields, and adding a field
// afterwards would be missed and could leave the pointers dangling.
const std::vector<const FieldInfo*>& ClassInfo::allFields() const {
    if (!allFieldsMade_) {
        // base<B>() accepts B equal to the class itself, so the `b != this` test stops endless
        // recursion.
        if (const ClassInfo* b = base(); b && b != this) allFields_ = b->allFields();
        for (auto& f : fields) allFields_.push_back(&f);
        allFieldsMade_ = true;
    }
    return allFields_;
}

// Rebuilt on each call, unlike allFields(). An operation registered under the same name in base
// and derived class appears twice, the base's first, whereas operation() finds the derived one.
std::vector<const OperationInfo*> ClassInfo::allOperations() const {
    std::vector<const OperationInfo*> out;
    if (const ClassInfo* b = base(); b && b != this) out = b->allOperations();
    for (auto& o : operations) out.push_back(&o);
    return out;
}

// Searches this class before its base, so a derived field hides an inherited one of the same name.
const FieldInfo* ClassInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    const ClassInfo* b = base();
    return b && b != this ? b->field(n) : nullptr;
}

const OperationInfo* ClassInfo::operation(std::string_view n) const {
    for (auto& o : operations)
        if (o.name == n) return &o;
    const ClassInfo* b = base();
    return b && b != this ? b->operation(n) : nullptr;
}

bool ClassInfo::isA(std::string_view className) const {
    // A class that names itself as its base ends the walk, as does a base that is not registered.
    for (const ClassInfo* c = this; c; c = c->base() == c ? nullptr : c->base())
        if (c->name == className) return true;
    return false;
}

// ---------------------------------------------------------------- Registry

namespace {
void classify(Component& c) {
    // typeid gives the dynamic type and the match is exact: a component whose own class is
    // unregistered is left unclassified, even if its base is registered.
    const ClassInfo* info = Registry::get().find(std::type_index(typeid(c)));
    if (!info) return;
    c.setClassInfo(info, info->name.c_str());
    for (const FieldInfo* f : info->allFields())
        if (f->label) f->label(c);
}
} // namespace

Registry& Registry::get() {
    // A function-local static exists as soon as it is first asked for, so registrations running
    // during static initialisation work in whatever order the source files are initialised.
    static Registry r;
    // The comma expression makes the static's initialiser install classify() once, on the first
    // call.
    static const bool installed = (setComponentClassifier(&classify), true);
    (void)installed;
    return r;
}

void Registry::add(std::unique_ptr<ClassInfo> info) {
    // Entries are held by pointer, so a ClassInfo keeps its address as the vector grows; the
    // factories made by registerClass() capture that address. With duplicate names, find() returns
    // the one added first.
    classes_.push_back(std::move(info));
}

const ClassInfo* Registry::find(std::string_view name) const {
    for (auto& c : classes_)
        if (c->name == name) return c.get();
    return nullptr;
}

const ClassInfo* Registry::find(std::type_index type) const {
    for (auto& c : classes_)
        if (c->type == type) return c.get();
    return nullptr;
}

std::vector<const ClassInfo*> Registry::all() const {
    std::vector<const ClassInfo*> out;
    for (auto& c : classes_) out.push_back(c.get());
    // Registration order depends on static initialisation across source files, so sorting by name
    // gives callers a stable order.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return out;
}

void Registry::addAssetType(const std::string& type, AssetLoader loader) {
    assets_.emplace_back(type, std::move(loader));
}

// The returned pointer points into `assets_`, so a later addAssetType() can invalidate it. The
// first loader registered for a type is the one found.
const Registry::AssetLoader* Registry::assetLoader(const std::string& type) const {
    for (auto& [t, l] : assets_)
        if (t == type) return &l;
    return nullptr;
}

// Null also for a registered abstract class, since registerClass() leaves its `create` empty.
std::unique_ptr<Component> createComponent(std::string_view className) {
    const ClassInfo* info = Registry::get().find(className);
    return info && info->create ? info->create() : nullptr;
}

Component* findComponent(const GameObject& obj, std::string_view className) {
    // Components without class info are skipped because they have no registered name to compare.
    // Asking for a base class name also finds a derived component.
    for (auto& c : obj.components())
        if (c->alive() && c->classInfo() && c->classInfo()->isA(className)) return c.get();
    return nullptr;
}

bool invokeBinding(const CallBinding& b) {
    GameObject* o = b.target.get();
    Component* c = o ? findComponent(*o, b.className) : nullptr;
    const OperationInfo* op = c ? c->classInfo()->operation(b.operation) : nullptr;
    if (!op) {
        // Picks the first link that broke, in the order object, component, operation.
        std::string what = !o   ? "its object is gone"
                           : !c ? o->path() + " has no " + b.className
                                : b.className + " has no operation " + b.operation;
        // The key includes the object's path, so the same broken binding on two objects warns for
        // both. Once the object is gone the path is empty, and such bindings share one warning per
        // class and operation.
        logOnce("binding|" + b.className + "|" + b.operation + "|" + (o ? o->path() : ""), LogLevel::Warning,
                "cannot call " + b.className + "." + b.operation + ": " + what);
        return false;
    }
    // The lambda holds `op` and `c` by reference, so it relies on being run before this function
    // returns.
    o->scene().invoke(c, b.operation.c_str(), [&] { op->call(*c); });
    return true;
}

// Calls the operation directly and stays silent on failure, whereas invokeBinding() goes through
// the scene and logs.
bool callOperation(Component& c, std::string_view operation) {
    const ClassInfo* info = c.classInfo();
    const OperationInfo* op = info ? info->operation(operation) : nullptr;
    if (!op) return false;
    op->call(c);
    return true;
}

// ---------------------------------------------------------------- value readers

namespace detail {

std::string classNameOf(std::type_index t) {
    // The registered name comes first because GORVO_REGISTER_AS may give a class a name other than
    // its C++ one. The demangled name is the fallback: gorvo::Door becomes Door.
    if (const ClassInfo* c = Registry::get().find(t)) return c->name;
    int status = 0;
    char* name = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && name) ? name : t.name();
    // __cxa_demangle allocates its result with malloc, so the caller frees it; on failure `name`
    // is null, which free() accepts.
    std::free(name);
    auto colon = out.rfind("::");
    return colon == std::string::npos ? out : out.substr(colon + 2);
}

// The bool-returning readers share a contract: on failure they report one error, return false and
// leave `out` as it was, so a field keeps its earlier value.
bool readBool(const Json& v, LoadContext& ctx, bool& out) {
    if (!v.is_boolean()) {
        ctx.error("expected a bool (true or false)");
        return false;
    }
    out = v.get<bool>();
    return true;
}

bool readInt(const Json& v, LoadContext& ctx, int& out) {
    if (v.is_number_integer()) {
        // Read as 64 bits first so that 3000000000 is reported as out of range instead of wrapping
        // to a negative int.
        auto i = v.get<std::int64_t>();
        if (i < INT32_MIN || i > INT32_MAX) {
            ctx.error("the int is out of range");
            return false;
        }
        out = static_cast<int>(i);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // Whole numbers written as floats are accepted: 3.0 reads as 3, while 3.5 falls through to
        // the error. The magnitude test comes before the cast, which is undefined for values an
        // int cannot hold.
        if (std::floor(d) == d && std::abs(d) < 2147483647.0) {
            out = static_cast<int>(d);
            return true;
        }
    }
    ctx.error("expected an int");
    return false;
}

bool readFloat(const Json& v, LoadContext& ctx, double& out) {
    if (!v.is_number()) {
        ctx.error("expected a number");
        return false;
    }
    double d = v.get<double>();
    // Every number field is a float in the end; past its range it would be infinite.
    if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
        ctx.error("the number " + v.dump() + " is too large for a float");
        return false;
    }
    out = d;
    return true;
}

bool readString(const Json& v, LoadContext& ctx, std::string& out) {
    if (!v.is_string()) {
        ctx.error("expected a string");
        return false;
    }
    out = v.get<std::string>();
    return true;
}

namespace {
// Reports nothing, so readColor() can try another form after a failure. `out` needs room for maxN
// floats and may be partly written when this returns false.
bool readNumbers(const Json& v, std::size_t minN, std::size_t maxN, float* out) {
    if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!v[i].is_number()) return false;
        double d = v[i].get<double>();
        // Written as a negated <= so that NaN, for which comparisons are false, is rejected too.
        if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}
} // namespace

bool readVec2(const Json& v, LoadContext& ctx, Vec2& out) {
    float f[2];
    if (!readNumbers(v, 2, 2, f)) {
        ctx.error("expected a 2-vector [x, y] of numbers a float holds");
        return false;
    }
    out = {f[0], f[1]};
    return true;
}

bool readVec3(const Json& v, LoadContext& ctx, Vec3& out) {
    float f[3];
    if (!readNumbers(v, 3, 3, f)) {
        ctx.error("expected a 3-vector [x, y, z] of numbers a float holds");
        return false;
    }
    out = {f[0], f[1], f[2]};
    return true;
}

bool readColor(const Json& v, LoadContext& ctx, Color& out) {
    // Starts at 1 so that a three-number colour ends up with alpha 1.
    float f[4] = {1, 1, 1, 1};
    if (readNumbers(v, 3, 4, f)) {
        out = {f[0], f[1], f[2], f[3]};
        return true;
    }
    if (v.is_string()) {
        std::string s = v.get<std::string>();
        // The digits are checked before hex() runs because std::stoi throws on text that is not a
        // number. For "#ff8000" the pairs at 1, 3 and 5 give 255, 128 and 0, so the colour is 1,
        // about 0.502, 0, with alpha 1.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            auto hex = [&](std::size_t i) {
                return static_cast<float>(std::stoi(s.substr(i, 2), nullptr, 16)) / 255.0f;
            };
            out = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
            return true;
        }
    }
    ctx.error("expected a colour [r, g, b] or [r, g, b, a] (0..1) or \"#rrggbb\"");
    return false;
}

Json writeColor(const Color& c) {
    return Json::array({c.r, c.g, c.b, c.a});
}

bool readLayerMask(const Json& v, LoadContext& ctx, LayerMask& out) {
    if (v.is_number_integer()) {
        // An int is taken as raw bits, so -1 selects all 32 layers.
        out.bits = static_cast<std::uint32_t>(v.get<std::int64_t>());
        return true;
    }
    if (v.is_string() && v.get<std::string>() == "Everything") {
        out.bits = 0xffffffffu;
        return true;
    }
    if (v.is_array()) {
        // Gathered in a local so that an unknown name halfway leaves `out` untouched. ["Default",
        // "Water"] sets bits 0 and 4, giving 17; an empty list gives 0, no layers.
        std::uint32_t bits = 0;
        for (auto& x : v) {
            int layer = x.is_string() ? layerFromName(x.get<std::string>()) : -1;
            if (layer < 0) {
                ctx.error("unknown layer " + x.dump());
                return false;
            }
            bits |= 1u << layer;
        }
        out.bits = bits;
        return true;
    }
    ctx.error("expected a layer mask (a list of layer names, \"Everything\" or an int)");
    return false;
}

Json writeLayerMask(const LayerMask& m) {
    // The full mask gets the short form readLayerMask() knows; an empty mask becomes an empty
    // list, which reads back as 0.
    if (m.bits == 0xffffffffu) return "Everything";
    Json a = Json::array();
    for (int i = 0; i < 32; ++i)
        if (m.contains(i)) a.push_back(layerNames()[static_cast<std::size_t>(i)]);
    return a;
}

bool readEnum(const Json& v, LoadContext& ctx, const EnumInfo& e, int& out) {
    if (v.is_string() && e.valueOf(v.get<std::string>(), out)) return true;
    std::string names;
    for (std::size_t i = 0; i < e.values.size(); ++i) names += (i ? ", \"" : "\"") + e.values[i].first + "\"";
    ctx.error("expected one of " + names);
    return false;
}

// Class and operation are checked at once, while the target is set only when the context calls
// back. `out` is captured by reference and must stay at the same address until then, which is why
// Codec sizes a vector before reading its elements.
void readCall(const Json& v, LoadContext& ctx, CallBinding& out) {
    if (!v.is_object() || !v.contains("class") || !v.contains("op") || !v["class"].is_string() ||
        !v["op"].is_string()) {
        ctx.error("expected a call {\"object\": PATH, \"class\": NAME, \"op\": OPERATION}");
        return;
    }
    out.className = v["class"].get<std::string>();
    out.operation = v["op"].get<std::string>();
    const ClassInfo* cls = Registry::get().find(out.className);
    if (!cls) {
        ctx.error("unknown class " + out.className + " in the call");
        return;
    }
    if (!cls->operation(out.operation)) {
        ctx.error(out.className + " has no operation " + out.operation);
        return;
    }
    // Copied into the callback, which may run after this function's locals are gone.
    std::string className = out.className;
    // An absent "object" is treated like null: the target is left empty without an error here, and
    // invokeBinding() will warn if the call is made.
    ctx.resolveObject(v.contains("object") ? v["object"] : Json(nullptr),
                      [&out, className](GameObject* o) -> std::string {
                          out.target = o ? o->ref() : Ref<GameObject>();
                          if (o && !findComponent(*o, className))
                              return "the object " + o->path() + " has no " + className;
                          return {};
                      });
}

} // namespace detail
} // namespace gorvo
