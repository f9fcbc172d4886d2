// Pointer routing: presses, drags and releases of each pointer go to the element that got the
// press (the rules are written in ui.h).
#include "engine/core/runtime.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_internal.h"

#include <algorithm>

namespace gorvo {

// Keeps one Press per pointer id from press to release, so later moves and the release go to the
// object that was pressed and not to whatever lies under the pointer by then. input() plays
// presses and releases in queue order, then gives each pointer still held at most one drag.
// Callbacks may destroy objects or change presses_, so objects are held as Refs and looked up
// again after user code has run.
void UIModule::addCanvas(Canvas* c) {
    if (std::find(canvases_.begin(), canvases_.end(), c) == canvases_.end()) canvases_.push_back(c);
}

void UIModule::removeCanvas(Canvas* c) {
    std::erase(canvases_, c);
}

GameObject* UIModule::owner(int pointerId) const {
    auto it = presses_.find(pointerId);
    return it == presses_.end() ? nullptr : it->second.receiver.get();
}

template <class Fn>
void UIModule::toBehaviours(GameObject* o, const char* what, Fn fn) {
    if (!o || !o->activeInHierarchy()) return;
    // Handles first: a callback may add or remove components of this object.
    std::vector<Ref<Behaviour>> targets;
    for (auto& c : o->components())
        if (c->alive() && c->isBehaviour()) targets.push_back(refTo(static_cast<Behaviour*>(c.get())));
    for (auto& r : targets) {
        Behaviour* b = r.get();
        // Asked for each target in turn, since an earlier callback may have destroyed or disabled
        // this one.
        if (b && b->isActiveAndEnabled()) scene_.invoke(b, what, [&] { fn(*b); });
    }
}

void UIModule::input(Input& in) {
    // A copy: callbacks may queue pointer events, which belong to the next frame anyway.
    const std::vector<PointerEvent> events = in.pointerEvents();
    for (const PointerEvent& e : events) {
        PointerRecord* rec = in.pointer(e.id);
        if (!rec) continue;
        switch (e.kind) {
        case PointerEvent::Down:
            press(e, *rec);
            break;
        case PointerEvent::Move:
            break; // drags are delivered once, below
        case PointerEvent::Up:
            release(e, *rec);
            break;
        }
    }
    // The ids are copied because a drag callback can change presses_ and break a loop over it;
    // each one is then looked up afresh.
    std::vector<int> ids;
    for (auto& [id, p] : presses_) ids.push_back(id);
    for (int id : ids) {
        auto it = presses_.find(id);
        PointerRecord* rec = in.pointer(id);
        if (it == presses_.end() || !rec || !rec->pressed) continue;
        if (rec->position != it->second.lastPosition) drag(id, it->second, rec->position, *rec);
    }
}

void UIModule::press(const PointerEvent& e, PointerRecord& rec) {
    if (auto old = presses_.find(e.id); old != presses_.end()) {
        // A second press without a release replaces the first. Without this erase the old button
        // would stay Pressed.
        if (Button* b = old->second.button.get()) b->pressedBy_.erase(e.id);
        presses_.erase(old);
    }
    GameObject* target = pointerReceiver(scene_, e.position);
    if (!target) return;
    Press p;
    p.receiver = target->ref();
    p.lastPosition = e.position;
    Button* button = target->get<Button>();
    Slider* slider = target->get<Slider>();
    if (button && button->enabled()) {
        p.button = refTo(button);
        // The button is remembered even when not interactable, so one that is switched on during
        // the hold can still click on release.
        if (button->interactable) button->pressedBy_.insert(e.id);
    }
    if (slider && slider->enabled()) p.slider = refTo(slider);
    // Stored before any callback runs, so owner() already names the receiver inside them.
    presses_[e.id] = p;
    if (slider && slider->enabled() && slider->interactable)
        scene_.invoke(slider, "slider press", [&] { slider->setFromScreenPoint(e.position); });
    toBehaviours(target, "onPointerDown", [&](Behaviour& b) { b.onPointerDown(rec); });
}

void UIModule::drag(int id, Press& p, Vec2 position, PointerRecord& rec) {
    p.lastPosition = position;
    // `p` lives in presses_, and the slider's listeners may cause its entry to be erased; the copy
    // stays usable for the last call.
    Ref<GameObject> receiver = p.receiver;
    if (Button* b = p.button.get()) {
        // Asking for the receiver, not just the rectangle, means a button covered by another
        // element no longer counts as held over.
        bool over =
            b->interactable && b->isActiveAndEnabled() && pointerReceiver(scene_, position) == &b->object();
        if (over)
            b->pressedBy_.insert(id);
        else
            b->pressedBy_.erase(id);
    }
    if (Slider* s = p.slider.get(); s && s->isActiveAndEnabled() && s->interactable)
        scene_.invoke(s, "slider drag", [&] { s->setFromScreenPoint(position); });
    toBehaviours(receiver.get(), "onPointerDrag", [&](Behaviour& b) { b.onPointerDrag(rec); });
}

void UIModule::release(const PointerEvent& e, PointerRecord& rec) {
    auto it = presses_.find(e.id);
    if (it == presses_.end()) return;
    // A move and a release in the same frame would skip the later drag loop, so the final position
    // is delivered here first.
    if (e.position != it->second.lastPosition) drag(e.id, it->second, e.position, rec);
    // The press may have ended inside the drag's callbacks (a scene rebuilt under it).
    it = presses_.find(e.id);
    if (it == presses_.end()) return;
    Press p = it->second;
    // Erased before onPointerUp, so the pointer has no owner while those callbacks run.
    presses_.erase(it);
    if (Button* b = p.button.get()) b->pressedBy_.erase(e.id);
    toBehaviours(p.receiver.get(), "onPointerUp", [&](Behaviour& b) { b.onPointerUp(rec); });
    // Fetched again because onPointerUp may have destroyed the button.
    Button* b = p.button.get();
    if (b && b->isActiveAndEnabled() && b->interactable &&
        pointerReceiver(scene_, e.position) == &b->object())
        b->click();
}

namespace {
[[maybe_unused]] const bool kRegistered = registerSceneModule(
    {"ui", 100, [](Scene& s) -> std::unique_ptr<SceneModule> { return std::make_unique<UIModule>(s); }});
} // namespace

} // namespace gorvo
