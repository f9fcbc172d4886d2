#pragma once
// Scene objects, their transforms and components. Behaviours (game classes) are components with
// callbacks; engine components (colliders, bodies, lights, ...) are components without them.
#include "engine/core/component_pool.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace gorvo {

class GameObject;
class Component;
class Behaviour;
class Scene;
class Runtime;
struct ClassInfo;

// Throws the MissingReference of GameObject::require: `on` has no live `type`.
[[noreturn]] void throwMissingComponent(const std::type_info& type, const char* label, const GameObject& on);

// Position, rotation and scale of an object relative to its parent.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& object() const { return *owner_; }
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i] : nullptr; }

    // A child by name, active or not; "a/b" walks down several levels. Nullptr when absent.
    GameObject* find(std::string_view path) const;

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);

    Vec3 position() const;
    Quat rotation() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setPositionAndRotation(Vec3 p, Quat q);

    // Degrees in 0..360, applied roll, pitch, heading.
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setEulerAngles(Vec3 e) { setRotation(eulerToQuat(e)); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(eulerToQuat(e)); }

    Vec3 forward() const { return rotation() * kForward; }
    Vec3 right() const { return rotation() * kRight; }
    Vec3 up() const { return rotation() * kUp; }
    // World scale, ignoring rotation's shear.
    Vec3 lossyScale() const;

    Mat4 localToWorld() const;
    Mat4 worldToLocal() const;
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return glm::inverse(rotation()) * world; }

    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    // Turns by Euler degrees about the object's own axes.
    void rotate(Vec3 eulerDegrees) { setLocalRotation(localRotation_ * eulerToQuat(eulerDegrees)); }

    // Moves this object under `parent` (nullptr: to the scene's root). With keepWorld the
    // object stays where it is in the world.
    void setParent(GameObject* parent, bool keepWorld = true);

    // Grows whenever this transform or any of its parents changes; engine modules compare it
    // to learn that an object moved (a static collider moved by code, for example).
    std::uint64_t worldVersion() const;
    bool isChildOf(const GameObject& ancestor) const;

private:
    friend class GameObject;
    friend class Scene;
    void touch() { ++version_; }

    GameObject* owner_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    std::uint64_t version_ = 1;
};

// Everything attached to an object: engine components and behaviours.
class Component {
public:
    Component() = default;
    // Copies carry configuration only; they belong to no object until attached.
    Component(const Component& other)
        : classInfo_(other.classInfo_), className_(other.className_), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;
    static void* operator new(std::size_t size) { return allocateComponent(size); }
    static void operator delete(void* p, std::size_t size) noexcept { freeComponent(p, size); }

    GameObject& object() const { return *object_; }
    Transform& transform() const;
    Scene& scene() const;
    Runtime& runtime() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, alive, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool alive() const { return life_->alive; }

    // A component this one cannot do without, on its own object (see GameObject::require).
    template <class T>
    T& require(const char* label) const;

    // The registered class of this component (set by the class registry's factory); nullptr for
    // a class that was never registered.
    const ClassInfo* classInfo() const { return classInfo_; }
    void setClassInfo(const ClassInfo* info, const char* className) {
        classInfo_ = info;
        className_ = className;
    }
    // The registered class name, or the C++ type's name for an unregistered class.
    std::string className() const;
    virtual bool isBehaviour() const { return false; }

    const std::shared_ptr<Life>& life() const { return life_; }

protected:
    // Engine lifecycle hooks; behaviours get the game callbacks of Behaviour on top.
    // Called once, when the object is first active in the hierarchy (whether or not enabled).
    virtual void onCreate() {}
    // Whenever the component becomes enabled with its object active, and the reverse.
    virtual void onEnable() {}
    virtual void onDisable() {}
    // Once, when it is destroyed or removed (after onDisable if it was enabled).
    virtual void onDestroy() {}

private:
    friend class GameObject;
    friend class Scene;
    GameObject* object_ = nullptr;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    const ClassInfo* classInfo_ = nullptr;
    const char* className_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false; // onEnable delivered and onDisable not yet
};

class GameObject {
public:
    GameObject(Scene& scene, std::string name);
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    Scene& scene() const { return *scene_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    // A change of tag at run time; it is traced as "tag_changed" (object, tag) when the tag
    // differs. Builders (the scene loader, copies) give an object its first tag with initTag.
    void setTag(std::string tag);
    void initTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Showing or hiding an object shows or hides everything under it; behaviours of an object
    // that becomes active are created (if they were not yet) and queued for first activation.
    void setActive(bool active);

    bool alive() const { return life_->alive; }
    Ref<GameObject> ref() { return Ref<GameObject>(this, life_); }
    const std::shared_ptr<Life>& life() const { return life_; }

    // "Root/child/grandchild", from the scene root.
    std::string path() const;

    // Attaches a component; it is created and enabled at once if the object is active.
    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    Component& attach(std::unique_ptr<Component> c);

    // Removes a component: it is disabled, destroyed, its sequences end and its handles empty.
    void remove(Component& c);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // The first live component of type T on this object, or nullptr.
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (c->alive())
                if (auto* t = as<T>(c.get())) return t;
        return nullptr;
    }
    // The first live component of type T on this object, for a caller that cannot do without it.
    // A missing one throws MissingReference naming T, this object's path and `label` (the field
    // or part that needed it); the frame logs that once per site and stops the callback there, so
    // the behaviour stands still, and tries again next time, until the piece is there.
    template <class T>
    T& require(const char* label) const {
        if (T* t = get<T>()) return *t;
        throwMissingComponent(typeid(T), label, *this);
    }
    template <class T>
    Ref<T> getRef() const {
        T* t = get<T>();
        return t ? Ref<T>(t, t->life()) : Ref<T>();
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (c->alive())
                if (auto* t = as<T>(c.get())) out.push_back(t);
        return out;
    }
    // Components of T on this object and everything under it (inactive ones too with
    // includeInactive).
    template <class T>
    std::vector<T*> getInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        collectInChildren<T>(*this, includeInactive, out);
        return out;
    }

private:
    // A class nothing derives from (final) is told by its type alone, which costs far less than
    // a dynamic_cast that fails (the UI asks every element of every canvas, every frame).
    template <class T>
    static T* as(Component* c) {
        if constexpr (std::is_final_v<T>)
            return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
        else
            return dynamic_cast<T*>(c);
    }

    friend class Scene;
    friend class Transform;
    friend class Component;

    template <class T>
    static void collectInChildren(GameObject& o, bool includeInactive, std::vector<T*>& out) {
        if (!includeInactive && !o.activeInHierarchy_) return;
        for (auto* t : o.getAll<T>()) out.push_back(t);
        for (GameObject* c : o.transform_.children_) collectInChildren<T>(*c, includeInactive, out);
    }
    void refreshActive(bool parentActive);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::shared_ptr<Life> life_ = std::make_shared<Life>();
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false; // true once placed in an active spot of the scene
    bool placed_ = false;            // in the scene's hierarchy (not a detached template)
    std::size_t poolIndex_ = 0;      // where the scene keeps it
};

template <class T>
T& Component::require(const char* label) const {
    return object().require<T>(label);
}

// Gives a component made in code (GameObject::add) its registered class, as the registry's
// factory does for components made from data. Installed by the class registry.
using ComponentClassifier = void (*)(Component&);
void setComponentClassifier(ComponentClassifier classify);

// A handle to a component (or behaviour) of any class.
template <class T>
requires std::is_base_of_v<Component, T> Ref<T> refTo(T& c) {
    return Ref<T>(&c, c.life());
}
template <class T>
requires std::is_base_of_v<Component, T> Ref<T> refTo(T* c) {
    return c ? Ref<T>(c, c->life()) : Ref<T>();
}
inline Ref<GameObject> refTo(GameObject* o) {
    return o ? o->ref() : Ref<GameObject>();
}

} // namespace gorvo
