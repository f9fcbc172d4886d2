// Buttons that can be on the screen together must not lie over each other on any of the screens
// the game is played on: a thumb that means one would press the other, and the player sees one
// covering the other (the Jump button over the intro's Skip button).
//
// Which buttons can show together: those that nothing hidden holds, and those of one hidden panel
// (a pause menu, an album page) among themselves. A button that starts hidden itself can show
// beside everything its panel shows when something in the scene holds it (the Use button, held
// by the doors and pickups that show it); one that nothing holds stays hidden in that scene.
#include "engine/core/runtime.h"
#include "engine/scene/registry.h"
#include "engine/fpkit/touch_kit.h"
#include "engine/scene/scene_checks.h"
#include "engine/ui/ui.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace gorvo {

namespace {

// The phone screens the layout has to hold on, and the desktop's default window.
constexpr Screen kScreens[] = {{2400, 1080}, {1600, 720}, {2732, 2048}, {1280, 720}};

bool isButton(const GameObject& o) {
    for (auto& c : o.components())
        if ((dynamic_cast<const Button*>(c.get()) || dynamic_cast<const VirtualButton*>(c.get())) && c->enabled())
            return true;
    return false;
}

// The nearest hidden object above `o` (not `o` itself), or nullptr: buttons shown and hidden
// together share it.
const GameObject* panelOf(const GameObject& o) {
    for (const GameObject* p = o.transform().parent(); p; p = p->transform().parent())
        if (!p->activeSelf()) return p;
    return nullptr;
}

bool isAncestor(const GameObject& up, const GameObject& o) {
    for (const GameObject* p = o.transform().parent(); p; p = p->transform().parent())
        if (p == &up) return true;
    return false;
}

// More than a pixel's overlap on both axes: buttons that only touch are fine.
bool overlap(const Rect& a, const Rect& b) {
    float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 1 && h > 1;
}

// Every object some component of another object refers to.
std::set<const GameObject*> heldObjects(const Scene& scene) {
    std::set<const GameObject*> held;
    scene.forEach([&](GameObject& o) {
        for (auto& c : o.components()) {
            const ClassInfo* info = c->classInfo();
            if (!info) continue;
            for (const FieldInfo* f : info->allFields())
                if (f->remap)
                    f->remap(*c, [&](GameObject* target) {
                        if (target && target != &o) held.insert(target);
                        return target;
                    });
        }
        return true;
    });
    return held;
}

} // namespace

GORVO_SCENE_CHECK(overlapping_buttons) {
    const Scene& scene = report.scene();
    std::vector<const GameObject*> buttons;
    std::set<const GameObject*> held;
    bool heldKnown = false;
    scene.forEach([&](GameObject& o) {
        if (!canvasOf(o) || !isButton(o)) return true;
        if (!o.activeSelf()) {
            if (!heldKnown) held = heldObjects(scene);
            heldKnown = true;
            if (!held.count(&o)) return true;
        }
        buttons.push_back(&o);
        return true;
    });
    if (buttons.size() < 2) return;

    Runtime& rt = scene.runtime();
    Screen* before = rt.service<Screen>();
    // For every pair that overlaps, the screens on which it does.
    std::map<std::pair<std::size_t, std::size_t>, std::string> found;
    for (Screen screen : kScreens) {
        rt.provide<Screen>(&screen);
        std::vector<Rect> rects;
        for (const GameObject* b : buttons) rects.push_back(screenRect(*b));
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                const GameObject &a = *buttons[i], &b = *buttons[j];
                if (panelOf(a) != panelOf(b) || isAncestor(a, b) || isAncestor(b, a)) continue;
                if (!overlap(rects[i], rects[j])) continue;
                std::string& sizes = found[{i, j}];
                sizes += (sizes.empty() ? "" : ", ") + std::to_string(screen.width) + "x" +
                         std::to_string(screen.height);
            }
    }
    rt.provide<Screen>(before);
    for (auto& [pair, sizes] : found)
        report.warn(buttons[pair.first], "UIRect", "anchoredPosition",
                    "this button overlaps " + buttons[pair.second]->path() +
                        ", and both can be on the screen at once (at " + sizes + ")");
}

} // namespace gorvo
