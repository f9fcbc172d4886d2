#pragma once
// The retained UI: canvases, rectangles laid out by anchors, images, text labels, buttons and
// sliders, and the routing of pointers (mouse, fingers) to them. Nothing here draws: a renderer
// walks buildDrawList() once per frame. docs/ui.md tells scene designers how to lay UI out.
//
// Coordinates: screen pixels with the origin at the bottom left, the same as the pointer
// records of engine/core/input.h. Sizes and positions on a UIRect are canvas units; a canvas
// turns them into pixels by its scale factor (1 when the screen has the canvas's reference
// resolution).
//
// Pointer routing (the input phase, see frame_order.h), each pointer id on its own:
//  - A press goes to the topmost element under the pointer that takes pointer events: a Graphic
//    (Image or Label) with raycastTarget on, enabled, on an active object, under an enabled
//    canvas. Canvases with a higher sort order are above; within one, later in hierarchy order
//    is above. The press is handled by the nearest object from that element up to its canvas
//    that has an enabled Button, Slider or behaviour; if there is none the press is swallowed.
//  - That object keeps the pointer until it is released: its behaviours get onPointerDown, then
//    onPointerDrag once per frame in which the pointer moved (after all of the frame's moves,
//    with the live record), and onPointerUp. A hidden or disabled receiver gets nothing more.
//  - A Button clicks when the release lands on it again (the release point's press would go to
//    the same object); the behaviours' onPointerUp run first. A Slider takes its value from the
//    pointer on press and on every drag.
#include "engine/core/behaviour.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui_event.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace gorvo {

class Runtime;
class Scene;

// The size of the screen (or window) in pixels. The platform owns one and provides it with
// runtime.provide<Screen>(&screen), updating it when the window is resized; without one the UI
// lays out for 1280x720 (the headless default).
struct Screen {
    int width = 1280;
    int height = 720;
};
Vec2 screenSize(const Runtime& rt);
// Reads "WxH" (the --screen option: "1920x1080"); false with a message when it is not two
// positive whole numbers.
bool parseScreenSize(std::string_view text, Screen& out, std::string& error);

// A rectangle in pixels, origin bottom left.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included; an empty or negative rectangle contains nothing.
    bool contains(Vec2 p) const {
        return width > 0 && height > 0 && p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The root of a piece of UI: everything under it is laid out in its rectangle, which covers the
// whole screen. A canvas under another canvas is laid out like any element of its parent but
// is a layer of its own with its own sort order.
class Canvas final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    // The screen size the layout was designed for, pixels.
    Vec2 referenceResolution{1280, 720};
    // 0 follows the screen's width, 1 its height, between them a blend (on a log scale, so that
    // half way between a screen twice as wide and one as high gives 1.41 rather than 1.5).
    float matchWidthOrHeight = 0.5f;
    // Canvases with a higher order are drawn above and take presses first.
    int sortOrder = 0;

    // Pixels per canvas unit of `c` (a canvas on an object) on a screen of this size.
    static float scaleFor(const Canvas& c, Vec2 screen);
    // The scale this canvas's elements are laid out with now: that of the outermost canvas
    // above it (nested canvases take their parent's scale).
    float scaleFactor() const;

protected:
    void onEnable() override;
    void onDisable() override;
};

// The rectangle of a UI element relative to its parent's rectangle (the canvas, or the nearest
// parent object with a UIRect; an object without one passes its parent's rectangle on).
// Anchors are fractions of the parent's rectangle: equal anchors pin the element to one point
// (its size is then `size`); anchors apart stretch it with the parent, `size` being what it
// has beyond the anchored span (0 fills it exactly). anchoredPosition is the offset of the pivot
// from the point between the anchors that the pivot names. The object's Transform is not used.
class UIRect final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};
    Vec2 anchoredPosition{0, 0};

    void setSize(Vec2 s) { size = s; }
    void setAnchoredPosition(Vec2 p) { anchoredPosition = p; }
    void setAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }
    void setPivot(Vec2 p) { pivot = p; }

    // The laid-out size in canvas units (width and height of the rectangle as the layout sees
    // it, whatever the screen).
    Vec2 rectSize() const;
    // The pivot's screen position in pixels, and the anchored position that puts it at `pixels`.
    Vec2 screenPosition() const;
    void setScreenPosition(Vec2 pixels);
};

// Something drawn: a coloured (textured) rectangle or a text.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    // Takes pointer presses (even when fully transparent: an invisible touch area is an Image
    // with alpha 0).
    bool raycastTarget = true;
};

class Image : public Graphic {
public:
    // A texture under assets/, drawn over the rectangle and tinted by `color`; empty: a plain
    // rectangle of that colour.
    std::string texture;
};

class Label final : public Graphic {
public:
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Middle, Bottom };

    Label() {
        color = {0.2f, 0.2f, 0.2f, 1};
        raycastTarget = false;
    }

    std::string text; // UTF-8
    // Canvas units; the renderer draws fontSize * scale pixels.
    int fontSize = 14;
    HAlign horizontalAlign = HAlign::Left;
    VAlign verticalAlign = VAlign::Top;
    // Lines wider than the rectangle break at spaces; without wrap they run on past its edge.
    bool wrap = true;

    void setText(std::string t) { text = std::move(t); }
};

// A clickable element. Its tint multiplies the colour of the Graphic on the same object.
class Button : public Component {
public:
    enum class State { Normal, Pressed, Disabled };

    Button() = default;
    Button(const Button& other);

    bool interactable = true;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    // Operations bound in the scene file (the field "onClick"); they run before the run-time
    // listeners of onClick, in their order in the file.
    std::vector<CallBinding> clickBindings;
    // Run-time listeners: button.onClick.add(*this, [this] { _OnClick(); }).
    UIEvent<> onClick;

    // Pressed while a pointer that pressed it is held over it.
    State state() const;
    Color tint() const;
    // Runs the bindings, then the listeners, as a click does (whether or not it is interactable).
    void click();

private:
    friend class UIModule;
    std::set<int> pressedBy_; // pointers held over the button now
};

// A value between min and max set by dragging along the slider's rectangle.
class Slider : public Component {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Slider() = default;
    Slider(const Slider& other);

    float minValue = 0;
    float maxValue = 1;
    // Write it with setValue: the setter clamps, rounds and notifies.
    float value = 0;
    bool wholeNumbers = false;
    bool interactable = true;
    Direction direction = Direction::LeftToRight;
    // Optional parts moved with the value: the fill's anchors span 0..value along the direction,
    // the handle's anchors sit at the value.
    Ref<UIRect> fillRect;
    Ref<UIRect> handleRect;
    // Operations bound in the scene file, run on every change before the listeners.
    std::vector<CallBinding> changeBindings;
    UIEvent<float> onValueChanged;

    // Clamps to min..max (either way round), rounds to a whole number with wholeNumbers; when
    // the value changes, the bindings and then the listeners are called with it.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    void setRange(float min, float max);
    // 0 at min, 1 at max.
    float normalizedValue() const;
    void setNormalizedValue(float t);
    // The value for a pointer at `pixels`: its place along the slider's screen rectangle.
    void setFromScreenPoint(Vec2 pixels);

protected:
    void onCreate() override;

private:
    float constrain(float v) const;
    void updateVisuals();
};

// ---------------------------------------------------------------- queries

// The canvas an object is laid out by (the nearest Canvas at or above it), or nullptr when it is
// not UI.
Canvas* canvasOf(const GameObject& o);
// The object's screen rectangle in pixels; an empty Rect for an object under no canvas. Layout
// does not depend on active flags: a hidden element has a rectangle too.
Rect screenRect(const GameObject& o);
// The centre of screenRect (where the input script's "click PATH" presses and releases).
Vec2 screenCenter(const GameObject& o);
// Where an object stands in hierarchy order: its sibling index at each level from the root.
// Keys compare as the hierarchy draws (a later sibling, or a child, above).
std::vector<std::size_t> hierarchyKey(const Scene& scene, const GameObject& o);

// The topmost element taking pointer events at `pixels` (the object of the Graphic hit), or
// nullptr.
GameObject* hitTest(const Scene& scene, Vec2 pixels);
// The object a press at `pixels` would go to (see the routing rules above), or nullptr when
// nothing there takes it.
GameObject* pointerReceiver(const Scene& scene, Vec2 pixels);
// The object holding pointer `id` (the receiver of its press), or nullptr.
GameObject* pointerOwner(const Scene& scene, int id);

// One thing to draw. Items come bottom first: canvases by sort order (equal orders in hierarchy
// order), each canvas's elements in hierarchy order (an Image before a Label on the same
// object). Only enabled graphics on active objects are listed, transparent ones too.
struct UIDrawItem {
    const GameObject* object = nullptr;
    const Image* image = nullptr; // exactly one of image and label is set
    const Label* label = nullptr;
    Rect rect;            // pixels
    Color color;          // the graphic's colour times the tint of a Button on its object
    float fontPixels = 0; // label only: fontSize * scale
    int canvasSortOrder = 0;
};
// Clears `out` and fills it for this frame. Pointers stay valid until objects are freed at the
// end of the frame.
void buildDrawList(const Scene& scene, std::vector<UIDrawItem>& out);

} // namespace gorvo
