#pragma once
// The runtime: the services every behaviour reaches (time, input, random numbers, the
// preference store, the scene list) and the frame that calls them all in order.
#include "engine/core/input.h"
#include "engine/core/random.h"
#include "engine/core/save_points.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/trace.h"

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace gorvo {

class PrefsStore;

// Builds the objects of a scene. Returns false with messages in `errors` when the scene cannot
// be built; a scene with errors is not started.
using SceneBuilder = std::function<bool(Scene&, std::vector<std::string>& errors)>;

struct SceneEntry {
    std::string name;
    SceneBuilder build;
    // False for a scene no saved progress may open (the bonus level, a test ground).
    bool continuable = true;
    // The file it is built from, for messages ("" when it is built another way).
    std::string file = {};
};

class SceneManager {
public:
    explicit SceneManager(class Runtime& rt) : runtime_(&rt) {}

    void clear() { entries_.clear(); }
    int add(SceneEntry e);
    int count() const { return static_cast<int>(entries_.size()); }
    const SceneEntry* entry(int index) const;
    // The index of the scene with this name, or -1.
    int indexOf(const std::string& name) const;

    // Asks for scene `index` to be loaded at the end of this frame: the old scene ends with all
    // its behaviours and sequences. The first request of a frame wins; an index outside the
    // list is refused with a warning.
    void load(int index);
    bool loadPending() const { return pending_ >= 0; }
    int pendingIndex() const { return pending_; }
    void clearPending() { pending_ = -1; }

    // The current scene's index and name (-1 and "" before the first load).
    int currentIndex() const;
    const std::string& currentName() const;

    // Ends the run after this frame.
    void quit();
    bool quitRequested() const { return quit_; }

private:
    Runtime* runtime_;
    std::vector<SceneEntry> entries_;
    int pending_ = -1;
    bool quit_ = false;
};

class Runtime {
public:
    explicit Runtime(std::uint64_t seed = 1);
    Runtime(const Runtime&) = delete;
    ~Runtime();

    Time& time() { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    Trace& trace() { return trace_; }
    SceneManager& scenes() { return scenes_; }
    // The preference store; set by the platform before the first scene loads.
    PrefsStore& prefs() const;
    // Takes the store as its own type (complete where it was made), so the runtime needs nothing
    // of it but the save points it holds every frame and scene change.
    template <class Store>
    void setPrefs(Store* store) {
        prefs_ = store;
        savePoints_ = store;
    }
    bool hasPrefs() const { return prefs_ != nullptr; }

    // The current scene, or nullptr before the first load.
    Scene* scene() const { return scene_.get(); }

    // Loads scene `index` at once (the start of a run). False with the builder's errors when it
    // failed; the previous scene (if any) is gone either way.
    bool loadNow(int index, std::vector<std::string>* errors = nullptr);

    // One frame of `unscaledDt` seconds, in the order written in frame_order.h.
    void frame(double unscaledDt);

    // Errors of the last scene load that failed at the end of a frame (cleared on success).
    const std::vector<std::string>& loadErrors() const { return loadErrors_; }
    // The processor time the last scene load took on this thread to build and start its scene,
    // and the real time it took (the wait; parts of it, the navigation mesh's tiles, are built on
    // several threads), in seconds.
    double lastLoadSeconds() const { return lastLoadSeconds_; }
    double lastLoadWallSeconds() const { return lastLoadWallSeconds_; }
    // Called after each scene load at the end of a frame (the windowed game returns to the
    // menu when one failed).
    std::function<void(int index, bool ok)> onSceneLoaded;
    // Called in the render phase.
    std::function<void(Scene&)> render;

    // Platform services the engine modules reach by type (ads, web links, audio device...).
    template <class S>
    void provide(S* service) {
        services_[std::type_index(typeid(S))] = service;
    }
    template <class S>
    S* service() const {
        auto it = services_.find(std::type_index(typeid(S)));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second);
    }

private:
    void runScene(Scene& scene);
    void finishFrame();

    Time time_;
    Input input_;
    Random random_;
    Trace trace_;
    SceneManager scenes_;
    PrefsStore* prefs_ = nullptr;
    SavePoints* savePoints_ = nullptr;
    std::unique_ptr<Scene> scene_;
    double physicsAccumulator_ = 0;
    std::vector<std::string> loadErrors_;
    double lastLoadSeconds_ = 0;
    double lastLoadWallSeconds_ = 0;
    bool namedLog_ = false; // this runtime named its scene in the log's messages
    std::unordered_map<std::type_index, void*> services_;
};

} // namespace gorvo
