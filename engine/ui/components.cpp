// The UI components' own behaviour and their registration for scene files.
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_internal.h"

#include <cmath>

namespace gorvo {

// ---------------------------------------------------------------- Canvas

void Canvas::onEnable() {
    // walkElements starts from the module's list of canvases, so a canvas that is not added here
    // is neither drawn nor hit. A scene without a UIModule is left alone.
    if (auto* m = scene().module<UIModule>()) m->addCanvas(this);
}

void Canvas::onDisable() {
    if (auto* m = scene().module<UIModule>()) m->removeCanvas(this);
}

// ---------------------------------------------------------------- Button

Button::Button(const Button& o)
    : Component(o), interactable(o.interactable), normalColor(o.normalColor), pressedColor(o.pressedColor),
      disabledColor(o.disabledColor), clickBindings(o.clickBindings) {}

// Disabled wins over held: a button switched off under a finger reports Disabled at once.
// pressedBy_ holds pointer ids, so with two fingers down, lifting one still leaves it Pressed.
Button::State Button::state() const {
    if (!interactable) return State::Disabled;
    return pressedBy_.empty() ? State::Normal : State::Pressed;
}

Color Button::tint() const {
    switch (state()) {
    case State::Pressed:
        return pressedColor;
    case State::Disabled:
        return disabledColor;
    case State::Normal:
        break;
    }
    return normalColor;
}

void Button::click() {
    // A copy: a bound operation may rebuild the list (or the button's object) as it runs.
    const std::vector<CallBinding> bindings = clickBindings;
    for (const CallBinding& b : bindings) invokeBinding(b);
    // A binding may have destroyed this button, so alive() is asked after them and before the
    // listeners.
    if (alive()) onClick.invoke(*this, "onClick");
}

// ---------------------------------------------------------------- Slider

Slider::Slider(const Slider& o)
    : Component(o), minValue(o.minValue), maxValue(o.maxValue), value(o.value), wholeNumbers(o.wholeNumbers),
      interactable(o.interactable), direction(o.direction), fillRect(o.fillRect), handleRect(o.handleRect),
      changeBindings(o.changeBindings) {}

float Slider::constrain(float v) const {
    // Sorted ends let a range run backwards: min 10 and max 0 clamp to 0..10.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = clampf(v, lo, hi);
    if (wholeNumbers) {
        float r = std::round(v);
        // Rounding can leave the range again. In 0..2.6 the value 2.6 rounds to 3 and comes back
        // to 2; in 0.4..3 the value 0.4 rounds to 0 and is raised to 1.
        if (r > hi) r = std::floor(hi);
        if (r < lo) r = std::ceil(lo);
        // No whole number between the ends: keep the clamped value.
        v = (r >= lo && r <= hi) ? r : v;
    }
    return v;
}

void Slider::setValueWithoutNotify(float v) {
    // An infinity is refused like a NaN, not clamped to an end; value and visuals stay as they
    // were.
    if (!std::isfinite(v)) return;
    value = constrain(v);
    updateVisuals();
}

void Slider::setValue(float v) {
    if (!std::isfinite(v)) {
        logOnce("slider-nan|" + object().path(), LogLevel::Warning,
                object().path() + ": Slider.setValue ignored a value that is not a number");
        return;
    }
    float before = value;
    setValueWithoutNotify(v);
    // The comparison uses the constrained value: with wholeNumbers on and value 1, setting 1.3
    // rounds back to 1 and nobody is called. The visuals are already up to date when the bindings
    // run.
    if (value == before) return;
    // Copied because a binding may change changeBindings while the loop runs over it.
    const std::vector<CallBinding> bindings = changeBindings;
    for (const CallBinding& b : bindings) invokeBinding(b);
    // value is read after the bindings, so if one of them set the slider again the listeners get
    // the newer value.
    if (alive()) onValueChanged.invoke(*this, "onValueChanged", value);
}

// Setting the current value again fits it to the new ends: 8 in 0..10 becomes 5 in 0..5 and
// notifies. If it still fits, only the fill and handle move.
void Slider::setRange(float min, float max) {
    minValue = min;
    maxValue = max;
    setValue(value);
}

float Slider::normalizedValue() const {
    // Equal ends would divide by zero. A backwards range works, as both differences change sign: 8
    // between 10 and 0 gives -2 / -10 = 0.2.
    if (maxValue == minValue) return 0;
    return clampf((value - minValue) / (maxValue - minValue), 0, 1);
}

void Slider::setNormalizedValue(float t) {
    // Rounding happens after the blend, so the normalized value read back can differ: 0.25 of
    // 0..10 is 2.5, which wholeNumbers turns into 3, or 0.3.
    setValue(lerpf(minValue, maxValue, clampf(t, 0, 1)));
}

void Slider::setFromScreenPoint(Vec2 p) {
    Rect r = screenRect(object());
    bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
    float extent = horizontal ? r.width : r.height;
    // A slider under no canvas has an empty rectangle; it keeps its value instead of dividing by
    // zero.
    if (!(extent > 0)) return;
    float t = horizontal ? (p.x - r.x) / r.width : (p.y - r.y) / r.height;
    // With x 100 and width 200, a pointer at 150 gives 0.25, or 0.75 from right to left. Points
    // past the ends are clamped by setNormalizedValue, so a drag beyond the edge holds the end
    // value.
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1 - t;
    setNormalizedValue(t);
}

void Slider::onCreate() {
    // Fits the starting value to the range and places the parts without calling bindings or
    // listeners.
    setValueWithoutNotify(value);
}

void Slider::updateVisuals() {
    float t = normalizedValue();
    int axis = (direction == Direction::LeftToRight || direction == Direction::RightToLeft) ? 0 : 1;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    if (UIRect* fill = fillRect.get()) {
        Vec2 a0{0, 0}, a1{1, 1};
        // At 0.3 the fill spans 0..0.3 of its parent, or 0.7..1 when reversed. Across the slider
        // it keeps the full 0..1.
        if (reversed)
            a0[axis] = 1 - t;
        else
            a1[axis] = t;
        fill->setAnchors(a0, a1);
    }
    if (UIRect* handle = handleRect.get()) {
        Vec2 a0{0, 0}, a1{1, 1};
        // Equal anchors pin the handle to one point along the slider, while the other axis stays
        // stretched over 0..1.
        a0[axis] = a1[axis] = reversed ? 1 - t : t;
        handle->setAnchors(a0, a1);
    }
}

// ---------------------------------------------------------------- registration

namespace {

const EnumInfo kScaleModes =
    enumNames<Canvas::ScaleMode>({{"ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize},
                                  {"ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize}});
const EnumInfo kHAligns = enumNames<Label::HAlign>(
    {{"Left", Label::HAlign::Left}, {"Center", Label::HAlign::Center}, {"Right", Label::HAlign::Right}});
const EnumInfo kVAligns = enumNames<Label::VAlign>(
    {{"Top", Label::VAlign::Top}, {"Middle", Label::VAlign::Middle}, {"Bottom", Label::VAlign::Bottom}});
const EnumInfo kDirections = enumNames<Slider::Direction>({{"LeftToRight", Slider::Direction::LeftToRight},
                                                           {"RightToLeft", Slider::Direction::RightToLeft},
                                                           {"BottomToTop", Slider::Direction::BottomToTop},
                                                           {"TopToBottom", Slider::Direction::TopToBottom}});

template <class T>
void graphicFields(ClassBuilder<T>& c) {
    // color is inherited, so &T::color has the type Color Graphic::*; the cast makes it a member
    // pointer of T itself.
    c.field("color", static_cast<Color T::*>(&T::color));
    c.field("raycastTarget", static_cast<bool T::*>(&T::raycastTarget));
    // The colour's alpha on its own, for clips that fade an image or a text in and out.
    c.number(
        "alpha", [](const T& g) { return g.color.a; }, [](T& g, float a) { g.color.a = a; });
}

} // namespace

GORVO_REGISTER(Canvas) {
    c.field("scaleMode", &Canvas::scaleMode, &kScaleModes);
    c.field("referenceResolution", &Canvas::referenceResolution);
    c.field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    c.field("sortOrder", &Canvas::sortOrder);
}

GORVO_REGISTER(UIRect) {
    c.field("anchorMin", &UIRect::anchorMin);
    c.field("anchorMax", &UIRect::anchorMax);
    c.field("pivot", &UIRect::pivot);
    c.field("size", &UIRect::size);
    c.field("anchoredPosition", &UIRect::anchoredPosition);
}

GORVO_REGISTER(Image) {
    graphicFields(c);
    c.field("texture", &Image::texture);
}

GORVO_REGISTER(Label) {
    graphicFields(c);
    c.field("text", &Label::text);
    c.field("fontSize", &Label::fontSize);
    c.field("horizontalAlign", &Label::horizontalAlign, &kHAligns);
    c.field("verticalAlign", &Label::verticalAlign, &kVAligns);
    c.field("wrap", &Label::wrap);
}

GORVO_REGISTER(Button) {
    c.field("interactable", &Button::interactable);
    c.field("normalColor", &Button::normalColor);
    c.field("pressedColor", &Button::pressedColor);
    c.field("disabledColor", &Button::disabledColor);
    // The scene key "onClick" fills clickBindings, not the run-time event of the same name.
    c.field("onClick", &Button::clickBindings);
    c.op("click", &Button::click);
}

GORVO_REGISTER(Slider) {
    c.field("min", &Slider::minValue);
    c.field("max", &Slider::maxValue);
    // This is the plain member, not setValue, so clamping and rounding are left to onCreate.
    c.field("value", &Slider::value);
    c.field("wholeNumbers", &Slider::wholeNumbers);
    c.field("interactable", &Slider::interactable);
    c.field("direction", &Slider::direction, &kDirections);
    c.field("fillRect", &Slider::fillRect);
    c.field("handleRect", &Slider::handleRect);
    c.field("onValueChanged", &Slider::changeBindings);
}

} // namespace gorvo
