#pragma once
// The class registry: every behaviour and engine component registers once, beside its
// definition, with its name, a factory, its fields and its public operations. The scene loader,
// the validator, look-up by class name ("Doors", "LevelPortal"), UI click bindings, animation
// events and the input script all use this one registry.
//
//   class Door : public Behaviour { public: bool NeedUnlock = false; void DoSmthng(); ... };
//
//   GORVO_REGISTER(Door) {
//       c.field("NeedUnlock", &Door::NeedUnlock);
//       c.op("DoSmthng", &Door::DoSmthng);
//   }
//
// Field types are deduced from the member: bool, int, float, double, std::string, enums (give
// their names with c.field(name, member, names)), Vec2, Vec3, Color, LayerMask, Ref<GameObject>,
// Ref<Transform>, Ref<SomeComponent>, Template, Asset<A>, and std::vector of any of these.
// Registered classes must be copy-constructible, copying configuration only: copying a
// template copies its components that way, then points references into the copy.
#include "engine/core/behaviour.h"
#include "engine/core/json.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gorvo {

// A set of the 32 physics layers, by bit.
struct LayerMask {
    std::uint32_t bits = 0xffffffffu;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

// The names of the 32 layers ("Default" is layer 0). Scene files name layers; unnamed ones
// are "Layer N".
const std::vector<std::string>& layerNames();
int layerFromName(std::string_view name); // -1 when unknown

// A loaded asset (an audio clip, an animation controller, a texture) named by its file under
// assets/, shared by everything that uses it.
template <class A>
struct Asset {
    std::string name;
    std::shared_ptr<A> ptr;
    A* get() const { return ptr.get(); }
    A* operator->() const { return ptr.get(); }
    explicit operator bool() const { return ptr != nullptr; }
};

// An object that behaviours copy at run time: a template file loaded for the scene, or an
// object of the scene itself.
struct Template {
    Ref<GameObject> object;
    GameObject* get() const { return object.get(); }
    explicit operator bool() const { return object.get() != nullptr; }
};

// A call bound in the scene data: a registered operation of a behaviour of class `className`
// on `target` (a button's click, an animation event).
struct CallBinding {
    Ref<GameObject> target;
    std::string className;
    std::string operation;
};
// Runs a binding; false (after a warning once per site) when the target, the behaviour or the
// operation is missing.
bool invokeBinding(const CallBinding& b);

enum class FieldKind {
    Bool,
    Int,
    Float,
    String,
    Enum,
    Vector2,
    Vector3,
    Color,
    LayerMask,
    ObjectRef,
    TransformRef,
    ComponentRef,
    TemplateRef,
    Asset,
    Call,
    Array
};

struct EnumInfo {
    std::vector<std::pair<std::string, int>> values;
    const char* nameOf(int v) const;
    bool valueOf(std::string_view name, int& out) const;
};

struct FieldType {
    FieldKind kind = FieldKind::Int;
    std::type_index targetType = std::type_index(typeid(void)); // ComponentRef: the class
    std::string target;                       // Asset: the asset type; ComponentRef: see targetName()
    const EnumInfo* enumInfo = nullptr;       // Enum
    std::shared_ptr<const FieldType> element; // Array
    std::string describe() const;             // "a float", "an array of references to a Doors", ...
    std::string targetName() const;           // ComponentRef: the registered name of its class
};

// What the loader offers a field while it reads a value.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    // Reports a problem with the value being read.
    virtual void error(const std::string& message) = 0;
    // Resolves a reference value (a path, {"id": ...} or null) once every object exists, and
    // calls `bind` with the object (nullptr for null). `bind` returns an error message, or "".
    virtual void resolveObject(const Json& value, std::function<std::string(GameObject*)> bind) = 0;
    // Resolves a template value ({"template": "Name"}, or a reference to a scene object).
    virtual void resolveTemplate(const Json& value, std::function<void(GameObject*)> bind) = 0;
    // Loads an asset of a registered asset type by name; nullptr (after reporting) on failure.
    virtual std::shared_ptr<void> loadAsset(const std::string& type, const std::string& name) = 0;
};

// What a field needs to write a value back (references become paths).
class SaveContext {
public:
    virtual ~SaveContext() = default;
    virtual Json refTo(const GameObject* o) const = 0;
};

using RemapFn = std::function<GameObject*(GameObject*)>;

struct FieldInfo {
    std::string name;
    FieldType type;
    std::function<void(Component&, const Json&, LoadContext&)> read;
    std::function<Json(const Component&, const SaveContext&)> write;
    std::function<void(Component&, const RemapFn&)> remap; // references only
    std::function<void(Component&)> label;                 // names the handle after the field
    std::function<void(Component&, double)> setNumber;     // int and float fields (animation curves)
    std::function<double(const Component&)> getNumber;
};

struct OperationInfo {
    std::string name;
    bool startsSequence = false;
    std::function<void(Component&)> call;
};

struct ClassInfo {
    std::string name;
    std::type_index type = std::type_index(typeid(void));
    bool isBehaviour = false;
    // A registered base class whose fields and operations this one has.
    std::type_index baseType = std::type_index(typeid(void));
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    std::function<bool(const Component&)> isInstance;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;

    const ClassInfo* base() const;
    // Own and inherited, base first.
    const FieldInfo* field(std::string_view name) const;
    const OperationInfo* operation(std::string_view name) const;
    // Made once, on first use (every class is registered by then), and kept.
    const std::vector<const FieldInfo*>& allFields() const;
    std::vector<const OperationInfo*> allOperations() const;
    // This class, or one derived from it.
    bool isA(std::string_view className) const;

private:
    mutable std::vector<const FieldInfo*> allFields_;
    mutable bool allFieldsMade_ = false;
};

class Registry {
public:
    static Registry& get();
    void add(std::unique_ptr<ClassInfo> info);
    const ClassInfo* find(std::string_view name) const;
    const ClassInfo* find(std::type_index type) const;
    std::vector<const ClassInfo*> all() const;

    // Asset loaders by type name ("AudioClip", "AnimatorController", ...).
    using AssetLoader = std::function<std::shared_ptr<void>(const std::string& name, std::string& error)>;
    void addAssetType(const std::string& type, AssetLoader loader);
    const AssetLoader* assetLoader(const std::string& type) const;

private:
    std::vector<std::unique_ptr<ClassInfo>> classes_;
    std::unordered_map<std::string, const ClassInfo*> byName_;
    std::unordered_map<std::type_index, const ClassInfo*> byType_;
    std::vector<std::pair<std::string, AssetLoader>> assets_;
};

// Makes a new component of a registered class by name; nullptr when unknown.
std::unique_ptr<Component> createComponent(std::string_view className);
// The first live component on `obj` whose class is `className` or derives from it.
Component* findComponent(const GameObject& obj, std::string_view className);
// Calls a registered operation; false when the class or operation is unknown.
bool callOperation(Component& c, std::string_view operation);

// ---------------------------------------------------------------- value codecs

namespace detail {

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
    using Element = T;
};
template <class T>
struct IsAsset : std::false_type {};
template <class T>
struct IsAsset<Asset<T>> : std::true_type {
    using Target = T;
};

template <class A>
struct AssetTypeName; // specialised by each asset type: static constexpr const char* value

bool readBool(const Json& v, LoadContext& ctx, bool& out);
bool readInt(const Json& v, LoadContext& ctx, int& out);
bool readFloat(const Json& v, LoadContext& ctx, double& out);
bool readString(const Json& v, LoadContext& ctx, std::string& out);
bool readVec2(const Json& v, LoadContext& ctx, Vec2& out);
bool readVec3(const Json& v, LoadContext& ctx, Vec3& out);
bool readColor(const Json& v, LoadContext& ctx, Color& out);
bool readLayerMask(const Json& v, LoadContext& ctx, LayerMask& out);
bool readEnum(const Json& v, LoadContext& ctx, const EnumInfo& e, int& out);
void readCall(const Json& v, LoadContext& ctx, CallBinding& out);
Json writeColor(const Color& c);
Json writeLayerMask(const LayerMask& m);
std::string classNameOf(std::type_index t);

template <class M>
struct Codec {
    static FieldType type(const EnumInfo* e) {
        FieldType t;
        if constexpr (std::is_same_v<M, bool>)
            t.kind = FieldKind::Bool;
        else if constexpr (std::is_enum_v<M>) {
            t.kind = FieldKind::Enum;
            t.enumInfo = e;
        } else if constexpr (std::is_integral_v<M>)
            t.kind = FieldKind::Int;
        else if constexpr (std::is_floating_point_v<M>)
            t.kind = FieldKind::Float;
        else if constexpr (std::is_same_v<M, std::string>)
            t.kind = FieldKind::String;
        else if constexpr (std::is_same_v<M, Vec2>)
            t.kind = FieldKind::Vector2;
        else if constexpr (std::is_same_v<M, Vec3>)
            t.kind = FieldKind::Vector3;
        else if constexpr (std::is_same_v<M, Color>)
            t.kind = FieldKind::Color;
        else if constexpr (std::is_same_v<M, LayerMask>)
            t.kind = FieldKind::LayerMask;
        else if constexpr (std::is_same_v<M, Template>)
            t.kind = FieldKind::TemplateRef;
        else if constexpr (std::is_same_v<M, CallBinding>)
            t.kind = FieldKind::Call;
        else if constexpr (IsAsset<M>::value) {
            t.kind = FieldKind::Asset;
            t.target = AssetTypeName<typename IsAsset<M>::Target>::value;
        } else if constexpr (IsRef<M>::value) {
            using Target = typename IsRef<M>::Target;
            if constexpr (std::is_same_v<Target, GameObject>)
                t.kind = FieldKind::ObjectRef;
            else if constexpr (std::is_same_v<Target, Transform>)
                t.kind = FieldKind::TransformRef;
            else {
                static_assert(std::is_base_of_v<Component, Target>, "Ref fields hold objects or components");
                t.kind = FieldKind::ComponentRef;
                t.targetType = std::type_index(typeid(Target));
            }
        } else if constexpr (IsVector<M>::value) {
            t.kind = FieldKind::Array;
            t.element = std::make_shared<FieldType>(Codec<typename IsVector<M>::Element>::type(e));
        } else {
            static_assert(sizeof(M) == 0, "this member type cannot be a registered field");
        }
        return t;
    }

    static void read(M& out, const Json& v, LoadContext& ctx, const EnumInfo* e) {
        if constexpr (std::is_same_v<M, bool>)
            readBool(v, ctx, out);
        else if constexpr (std::is_enum_v<M>) {
            int i = static_cast<int>(out);
            if (readEnum(v, ctx, *e, i)) out = static_cast<M>(i);
        } else if constexpr (std::is_integral_v<M>) {
            int i = static_cast<int>(out);
            if (readInt(v, ctx, i)) out = static_cast<M>(i);
        } else if constexpr (std::is_floating_point_v<M>) {
            double d = out;
            if (readFloat(v, ctx, d)) out = static_cast<M>(d);
        } else if constexpr (std::is_same_v<M, std::string>)
            readString(v, ctx, out);
        else if constexpr (std::is_same_v<M, Vec2>)
            readVec2(v, ctx, out);
        else if constexpr (std::is_same_v<M, Vec3>)
            readVec3(v, ctx, out);
        else if constexpr (std::is_same_v<M, Color>)
            readColor(v, ctx, out);
        else if constexpr (std::is_same_v<M, LayerMask>)
            readLayerMask(v, ctx, out);
        else if constexpr (std::is_same_v<M, Template>) {
            ctx.resolveTemplate(v, [&out](GameObject* o) { out.object = o ? o->ref() : Ref<GameObject>(); });
        } else if constexpr (std::is_same_v<M, CallBinding>) {
            readCall(v, ctx, out);
        } else if constexpr (IsAsset<M>::value) {
            using A = typename IsAsset<M>::Target;
            if (v.is_null()) {
                out = {};
            } else if (!v.is_string()) {
                ctx.error("expected the name of a " + std::string(AssetTypeName<A>::value) + " (a string)");
            } else {
                out.name = v.get<std::string>();
                out.ptr = std::static_pointer_cast<A>(ctx.loadAsset(AssetTypeName<A>::value, out.name));
            }
        } else if constexpr (IsRef<M>::value) {
            using Target = typename IsRef<M>::Target;
            ctx.resolveObject(v, [&out](GameObject* o) -> std::string {
                if (!o) {
                    out = nullptr;
                    return {};
                }
                if constexpr (std::is_same_v<Target, GameObject>)
                    out = o->ref();
                else if constexpr (std::is_same_v<Target, Transform>)
                    out = Ref<Transform>(&o->transform(), o->life());
                else {
                    Target* t = o->get<Target>();
                    if (!t) return "the object " + o->path() + " has no " + classNameOf(typeid(Target));
                    out = Ref<Target>(t, t->life());
                }
                return {};
            });
        } else if constexpr (IsVector<M>::value) {
            using E = typename IsVector<M>::Element;
            if (!v.is_array()) {
                ctx.error("expected an array");
                return;
            }
            out.clear();
            // Sized once so that deferred references keep pointing at their elements.
            if constexpr (std::is_same_v<E, bool>) {
                for (auto& x : v) {
                    bool b = false;
                    readBool(x, ctx, b);
                    out.push_back(b);
                }
            } else {
                out.resize(v.size());
                for (std::size_t i = 0; i < v.size(); ++i) Codec<E>::read(out[i], v[i], ctx, e);
            }
        }
    }

    static Json write(const M& m, const SaveContext& ctx, const EnumInfo* e) {
        if constexpr (std::is_same_v<M, bool>)
            return m;
        else if constexpr (std::is_enum_v<M>) {
            const char* n = e ? e->nameOf(static_cast<int>(m)) : nullptr;
            return n ? Json(n) : Json(static_cast<int>(m));
        } else if constexpr (std::is_integral_v<M>)
            return static_cast<int>(m);
        else if constexpr (std::is_floating_point_v<M>)
            return static_cast<double>(m);
        else if constexpr (std::is_same_v<M, std::string>)
            return m;
        else if constexpr (std::is_same_v<M, Vec2>)
            return Json::array({m.x, m.y});
        else if constexpr (std::is_same_v<M, Vec3>)
            return Json::array({m.x, m.y, m.z});
        else if constexpr (std::is_same_v<M, Color>)
            return writeColor(m);
        else if constexpr (std::is_same_v<M, LayerMask>)
            return writeLayerMask(m);
        else if constexpr (std::is_same_v<M, Template>)
            return ctx.refTo(m.object.get());
        else if constexpr (std::is_same_v<M, CallBinding>)
            return Json{{"object", ctx.refTo(m.target.get())}, {"class", m.className}, {"op", m.operation}};
        else if constexpr (IsAsset<M>::value)
            return m.name.empty() ? Json(nullptr) : Json(m.name);
        else if constexpr (IsRef<M>::value) {
            using Target = typename IsRef<M>::Target;
            if constexpr (std::is_same_v<Target, GameObject>)
                return ctx.refTo(m.get());
            else if constexpr (std::is_same_v<Target, Transform>)
                return ctx.refTo(m ? &m->object() : nullptr);
            else
                return ctx.refTo(m ? &m->object() : nullptr);
        } else if constexpr (IsVector<M>::value) {
            Json a = Json::array();
            for (const auto& x : m) a.push_back(Codec<typename IsVector<M>::Element>::write(x, ctx, e));
            return a;
        }
    }

    static constexpr bool isReference() {
        if constexpr (IsRef<M>::value || std::is_same_v<M, Template> || std::is_same_v<M, CallBinding>)
            return true;
        else if constexpr (IsVector<M>::value)
            return Codec<typename IsVector<M>::Element>::isReference();
        else
            return false;
    }

    static void remap(M& m, const RemapFn& fn) {
        if constexpr (std::is_same_v<M, Template>) {
            if (GameObject* o = fn(m.object.get())) m.object = o->ref();
        } else if constexpr (std::is_same_v<M, CallBinding>) {
            if (GameObject* o = fn(m.target.get())) m.target = o->ref();
        } else if constexpr (IsRef<M>::value) {
            using Target = typename IsRef<M>::Target;
            if constexpr (std::is_same_v<Target, GameObject>) {
                if (GameObject* o = fn(m.get())) m = o->ref();
            } else if constexpr (std::is_same_v<Target, Transform>) {
                if (m)
                    if (GameObject* o = fn(&m->object())) m = Ref<Transform>(&o->transform(), o->life());
            } else {
                if (!m) return;
                GameObject* o = fn(&m->object());
                if (!o) return;
                // The component at the same position among the copy's components of that class.
                auto orig = m->object().template getAll<Target>();
                auto copies = o->template getAll<Target>();
                for (std::size_t i = 0; i < orig.size() && i < copies.size(); ++i)
                    if (orig[i] == m.get()) m = Ref<Target>(copies[i], copies[i]->life());
            }
        } else if constexpr (IsVector<M>::value) {
            if constexpr (!std::is_same_v<typename IsVector<M>::Element, bool>)
                for (auto& x : m) Codec<typename IsVector<M>::Element>::remap(x, fn);
        }
    }
};

} // namespace detail

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <class M>
    ClassBuilder& field(const char* name, M T::*member, const EnumInfo* names = nullptr) {
        using C = detail::Codec<M>;
        FieldInfo f;
        f.name = name;
        f.type = C::type(names);
        f.read = [member, names](Component& c, const Json& v, LoadContext& ctx) {
            C::read(static_cast<T&>(c).*member, v, ctx, names);
        };
        f.write = [member, names](const Component& c, const SaveContext& ctx) {
            return C::write(static_cast<const T&>(c).*member, ctx, names);
        };
        if constexpr (C::isReference())
            f.remap = [member](Component& c, const RemapFn& fn) { C::remap(static_cast<T&>(c).*member, fn); };
        if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
            f.setNumber = [member](Component& c, double v) {
                static_cast<T&>(c).*member = static_cast<M>(v);
            };
            f.getNumber = [member](const Component& c) {
                return static_cast<double>(static_cast<const T&>(c).*member);
            };
        }
        if constexpr (detail::IsRef<M>::value) {
            const char* label = name;
            f.label = [member, label](Component& c) { (static_cast<T&>(c).*member).setLabel(label); };
        }
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A number that the class keeps inside another value (the alpha of a colour): read and
    // written through the two functions, by scene files and animation curves alike.
    ClassBuilder& number(const char* name, float (*get)(const T&), void (*set)(T&, float)) {
        FieldInfo f;
        f.name = name;
        f.type.kind = FieldKind::Float;
        f.read = [get, set](Component& c, const Json& v, LoadContext& ctx) {
            double d = get(static_cast<const T&>(c));
            if (detail::readFloat(v, ctx, d)) set(static_cast<T&>(c), static_cast<float>(d));
        };
        f.write = [get](const Component& c, const SaveContext&) {
            return Json(static_cast<double>(get(static_cast<const T&>(c))));
        };
        f.setNumber = [set](Component& c, double v) { set(static_cast<T&>(c), static_cast<float>(v)); };
        f.getNumber = [get](const Component& c) { return static_cast<double>(get(static_cast<const T&>(c))); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    template <class R>
    ClassBuilder& op(const char* name, R (T::*fn)()) {
        OperationInfo o;
        o.name = name;
        if constexpr (std::is_same_v<R, Sequence>) {
            static_assert(std::is_base_of_v<Behaviour, T>, "only behaviours own timed sequences");
            o.startsSequence = true;
            o.call = [fn](Component& c) {
                T& t = static_cast<T&>(c);
                t.startSequence((t.*fn)());
            };
        } else {
            o.call = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        }
        info_.operations.push_back(std::move(o));
        return *this;
    }

    // This class also has the fields and operations of the registered class `B`.
    template <class B>
    ClassBuilder& base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.baseType = std::type_index(typeid(B));
        return *this;
    }

private:
    ClassInfo& info_;
};

// An enum's names for field(): static const EnumInfo kModes = enumNames<Mode>({{"Linear", Mode::Linear}});
template <class E>
EnumInfo enumNames(std::initializer_list<std::pair<const char*, E>> values) {
    EnumInfo info;
    for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int>(v));
    return info;
}

template <class T>
bool registerClass(const char* name, void (*describe)(ClassBuilder<T>&)) {
    static_assert(std::is_base_of_v<Component, T>);
    auto info = std::make_unique<ClassInfo>();
    ClassInfo* raw = info.get();
    info->name = name;
    info->type = std::type_index(typeid(T));
    info->isBehaviour = std::is_base_of_v<Behaviour, T>;
    // An abstract class (a shared base such as the interactive objects') registers its fields
    // and operations for the classes built on it, but cannot be made itself.
    if constexpr (!std::is_abstract_v<T>) {
        info->create = [raw]() -> std::unique_ptr<Component> {
            auto c = std::make_unique<T>();
            c->setClassInfo(raw, raw->name.c_str());
            for (const FieldInfo* f : raw->allFields())
                if (f->label) f->label(*c);
            return c;
        };
        info->clone = [](const Component& c) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(c));
        };
    }
    info->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    ClassBuilder<T> builder(*info);
    describe(builder);
    Registry::get().add(std::move(info));
    return true;
}

template <class A>
bool registerAssetType(std::function<std::shared_ptr<A>(const std::string& name, std::string& error)> load) {
    Registry::get().addAssetType(
        detail::AssetTypeName<A>::value,
        [load](const std::string& n, std::string& err) -> std::shared_ptr<void> { return load(n, err); });
    return true;
}

} // namespace gorvo

#define GORVO_REGISTER_AS(T, NAME)                                                                           \
    static void gorvoDescribe_##T(::gorvo::ClassBuilder<T>& c);                                              \
    [[maybe_unused]] static const bool gorvoRegistered_##T =                                                 \
        ::gorvo::registerClass<T>(NAME, &gorvoDescribe_##T);                                                 \
    static void gorvoDescribe_##T([[maybe_unused]] ::gorvo::ClassBuilder<T>& c)

// Registers class T under its own name; the block that follows describes its fields and
// operations through `c`.
#define GORVO_REGISTER(T) GORVO_REGISTER_AS(T, #T)

// Names an asset type for Asset<A> fields: GORVO_ASSET_TYPE(AudioClip, "AudioClip").
#define GORVO_ASSET_TYPE(A, NAME)                                                                            \
    template <>                                                                                              \
    struct gorvo::detail::AssetTypeName<A> {                                                                 \
        static constexpr const char* value = NAME;                                                           \
    }
