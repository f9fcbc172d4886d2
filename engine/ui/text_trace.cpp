// The "text_shown" trace event: what the player can read on screen, as it appears. A label is in
// view while it is drawn (its object active under a shown canvas, the label enabled) with some
// text and a colour that is not fully transparent.
#include "engine/core/runtime.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_internal.h"

namespace gorvo {

namespace {
bool inView(const Label& l, const Rect& rect) {
    return l.enabled() && !l.text.empty() && l.color.a > 0 && rect.width > 0 && rect.height > 0;
}
} // namespace

void UIModule::lateFrame(double) {
    Trace& trace = scene_.runtime().trace();
    if (!trace.enabled()) return;
    ++looks_;
    ui_detail::walkElements(scene_, [&](const ui_detail::Visit& v) {
        for (Label* l : v.object.getAll<Label>()) {
            if (!inView(*l, v.rect)) continue;
            auto [it, fresh] = shown_.try_emplace(l);
            Shown& s = it->second;
            bool wasInView = !fresh && s.frame + 1 == looks_ && s.label;
            if (!wasInView || s.text != l->text) {
                s.label = refTo(l);
                s.text = l->text;
                trace.emit("text_shown", {{"object", v.object.path()}, {"text", l->text}});
            }
            s.frame = looks_;
        }
    });
}

void UIModule::endFrame() {
    // Labels out of view are forgotten, so coming back into view counts again.
    std::erase_if(shown_, [&](const auto& e) { return !e.second.label || e.second.frame != looks_; });
}

} // namespace gorvo
