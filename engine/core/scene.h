#pragma once
// A loaded scene: its objects in hierarchy order, the behaviours' callback lists, the timed
// sequences and the engine modules' per-scene state. A scene load replaces the whole Scene.
#include "engine/core/behaviour.h"
#include "engine/core/module.h"
#include "engine/core/object.h"
#include "engine/core/scheduler.h"

#include <exception>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace gorvo {

class Runtime;

class Scene {
public:
    Scene(Runtime& runtime, int index, std::string name);
    Scene(const Scene&) = delete;
    ~Scene();

    Runtime& runtime() const { return *runtime_; }
    int index() const { return index_; }
    const std::string& name() const { return name_; }

    // A new active object at the scene's root (or under `parent`). Its behaviours are created
    // as they are added while the object is active in the scene.
    GameObject& create(std::string name, GameObject* parent = nullptr);
    // A new object outside the hierarchy: a template that behaviours copy. It is never active,
    // never found, and its behaviours never run.
    GameObject& createDetached(std::string name);
    // Places a detached object (and everything under it) into the hierarchy; its behaviours are
    // created at once if it ends up active.
    void place(GameObject& detached, GameObject* parent = nullptr);

    const std::vector<GameObject*>& roots() const { return roots_; }
    // Every placed object in hierarchy order (depth first).
    std::vector<GameObject*> objects() const;
    // Depth-first walk; return false from fn to stop.
    void forEach(const std::function<bool(GameObject&)>& fn) const;

    // The first active object with this tag, or nullptr.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // The first active object with this name, or nullptr.
    GameObject* find(std::string_view name) const;
    // The object at "Root/child/...", active or not.
    GameObject* findPath(std::string_view path) const;

    // The first live behaviour (or component) of type T on an active object.
    template <class T>
    T* findObjectOfType() const {
        T* found = nullptr;
        forEach([&](GameObject& o) {
            if (!o.activeInHierarchy()) return true;
            if (T* t = o.get<T>()) {
                if constexpr (std::is_base_of_v<Component, T>) {
                    if (!t->enabled() && t->isBehaviour()) return true;
                }
                found = t;
                return false;
            }
            return true;
        });
        return found;
    }

    // Destroys an object with everything under it at the end of this frame.
    void destroy(GameObject& obj);
    // Destroys it once `seconds` of scaled game time have passed.
    void destroy(GameObject& obj, double seconds);
    // Destroys it now: it leaves the hierarchy, its components are disabled and destroyed and
    // every handle to it is empty at once. Its memory is freed at the end of the frame.
    void destroyNow(GameObject& obj);
    // Removes a component now (as GameObject::remove).
    void removeComponent(Component& c);

    Scheduler& scheduler() { return scheduler_; }

    // The scene's instance of an engine module, or nullptr.
    template <class M>
    M* module() const {
        auto it = moduleByType_.find(std::type_index(typeid(M)));
        return it == moduleByType_.end() ? nullptr : static_cast<M*>(it->second);
    }
    const std::vector<std::unique_ptr<SceneModule>>& modules() const { return modules_; }

    // Scene-wide settings read by the modules ("fog", "ambient", "gravity", "navigation"), as
    // loaded from the scene file; each module reads its own part (an object, or absent).
    const nlohmann::json& settings() const { return settings_; }
    void setSettings(nlohmann::json s) { settings_ = std::move(s); }

    // --- Used by the runtime's frame (frame_order.h) ---
    // Creation callbacks of everything active; queued first activations.
    void awakeAll();
    void runStarts();
    void runPhysicsCallbacks();
    void runFrameCallbacks();
    void runSequences(double clock, std::uint64_t frame);
    void endFrame(double clock);
    // Ends everything: sequences stop, components are disabled and destroyed.
    void shutdown();

    // Runs `fn` as a callback of `b`; a MissingReference or other exception stops only this
    // callback and is logged once per site.
    template <class Fn>
    void invoke(Component* c, const char* callback, Fn&& fn) {
        try {
            fn();
        } catch (...) {
            reportCallbackError(c, callback, std::current_exception());
        }
    }
    void reportCallbackError(Component* c, const char* callback, std::exception_ptr e);

    std::size_t behaviourCount() const { return frameList_.size(); }

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void adopt(GameObject& obj, GameObject* parent);
    void detachFromParent(GameObject& obj);
    void activationChanged(GameObject& obj, bool nowActive);
    void componentAdded(Component& c);
    void componentEnabledChanged(Component& c);
    void createComponent(Component& c);
    void liveChanged(Component& c);
    void killComponent(Component& c);
    void killObject(GameObject& obj);
    void queueStart(Behaviour& b);
    // Keeps the dense "runs this frame" flags of the callback lists in step with a behaviour.
    void updateRunnable(Behaviour& b);
    void compactLists();

    Runtime* runtime_;
    int index_;
    std::string name_;
    nlohmann::json settings_ = nlohmann::json::object();
    std::vector<std::unique_ptr<GameObject>> pool_;
    std::vector<GameObject*> roots_;
    // The callback lists, with one flag a behaviour saying whether it runs: the frame loop reads
    // the flags densely and touches only the behaviours that run.
    std::vector<Behaviour*> frameList_;
    std::vector<std::uint8_t> frameRun_;
    std::vector<Behaviour*> physicsList_;
    std::vector<std::uint8_t> physicsRun_;
    bool listsDirty_ = false;
    std::vector<Behaviour*> startQueue_;
    std::vector<std::unique_ptr<Component>> deadComponents_;
    std::vector<GameObject*> destroyAtEnd_;
    struct Delayed {
        double due;
        Ref<GameObject> obj;
    };
    std::vector<Delayed> delayed_;
    std::vector<std::unique_ptr<SceneModule>> modules_;
    std::unordered_map<std::type_index, SceneModule*> moduleByType_;
    Scheduler scheduler_;
    bool awake_ = false;
    bool shuttingDown_ = false;
    bool poolDirty_ = false;
};

} // namespace gorvo
