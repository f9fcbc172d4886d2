// Screen size, canvas scaling, anchored layout, hit tests and the draw list.
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace gorvo {

// The sibling index at each level, from the scene root down to the object. Compared element by
// element, keys sort in depth-first order: a parent [0, 2] comes before its child [0, 2, 1], and
// both before [0, 3].
std::vector<std::size_t> hierarchyKey(const Scene& scene, const GameObject& o) {
    std::vector<std::size_t> key;
    for (const GameObject* p = &o; p; p = p->transform().parent()) {
        const GameObject* parent = p->transform().parent();
        const auto& siblings = parent ? parent->transform().children() : scene.roots();
        auto it = std::find(siblings.begin(), siblings.end(), p);
        key.push_back(static_cast<std::size_t>(it - siblings.begin()));
    }
    // The climb collects the object's own index first, but the comparison needs the root's index
    // first.
    std::reverse(key.begin(), key.end());
    return key;
}

Vec2 screenSize(const Runtime& rt) {
    const Screen* s = rt.service<Screen>();
    // Without a Screen service, layout still gets a usable size.
    if (!s) return {1280, 720};
    return {static_cast<float>(s->width), static_cast<float>(s->height)};
}

// Writes to `out` only after both numbers pass every check, so a failed call leaves the old size
// in place.
bool parseScreenSize(std::string_view text, Screen& out, std::string& error) {
    auto x = text.find_first_of("xX");
    auto number = [](std::string_view s, int& v) {
        // from_chars stops at the first character that is no digit, so the end is compared too:
        // "1280x720px" fails, and so does "1280x720x2", whose second part is "720x2". A number too
        // large for an int fails through `ec`.
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        return ec == std::errc() && end == s.data() + s.size() && v > 0;
    };
    int w = 0, h = 0;
    if (x == std::string_view::npos || !number(text.substr(0, x), w) || !number(text.substr(x + 1), h)) {
        error = "the screen size \"" + std::string(text) + "\" is not WIDTHxHEIGHT in pixels (like 1280x720)";
        return false;
    }
    // The same bounds as the --screen flag's: a screen past them is no device, and a UI laid out
    // for it costs memory for nothing.
    if (w < 16 || h < 16 || w > 16384 || h > 16384) {
        error = "the screen size \"" + std::string(text) +
                "\" is outside 16 to 16384 pixels a side (WIDTHxHEIGHT, like 1280x720)";
        return false;
    }
    out.width = w;
    out.height = h;
    return true;
}

// ---------------------------------------------------------------- Canvas

float Canvas::scaleFor(const Canvas& c, Vec2 screen) {
    if (c.scaleMode == ScaleMode::ConstantPixelSize) return 1;
    Vec2 ref = c.referenceResolution;
    // Written as a negated test so that NaN is refused along with zero and negative sizes, which
    // would break the division and the logarithm below.
    if (!(ref.x > 0 && ref.y > 0)) {
        const std::string where = c.object().path();
        logOnce("canvas-ref|" + where, LogLevel::Warning,
                where + ": Canvas.referenceResolution must be two positive sizes; the canvas is not scaled");
        return 1;
    }
    if (!(screen.x > 0 && screen.y > 0)) return 1;
    float match = clampf(c.matchWidthOrHeight, 0, 1);
    // Blending logarithms makes equal and opposite ratios cancel: twice the width and half the
    // height at match 0.5 give scale 1, where a plain average would give 1.25. A match of 0
    // follows the width alone, 1 the height alone.
    float logW = std::log2(screen.x / ref.x);
    float logH = std::log2(screen.y / ref.y);
    return std::exp2(lerpf(logW, logH, match));
}

float Canvas::scaleFactor() const {
    // A nested canvas takes the scale of the outermost one; its own scale settings have no effect.
    GameObject* root = ui_detail::outermostCanvasObject(object());
    const Canvas* c = root ? root->get<Canvas>() : this;
    return scaleFor(*c, screenSize(runtime()));
}

// ---------------------------------------------------------------- layout

namespace ui_detail {

// The parent is in screen pixels, while `size` and `anchoredPosition` are in canvas units and need
// the scale. `size` is added to the span between the anchors: with a parent 1280 wide at x 0,
// anchors 0 and 1, size -40, pivot 0.5, no offset and scale 2, the width is 1280 - 80 = 1200 and
// the left edge is 640 - 600 = 40.
Rect layout(const UIRect& r, const Rect& parent, float scale) {
    Vec2 pmin = parent.min(), psize = parent.size();
    Vec2 a0 = pmin + psize * r.anchorMin;
    Vec2 a1 = pmin + psize * r.anchorMax;
    Vec2 size = (a1 - a0) + r.size * scale;
    Vec2 pivotAt = a0 + (a1 - a0) * r.pivot + r.anchoredPosition * scale;
    Vec2 min = pivotAt - size * r.pivot;
    return {min.x, min.y, size.x, size.y};
}

// Climbs to the very top and keeps the last canvas met, unlike canvasOf, which stops at the
// nearest. Null when neither the object nor any parent has one.
GameObject* outermostCanvasObject(const GameObject& o) {
    GameObject* found = nullptr;
    for (GameObject* p = const_cast<GameObject*>(&o); p; p = p->transform().parent())
        if (p->get<Canvas>()) found = p;
    return found;
}

namespace {

// A nested canvas shows only while every canvas above it is enabled too.
bool shown(const Canvas& c) {
    if (!c.isActiveAndEnabled()) return false;
    for (GameObject* p = c.object().transform().parent(); p; p = p->transform().parent())
        if (Canvas* up = p->get<Canvas>(); up && !up->enabled()) return false;
    return true;
}

// Visits a parent before its children and siblings in order, so a later visit lies above an
// earlier one; hit tests and the draw list both rely on this. A child without a UIRect hands its
// parent's rect on unchanged.
void walkTree(GameObject& o, const Rect& rect, float scale, GameObject& root, int order,
              const std::function<void(const Visit&)>& fn) {
    fn(Visit{o, rect, scale, root, order});
    for (GameObject* child : o.transform().children()) {
        // Skipping the child drops everything below it as well.
        if (!child->alive() || !child->activeInHierarchy()) continue;
        // walkElements starts a walk of its own from each shown canvas, so going on here would
        // visit these elements twice.
        if (child->get<Canvas>()) continue; // a layer of its own
        const UIRect* r = child->get<UIRect>();
        walkTree(*child, r ? layout(*r, rect, scale) : rect, scale, root, order, fn);
    }
}

} // namespace

void walkElements(const Scene& scene, const std::function<void(const Visit&)>& fn) {
    UIModule* m = scene.module<UIModule>();
    if (!m) return;
    struct Layer {
        Canvas* canvas;
        std::vector<std::size_t> key;
    };
    std::vector<Layer> layers;
    for (Canvas* c : m->canvases())
        if (shown(*c)) layers.push_back({c, hierarchyKey(scene, c->object())});
    // Lowest layer first. Sort order outweighs the hierarchy: order 0 at [1], order 0 at [0, 3]
    // and order 5 at [0] are walked as [0, 3], [1], [0], even though the last is the parent of the
    // first.
    std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) {
        if (a.canvas->sortOrder != b.canvas->sortOrder) return a.canvas->sortOrder < b.canvas->sortOrder;
        return a.key < b.key;
    });
    Vec2 screen = screenSize(scene.runtime());
    for (const Layer& l : layers) {
        GameObject& obj = l.canvas->object();
        GameObject& root = *outermostCanvasObject(obj);
        float scale = Canvas::scaleFor(*root.get<Canvas>(), screen);
        // The outermost canvas covers the screen whatever its own UIRect says; a nested one is
        // placed by the rects of its parents.
        Rect rect = &root == &obj ? Rect{0, 0, screen.x, screen.y} : screenRect(obj);
        walkTree(obj, rect, scale, root, l.canvas->sortOrder, fn);
    }
}

} // namespace ui_detail

Canvas* canvasOf(const GameObject& o) {
    for (GameObject* p = const_cast<GameObject*>(&o); p; p = p->transform().parent())
        if (Canvas* c = p->get<Canvas>()) return c;
    return nullptr;
}

// Gives pixels, and an empty rect for an object under no canvas. It must place elements just as
// walkTree does, since nested canvases start from this result.
Rect screenRect(const GameObject& o) {
    std::vector<const GameObject*> chain;
    const GameObject* root = nullptr;
    for (const GameObject* p = &o; p; p = p->transform().parent()) {
        chain.push_back(p);
        if (p->get<Canvas>()) root = p;
    }
    if (!root) return {};
    Vec2 screen = screenSize(o.scene().runtime());
    float scale = Canvas::scaleFor(*root->get<Canvas>(), screen);
    Rect rect{0, 0, screen.x, screen.y};
    // The chain runs from `o` upwards, so stepping back towards its start goes down the tree. The
    // root's own UIRect is skipped, and when `o` is the root the loop does not run and the whole
    // screen is returned.
    auto it = std::find(chain.begin(), chain.end(), root);
    // From just below the root down to `o`.
    while (it != chain.begin()) {
        --it;
        if (const UIRect* r = (*it)->get<UIRect>()) rect = ui_detail::layout(*r, rect, scale);
    }
    return rect;
}

Vec2 screenCenter(const GameObject& o) {
    return screenRect(o).center();
}

// ---------------------------------------------------------------- UIRect

namespace {
float scaleOf(const GameObject& o) {
    GameObject* root = ui_detail::outermostCanvasObject(o);
    return root ? Canvas::scaleFor(*root->get<Canvas>(), screenSize(o.scene().runtime())) : 1.0f;
}
} // namespace

// Measured in canvas units, unlike screenRect: 1200 pixels at scale 2 are 600 units. It differs
// from `size` when the anchors are apart, because the span between them counts too.
Vec2 UIRect::rectSize() const {
    if (!ui_detail::outermostCanvasObject(object())) return size;
    float s = scaleOf(object());
    return s > 0 ? screenRect(object()).size() / s : Vec2(0);
}

Vec2 UIRect::screenPosition() const {
    Rect r = screenRect(object());
    return r.min() + r.size() * pivot;
}

void UIRect::setScreenPosition(Vec2 pixels) {
    float s = scaleOf(object());
    // layout multiplies anchoredPosition by the scale, so the distance in pixels is divided by it
    // first: moving the pivot from 640 to 700 at scale 2 adds 30.
    if (s > 0) anchoredPosition += (pixels - screenPosition()) / s;
}

// ---------------------------------------------------------------- hits and drawing

namespace {

bool takesPointer(const GameObject& o) {
    for (auto& c : o.components()) {
        if (!c->alive() || !c->enabled()) continue;
        if (c->isBehaviour() || dynamic_cast<const Button*>(c.get()) || dynamic_cast<const Slider*>(c.get()))
            return true;
    }
    return false;
}

// Both pointers stay null when nothing is hit; `root` marks where pointerReceiver stops climbing.
struct Hit {
    GameObject* object = nullptr;
    GameObject* root = nullptr;
};

Hit topmostHit(const Scene& scene, Vec2 p) {
    Hit hit;
    // The walk goes from bottom to top, so each hit replaces the one before and the last to remain
    // is the topmost. The return below ends only the visit of one object, not the walk.
    ui_detail::walkElements(scene, [&](const ui_detail::Visit& v) {
        if (!v.rect.contains(p)) return;
        // The rect alone is not enough: an object with no enabled graphic that is a raycast target
        // lets the point through to what lies beneath.
        for (const Graphic* g : v.object.getAll<Graphic>())
            if (g->enabled() && g->raycastTarget) {
                hit = {&v.object, &v.root};
                return;
            }
    });
    return hit;
}

} // namespace

GameObject* hitTest(const Scene& scene, Vec2 pixels) {
    return topmostHit(scene, pixels).object;
}

// Only the topmost hit and its parents are asked. If none of them takes the pointer the result is
// null, even when a button lies underneath.
GameObject* pointerReceiver(const Scene& scene, Vec2 pixels) {
    Hit hit = topmostHit(scene, pixels);
    for (GameObject* o = hit.object; o; o = o->transform().parent()) {
        if (takesPointer(*o)) return o;
        // Tested after takesPointer, so the outermost canvas object can still receive the pointer
        // but nothing above it can.
        if (o == hit.root) break;
    }
    return nullptr;
}

GameObject* pointerOwner(const Scene& scene, int id) {
    UIModule* m = scene.module<UIModule>();
    return m ? m->owner(id) : nullptr;
}

namespace {
Color operator*(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
} // namespace

// Items come out in drawing order, back to front. They point at the scene's own objects and
// components, so the list must not outlive them.
void buildDrawList(const Scene& scene, std::vector<UIDrawItem>& out) {
    out.clear();
    ui_detail::walkElements(scene, [&](const ui_detail::Visit& v) {
        const Button* button = v.object.get<Button>();
        // The tint reaches the image and label on the button's own object only; a label on a child
        // object keeps its plain colour.
        Color tint = button && button->enabled() ? button->tint() : Color{};
        if (const Image* img = v.object.get<Image>(); img && img->enabled()) {
            UIDrawItem item;
            item.object = &v.object;
            item.image = img;
            item.rect = v.rect;
            item.color = img->color * tint;
            item.canvasSortOrder = v.sortOrder;
            out.push_back(item);
        }
        // Added after the image, so text on the same object is drawn over its picture.
        if (const Label* label = v.object.get<Label>(); label && label->enabled()) {
            UIDrawItem item;
            item.object = &v.object;
            item.label = label;
            item.rect = v.rect;
            item.color = label->color * tint;
            // Font size is in canvas units: 24 at scale 1.5 becomes 36 pixels.
            item.fontPixels = static_cast<float>(label->fontSize) * v.scale;
            item.canvasSortOrder = v.sortOrder;
            out.push_back(item);
        }
    });
}

} // namespace gorvo
