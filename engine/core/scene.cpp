/*
 * Runs the life of a scene's objects and components, from creation through enabling, first
 * activation and repeated callbacks to disabling and destruction; a callback that throws is logged
 * and the rest go on. Death has two steps: killObject and killComponent run the ending callbacks
 * and empty the handles at once, but the memory stays until endFrame frees it, so raw pointers
 * held by the lists and loops remain valid within the frame. The callback lists pair with flag
 * arrays kept by updateRunnable and shrink only in endFrame. No creation callback runs before
 * awakeAll sets awake_.
 */
#include "engine/core/scene.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <algorithm>

namespace gorvo {

Scene::Scene(Runtime& runtime, int index, std::string name)
    : runtime_(&runtime), index_(index), name_(std::move(name)),
      scheduler_(
          [this](Behaviour* b, std::exception_ptr e) { reportCallbackError(b, "timed sequence", e); }) {
    std::vector<const SceneModuleInfo*> infos;
    for (auto& m : sceneModules()) infos.push_back(&m);
    // Equal orders keep their registration order. A module is entered in the type map as soon as
    // it is made, so a later one can already find it while being created.
    std::stable_sort(infos.begin(), infos.end(), [](auto* a, auto* b) { return a->order < b->order; });
    for (auto* info : infos) {
        auto m = info->create(*this);
        if (!m) continue;
        SceneModule& ref = *m;
        // typeid on a reference gives the concrete class, which is the key module<M>() looks up.
        moduleByType_[std::type_index(typeid(ref))] = m.get();
        modules_.push_back(std::move(m));
    }
}

Scene::~Scene() {
    shutdown();
    // Objects are freed before the modules, so component destructors run while the modules still
    // exist.
    pool_.clear();
    deadComponents_.clear();
    modules_.clear();
}

void Scene::shutdown() {
    if (shuttingDown_) return;
    shuttingDown_ = true;
    // Works on a copy of the pointers, since ending callbacks may create objects and make pool_
    // reallocate. Roots and detached templates go first and take their children with them; the
    // second pass ends whatever is still alive.
    std::vector<GameObject*> all;
    for (auto& o : pool_) all.push_back(o.get());
    for (GameObject* o : all)
        if (o->alive() && !o->transform().parent()) killObject(*o);
    for (GameObject* o : all)
        if (o->alive()) killObject(*o);
}

GameObject& Scene::create(std::string name, GameObject* parent) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *obj;
    ref.poolIndex_ = pool_.size();
    pool_.push_back(std::move(obj));
    // An object made under a detached parent is detached too: it joins the parent's children but
    // is never activated until place is called on the tree.
    ref.placed_ = parent ? parent->placed_ : true;
    adopt(ref, parent);
    if (ref.placed_) ref.refreshActive(parent ? parent->activeInHierarchy() : true);
    return ref;
}

GameObject& Scene::createDetached(std::string name) {
    auto obj = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *obj;
    ref.poolIndex_ = pool_.size();
    pool_.push_back(std::move(obj));
    ref.placed_ = false;
    return ref;
}

// Does nothing for an object that is already placed or dead, or when the parent is itself
// detached.
void Scene::place(GameObject& obj, GameObject* parent) {
    if (obj.placed_ || !obj.alive()) return;
    if (parent && !parent->placed_) return;
    std::vector<GameObject*> stack{&obj};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // The whole subtree is marked before adopt and refreshActive: adopt adds only placed
        // objects to the roots, and components are created only on placed ones.
        o->placed_ = true;
        for (GameObject* c : o->transform().children()) stack.push_back(c);
    }
    adopt(obj, parent);
    obj.refreshActive(parent ? parent->activeInHierarchy() : true);
}

void Scene::adopt(GameObject& obj, GameObject* parent) {
    obj.transform_.parent_ = parent;
    if (parent)
        parent->transform_.children_.push_back(&obj);
    else if (obj.placed_)
        roots_.push_back(&obj);
}

void Scene::detachFromParent(GameObject& obj) {
    auto& list = obj.transform_.parent_ ? obj.transform_.parent_->transform_.children_ : roots_;
    auto it = std::find(list.begin(), list.end(), &obj);
    // A detached object without a parent is in no list, so a miss is normal. Erasing keeps the
    // siblings' hierarchy order.
    if (it != list.end()) list.erase(it);
    obj.transform_.parent_ = nullptr;
}

void Scene::forEach(const std::function<bool(GameObject&)>& fn) const {
    // Depth first in hierarchy order; an explicit stack keeps deep scenes off the call stack.
    std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Checked when popped, so an object that fn destroyed earlier in the walk is skipped with
        // its subtree.
        if (!o->alive()) continue;
        if (!fn(*o)) return;
        auto& kids = o->transform().children();
        // Pushed in reverse so the first child is popped first: roots A and B, with A1 and A2
        // under A, are visited as A, A1, A2, B. The children are read after fn has run, so ones it
        // added are visited too.
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
}

std::vector<GameObject*> Scene::objects() const {
    std::vector<GameObject*> out;
    forEach([&](GameObject& o) {
        out.push_back(&o);
        return true;
    });
    return out;
}

GameObject* Scene::findWithTag(std::string_view tag) const {
    GameObject* found = nullptr;
    forEach([&](GameObject& o) {
        if (o.activeInHierarchy() && o.tag() == tag) {
            found = &o;
            return false;
        }
        return true;
    });
    return found;
}

std::vector<GameObject*> Scene::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    forEach([&](GameObject& o) {
        if (o.activeInHierarchy() && o.tag() == tag) out.push_back(&o);
        return true;
    });
    return out;
}

GameObject* Scene::find(std::string_view name) const {
    GameObject* found = nullptr;
    forEach([&](GameObject& o) {
        if (o.activeInHierarchy() && o.name() == name) {
            found = &o;
            return false;
        }
        return true;
    });
    return found;
}

// For "Root/child/leaf" the first part is "Root" and the rest, "child/leaf", is resolved below it.
// Roots may share a name, so a root where the rest is not found does not end the search.
GameObject* Scene::findPath(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (!r->alive() || r->name() != first) continue;
        if (slash == std::string_view::npos) return r;
        if (GameObject* o = r->transform().find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

// ---------------------------------------------------------------- lifecycle

void Scene::componentAdded(Component& c) {
    GameObject& o = c.object();
    if (awake_ && o.placed_ && o.activeInHierarchy()) {
        createComponent(c);
        liveChanged(c);
    }
}

void Scene::componentEnabledChanged(Component& c) {
    // Before creation the enabled flag is only stored; liveChanged reads it once the component is
    // created.
    if (c.created_) liveChanged(c);
}

void Scene::createComponent(Component& c) {
    if (c.created_ || !c.alive()) return;
    // Set before the callback, so onCreate can change activation or add components without being
    // created twice.
    c.created_ = true;
    if (c.isBehaviour()) {
        auto& b = static_cast<Behaviour&>(c);
        if (!b.inFrameList_) {
            b.inFrameList_ = true;
            b.frameIndex_ = static_cast<std::uint32_t>(frameList_.size());
            frameList_.push_back(&b);
            // Every new behaviour enters both lists with its flag at 0; updateRunnable raises it
            // once the behaviour is live, started and subscribed.
            frameRun_.push_back(0);
        }
        if (!b.inPhysicsList_) {
            b.inPhysicsList_ = true;
            b.physicsIndex_ = static_cast<std::uint32_t>(physicsList_.size());
            physicsList_.push_back(&b);
            physicsRun_.push_back(0);
        }
    }
    invoke(&c, "on creation", [&] { c.onCreate(); });
}

// A component is live when it is alive, created, enabled and on an active object. Enable and
// disable callbacks run only when that result changes, so callers may call this freely after
// touching any of the four.
void Scene::liveChanged(Component& c) {
    bool target = c.alive() && c.created_ && c.enabled_ && c.object_->activeInHierarchy();
    if (target == c.live_) return;
    // Stored before the callback: if onEnable disables its own component, the nested call sees the
    // new state and runs onDisable.
    c.live_ = target;
    if (c.isBehaviour()) updateRunnable(static_cast<Behaviour&>(c));
    if (target) {
        invoke(&c, "on enable", [&] { c.onEnable(); });
        if (c.isBehaviour()) queueStart(static_cast<Behaviour&>(c));
    } else {
        invoke(&c, "on disable", [&] { c.onDisable(); });
    }
}

void Scene::updateRunnable(Behaviour& b) {
    bool run = b.live_ && b.started_ && b.alive();
    if (b.inFrameList_) {
        frameRun_[b.frameIndex_] = run && b.subscribedFrame_;
        // A behaviour that is merely disabled keeps its place with a flag of 0. Only an
        // unsubscribed or dead one makes the lists due for compaction.
        if (!b.subscribedFrame_ || !b.alive()) listsDirty_ = true;
    }
    if (b.inPhysicsList_) {
        physicsRun_[b.physicsIndex_] = run && b.subscribedPhysics_;
        if (!b.subscribedPhysics_ || !b.alive()) listsDirty_ = true;
    }
}

// Squeezes out dead and unsubscribed behaviours in place, keeping the order, and writes each
// survivor's new index back. Dropping B from A, B, C moves C with its flag to slot 1; a stale
// index would make updateRunnable change another behaviour's flag. Must not run inside a callback
// loop, which walks the lists by index.
void Scene::compactLists() {
    auto compact = [](std::vector<Behaviour*>& list, std::vector<std::uint8_t>& run, auto keep,
                      auto setIndex) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            Behaviour* b = list[i];
            if (!keep(b)) continue;
            list[out] = b;
            run[out] = run[i];
            setIndex(b, out);
            ++out;
        }
        list.resize(out);
        run.resize(out);
    };
    compact(
        frameList_, frameRun_,
        [](Behaviour* b) {
            bool keep = b->alive() && b->subscribedFrame_;
            // Leaving the list clears this mark, so updateRunnable no longer uses the old index.
            if (!keep) b->inFrameList_ = false;
            return keep;
        },
        [](Behaviour* b, std::size_t i) { b->frameIndex_ = static_cast<std::uint32_t>(i); });
    compact(
        physicsList_, physicsRun_,
        [](Behaviour* b) {
            bool keep = b->alive() && b->subscribedPhysics_;
            if (!keep) b->inPhysicsList_ = false;
            return keep;
        },
        [](Behaviour* b, std::size_t i) { b->physicsIndex_ = static_cast<std::uint32_t>(i); });
}

void Scene::queueStart(Behaviour& b) {
    if (b.started_ || b.startQueued_) return;
    b.startQueued_ = true;
    startQueue_.push_back(&b);
}

void Scene::activationChanged(GameObject& obj, bool nowActive) {
    if (!awake_ && nowActive) return; // the scene's creation pass picks it up
    // Callbacks may add components and reallocate this vector, so it is walked by index and its
    // size is read again each time.
    auto& comps = obj.components_;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        Component& c = *comps[i];
        if (!c.alive()) continue;
        if (nowActive) {
            // The object may have been hidden again by a callback of an earlier component.
            if (!obj.activeInHierarchy()) break;
            createComponent(c);
            liveChanged(c);
        } else {
            // A disable callback may have shown the object again; the rest of this pass would then
            // be out of date.
            if (obj.activeInHierarchy()) break;
            liveChanged(c);
            // Hiding the object also stops its behaviours' sequences, which disabling a behaviour
            // alone does not do here.
            if (c.isBehaviour()) scheduler_.stopAll(static_cast<Behaviour*>(&c));
        }
    }
}

void Scene::awakeAll() {
    if (awake_) return;
    awake_ = true;
    // Creation for every component of every active object first, so that no first activation
    // (which runs at the start of the next frame) sees an uncreated neighbour.
    std::vector<Component*> comps;
    // Collected first because callbacks may change the hierarchy. Components added meanwhile are
    // created by componentAdded, as awake_ is already true.
    forEach([&](GameObject& o) {
        if (o.activeInHierarchy())
            for (auto& c : o.components_) comps.push_back(c.get());
        return true;
    });
    for (Component* c : comps)
        if (c->alive() && c->object_->activeInHierarchy()) {
            createComponent(*c);
            liveChanged(*c);
        }
}

void Scene::runStarts() {
    // Starts queued by a first activation run in the same pass.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Behaviour* b = startQueue_[i];
        // Cleared before the checks, so a behaviour skipped here because it is disabled can be
        // queued again when it is next enabled.
        b->startQueued_ = false;
        if (!b->alive() || !b->live_ || b->started_) continue;
        // Marked as started and runnable before onStart, so it takes part in this frame's
        // callbacks even if onStart throws.
        b->started_ = true;
        updateRunnable(*b);
        invoke(b, "on first activation", [&] { b->onStart(); });
    }
    startQueue_.clear();
}

void Scene::runPhysicsCallbacks() {
    // Behaviours made during the loop wait for their first activation anyway.
    std::size_t n = physicsList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The flag is read at its turn, so a behaviour disabled or destroyed by an earlier one in
        // this loop is skipped.
        if (!physicsRun_[i]) continue;
        Behaviour* b = physicsList_[i];
        try {
            b->onPhysicsStep();
        } catch (...) {
            reportCallbackError(b, "physics step", std::current_exception());
        }
        if (!b->subscribedPhysics_) updateRunnable(*b);
    }
}

void Scene::runFrameCallbacks() {
    std::size_t n = frameList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!frameRun_[i]) continue;
        Behaviour* b = frameList_[i];
        try {
            b->onFrame();
        } catch (...) {
            reportCallbackError(b, "frame", std::current_exception());
        }
        // When the subscription is off after the call, the flag drops now and the entry leaves the
        // list at the end of the frame.
        if (!b->subscribedFrame_) updateRunnable(*b);
    }
}

void Scene::runSequences(double clock, std::uint64_t frame) {
    scheduler_.run(clock, frame);
}

// Must be given a non-null exception, which it rethrows to learn its type. MissingReference is
// caught before std::exception, its base, because the label would otherwise be lost.
void Scene::reportCallbackError(Component* c, const char* callback, std::exception_ptr e) {
    std::string cls = c ? c->className() : "?";
    std::string path = c && c->object_ ? c->object_->path() : "?";
    std::string what, label;
    try {
        std::rethrow_exception(e);
    } catch (const MissingReference& m) {
        what = m.what();
        label = m.label();
    } catch (const std::exception& ex) {
        what = std::string("exception: ") + ex.what();
    } catch (...) {
        what = "unknown exception";
    }
    // A failure that repeats every frame has the same key and is logged once; another object,
    // field or message gives a new key.
    std::string site = cls + "|" + callback + "|" + path + "|" + label + "|" + what;
    // Reads like "Door on Hall, frame: missing reference to a Light (field lamp)".
    std::string msg = cls + " on " + path + ", " + callback + ": " + what;
    if (!label.empty()) msg += " (field " + label + ")";
    logOnce(site, LogLevel::Error, msg);
}

// ---------------------------------------------------------------- destruction

void Scene::destroy(GameObject& obj) {
    // Queuing an object twice is harmless, as endFrame skips those already dead. The raw pointer
    // is good enough because the queue is emptied before memory is freed.
    if (obj.alive()) destroyAtEnd_.push_back(&obj);
}

void Scene::destroy(GameObject& obj, double seconds) {
    // Held by handle, since the object may be destroyed and freed in an earlier frame than the one
    // it is due in.
    if (obj.alive()) delayed_.push_back({runtime_->time().time() + seconds, obj.ref()});
}

void Scene::destroyNow(GameObject& obj) {
    if (!obj.alive()) return;
    killObject(obj);
}

void Scene::removeComponent(Component& c) {
    if (!c.alive()) return;
    killComponent(c);
}

// The order matters: disable, stop sequences, destroy callback, and only then are the handles
// emptied, so both callbacks can still use handles to this component. One that was never created
// gets no destroy callback.
void Scene::killComponent(Component& c) {
    if (!c.alive()) return;
    if (c.live_) {
        c.live_ = false;
        invoke(&c, "on disable", [&] { c.onDisable(); });
    }
    if (c.isBehaviour()) scheduler_.stopAll(static_cast<Behaviour*>(&c));
    if (c.created_) invoke(&c, "on destroy", [&] { c.onDestroy(); });
    c.life_->alive = false;
    if (c.isBehaviour()) updateRunnable(static_cast<Behaviour&>(c));
    poolDirty_ = true;
}

void Scene::killObject(GameObject& obj) {
    if (!obj.alive()) return;
    // Children go first, so a parent's components see a consistent world while ending.
    std::vector<GameObject*> kids = obj.transform_.children_;
    for (GameObject* c : kids) killObject(*c);
    for (std::size_t i = 0; i < obj.components_.size(); ++i) killComponent(*obj.components_[i]);
    obj.activeInHierarchy_ = false;
    obj.life_->alive = false;
    poolDirty_ = true;
    // During shutdown the parent lists are left alone, as every object is ending.
    if (!shuttingDown_) detachFromParent(obj);
}

void Scene::endFrame(double clock) {
    if (!delayed_.empty()) {
        std::vector<Delayed> due;
        auto it = std::stable_partition(delayed_.begin(), delayed_.end(), [&](const Delayed& d) {
            return d.due > clock + Scheduler::kEpsilon;
        });
        // Due entries are moved out before any is destroyed, because the callbacks may add to
        // delayed_. With a delay of 2 asked at time 10, the object goes in the first frame whose
        // clock reaches 12, give or take the scheduler's tolerance.
        due.assign(it, delayed_.end());
        delayed_.erase(it, delayed_.end());
        for (auto& d : due)
            if (GameObject* o = d.obj.get()) destroyNow(*o);
    }
    // Walked by index, so objects queued by destroy callbacks during this loop end in the same
    // frame.
    for (std::size_t i = 0; i < destroyAtEnd_.size(); ++i)
        if (destroyAtEnd_[i]->alive()) destroyNow(*destroyAtEnd_[i]);
    destroyAtEnd_.clear();

    for (auto& m : modules_) m->endFrame();

    // The callback lists and the start queue drop their dead behaviours before the pool below
    // frees them; the other order would leave dangling pointers.
    if (listsDirty_) {
        listsDirty_ = false;
        compactLists();
    }
    startQueue_.erase(
        std::remove_if(startQueue_.begin(), startQueue_.end(), [](Behaviour* b) { return !b->alive(); }),
        startQueue_.end());

    if (!poolDirty_) return;
    poolDirty_ = false;
    // Free what died this frame: components first (their objects may live on), then objects.
    for (std::size_t i = 0; i < pool_.size();) {
        GameObject& o = *pool_[i];
        auto& comps = o.components_;
        if (o.alive()) {
            comps.erase(std::remove_if(comps.begin(), comps.end(), [](auto& c) { return !c->alive(); }),
                        comps.end());
            ++i;
            continue;
        }
        // The last object fills the gap and i stays put so that it is checked as well. Pool order
        // carries no meaning; hierarchy order lives in the roots and the children lists.
        std::swap(pool_[i], pool_.back());
        pool_[i]->poolIndex_ = i;
        pool_.pop_back();
    }
}

} // namespace gorvo
