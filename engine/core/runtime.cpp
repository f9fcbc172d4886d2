#include "engine/core/runtime.h"

#include "engine/core/log.h"

#include <ctime>
#include <stdexcept>

namespace gorvo {

// ---------------------------------------------------------------- SceneManager

int SceneManager::add(SceneEntry e) {
    entries_.push_back(std::move(e));
    return static_cast<int>(entries_.size()) - 1;
}

const SceneEntry* SceneManager::entry(int index) const {
    return index >= 0 && index < count() ? &entries_[static_cast<std::size_t>(index)] : nullptr;
}

int SceneManager::indexOf(const std::string& name) const {
    for (int i = 0; i < count(); ++i)
        if (entries_[static_cast<std::size_t>(i)].name == name) return i;
    return -1;
}

void SceneManager::load(int index) {
    if (!entry(index)) {
        logWarning("there is no scene " + std::to_string(index) + " in the build list (" +
                   std::to_string(count()) + " scenes)");
        return;
    }
    if (pending_ < 0) pending_ = index;
}

// While a builder runs inside loadNow there is no current scene yet, so this gives -1 and
// currentName gives an empty string.
int SceneManager::currentIndex() const {
    Scene* s = runtime_->scene();
    return s ? s->index() : -1;
}

const std::string& SceneManager::currentName() const {
    static const std::string none;
    Scene* s = runtime_->scene();
    return s ? s->name() : none;
}

void SceneManager::quit() {
    if (!quit_) runtime_->trace().emit("quit");
    quit_ = true;
}

// ---------------------------------------------------------------- Runtime

Runtime::Runtime(std::uint64_t seed) : random_(seed), scenes_(*this) {}

Runtime::~Runtime() {
    scene_.reset();
    if (namedLog_) setLogContext({});
}

PrefsStore& Runtime::prefs() const {
    if (!prefs_) throw std::logic_error("the runtime has no preference store");
    return *prefs_;
}

bool Runtime::loadNow(int index, std::vector<std::string>* errors) {
    // What the old scene's ending and the new one's creation save is one transaction as well.
    SavePoints::Held savePoint(savePoints_);
    const SceneEntry* e = scenes_.entry(index);
    std::vector<std::string> errs;
    // The old scene ends completely (every behaviour and sequence) before the new one begins.
    scene_.reset();
    physicsAccumulator_ = 0;
    bool ok = false;
    timespec begin{}, wallBegin{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &begin);
    clock_gettime(CLOCK_MONOTONIC, &wallBegin);
    if (!e) {
        errs.push_back("there is no scene " + std::to_string(index) + " in the build list");
    } else {
        // From here on the messages of the game are about this scene.
        setLogContext(e->file.empty() ? "scene \"" + e->name + "\"" : e->name + " (" + e->file + ")", e->name,
                      e->file);
        namedLog_ = true;
        auto scene = std::make_unique<Scene>(*this, index, e->name);
        ok = e->build ? e->build(*scene, errs) : true;
        if (ok) {
            scene_ = std::move(scene);
            trace_.emit("scene_loaded", {{"index", index}, {"name", e->name}});
            scene_->awakeAll();
            for (auto& m : scene_->modules()) m->afterLoad();
        }
    }
    timespec end{}, wallEnd{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    clock_gettime(CLOCK_MONOTONIC, &wallEnd);
    auto seconds = [](const timespec& a, const timespec& b) {
        return static_cast<double>(b.tv_sec - a.tv_sec) + static_cast<double>(b.tv_nsec - a.tv_nsec) * 1e-9;
    };
    lastLoadSeconds_ = seconds(begin, end);
    lastLoadWallSeconds_ = seconds(wallBegin, wallEnd);
    if (errors) *errors = errs;
    loadErrors_ = ok ? std::vector<std::string>{} : errs;
    return ok;
}

void Runtime::frame(double unscaledDt) {
    // Events are stamped with the time at which their frame began, the time an input script
    // names for the input that frame takes.
    trace_.setClock(time_.unscaledTime());
    time_.beginFrame(unscaledDt);
    Scene* scene = scene_.get();
    if (!scene) {
        input_.beginFrame(time_.frameCount());
        finishFrame();
        return;
    }
    runScene(*scene);
    finishFrame();
}

void Runtime::runScene(Scene& sceneRef) {
    Scene* scene = &sceneRef;
    // Everything the frame's callbacks save (a portal's progress, items and world flags; a new
    // game's cleared store) reaches the disk in one transaction when the frame's work is done.
    SavePoints::Held savePoint(savePoints_);
    scene->scheduler().setClock(time_.time(), time_.frameCount());

    scene->runStarts();

    input_.beginFrame(time_.frameCount());
    for (auto& m : scene->modules()) m->input(input_);

    physicsAccumulator_ += time_.scaledDelta();
    double step = time_.fixedDeltaTime();
    int steps = 0;
    while (physicsAccumulator_ + 1e-9 >= step && steps < time_.maxPhysicsStepsPerFrame()) {
        time_.setInPhysicsStep(true);
        scene->runPhysicsCallbacks();
        for (auto& m : scene->modules()) m->physicsStep(step);
        time_.setInPhysicsStep(false);
        physicsAccumulator_ -= step;
        ++steps;
    }
    // A long frame drops what the step cap could not take, so the game slows down rather than
    // spiralling.
    if (physicsAccumulator_ >= step) physicsAccumulator_ = 0;

    scene->runFrameCallbacks();
    scene->runSequences(time_.time(), time_.frameCount());

    double dt = time_.deltaTime();
    for (auto& m : scene->modules()) m->animate(dt);
    for (auto& m : scene->modules()) m->lateFrame(dt);

    if (render) render(*scene);

    scene->endFrame(time_.time());
}

void Runtime::finishFrame() {
    // Quitting wins over a load requested in the same frame.
    if (scenes_.quitRequested()) return;
    if (scenes_.loadPending()) {
        int index = scenes_.pendingIndex();
        // Cleared before loading, so that a load requested by the new scene's creation callbacks
        // is kept for the end of the next frame.
        scenes_.clearPending();
        bool ok = loadNow(index, nullptr);
        if (!ok)
            for (auto& e : loadErrors_) logError(e);
        if (onSceneLoaded) onSceneLoaded(index, ok);
    }
}

} // namespace gorvo
