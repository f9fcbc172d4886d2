// The screens' layout, checked on every screen the game is played on:
//
//  - buttons that can be on the screen together must not lie over each other: a thumb that
//    means one would press the other, and the player sees one covering the other (the Jump
//    button over the intro's Skip button);
//  - nothing that can show is cut off by the screen's edges, and no text is cut off by its own
//    rectangle, in any of the three languages;
//  - a text does not lie over a button, nor over another text, that can show with it (the
//    title over the menu's buttons, a thought under the Use and Jump buttons);
//  - a panel opened over the game (the pause menu, the display panel, a note's page) stands above
//    every HUD text (the level's opening thought was drawn over the pause menu).
//
// Which elements can show together: those that nothing hidden holds, and those of one hidden panel
// (a pause menu, an album page) among themselves. An element that starts hidden itself can show
// beside everything its panel shows when something in the scene holds it (the Use button, held
// by the doors and pickups that show it); one that nothing holds stays hidden in that scene.
//
// A scene with a "turn your phone" card shows only the card on a screen taller than wide, so
// there only the card is checked; a template on its own is checked on screens held sideways.
#include "engine/core/runtime.h"
#include "engine/fpkit/touch_kit.h"
#include "engine/render/font.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_checks.h"
#include "engine/ui/ui.h"
#include "game/flow/turn_phone_card.h"
#include "game/locale_audio/localisation.h"

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gorvo {

namespace {

// The phone screens the layout has to hold on (upright and sideways, a small old phone, a long
// one), a tablet's and the desktop's default window.
constexpr Screen kScreens[] = {{720, 1280}, {1280, 720}, {2400, 1080}, {800, 480}, {1600, 720}, {2732, 2048}};

std::string sizeText(const Screen& s) {
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

bool isButton(const GameObject& o) {
    for (auto& c : o.components())
        if ((dynamic_cast<const Button*>(c.get()) || dynamic_cast<const VirtualButton*>(c.get())) &&
            c->enabled())
            return true;
    return false;
}

// The nearest hidden object above `o` (not `o` itself), or nullptr: elements shown and hidden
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

bool insideButton(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->transform().parent())
        if (isButton(*p)) return true;
    return false;
}

// More than a pixel's overlap on both axes: elements that only touch are fine.
bool overlap(const Rect& a, const Rect& b) {
    float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > 1 && h > 1;
}

// Within the screen, give or take a pixel and a half.
bool onScreen(const Rect& r, const Screen& s) {
    const float slack = 1.5f;
    return r.x >= -slack && r.y >= -slack && r.x + r.width <= s.width + slack &&
           r.y + r.height <= s.height + slack;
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

// Whether `o` can be seen at all: every hidden object from it up is shown by something.
bool canShow(const GameObject& o, const std::set<const GameObject*>& held) {
    for (const GameObject* p = &o; p; p = p->transform().parent())
        if (!p->activeSelf() && !held.count(p)) return false;
    return true;
}

const Font* checkFont() {
    static std::unique_ptr<Font> font = [] {
        std::string error;
        return Font::load(Font::defaultFile(), error);
    }();
    return font.get();
}

// The texts a label may show: its own and its three languages.
std::vector<std::string> textsOf(const GameObject& o, const Label& label) {
    std::vector<std::string> texts;
    auto add = [&](const std::string& t) {
        if (!t.empty() && std::find(texts.begin(), texts.end(), t) == texts.end()) texts.push_back(t);
    };
    add(label.text);
    if (const Localisation* l = o.get<Localisation>()) {
        add(l->EnglishText);
        add(l->SpanishText);
        add(l->RussianText);
    }
    return texts;
}

// Where a text stands once laid out in its label's rectangle, pixels.
Rect textBox(const Font& font, const std::string& text, const Label& label, const Rect& rect, float pixels) {
    std::vector<PlacedGlyph> glyphs;
    TextLines lines = layoutText(font, text, rect,
                                 {pixels, label.horizontalAlign, label.verticalAlign, label.wrap}, glyphs);
    float height = static_cast<float>(std::max(lines.count, 1) - 1) * font.lineSpacing() * pixels +
                   (font.ascent() - font.descent()) * pixels;
    float width = lines.widest;
    float x = rect.x, y = rect.y + rect.height - height;
    if (label.horizontalAlign == Label::HAlign::Center) x = rect.x + (rect.width - width) * 0.5f;
    if (label.horizontalAlign == Label::HAlign::Right) x = rect.x + rect.width - width;
    if (label.verticalAlign == Label::VAlign::Middle) y = rect.y + (rect.height - height) * 0.5f;
    if (label.verticalAlign == Label::VAlign::Bottom) y = rect.y;
    return {x, y, width, height};
}

// Drawn later means drawn above: canvases by sort order, then in hierarchy order, then the
// elements of a canvas in hierarchy order.
struct DrawKey {
    int sortOrder = 0;
    std::vector<std::size_t> canvas, element;
    friend bool operator<(const DrawKey& a, const DrawKey& b) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        if (a.canvas != b.canvas) return a.canvas < b.canvas;
        return a.element < b.element;
    }
};

DrawKey drawKey(const Scene& scene, const GameObject& o) {
    const Canvas* c = canvasOf(o);
    return {c->sortOrder, hierarchyKey(scene, c->object()), hierarchyKey(scene, o)};
}

struct Element {
    const GameObject* object;
    const GameObject* group; // panelOf
    bool button = false;
    bool heldOnly = false; // hidden itself (or under a hidden object in its group) until shown
    const Label* label = nullptr;
    std::vector<std::string> texts;
};

// The screens to check a scene on, and on which of them only its "turn your phone" card shows.
struct ScreenPlan {
    Screen screen;
    const GameObject* only = nullptr; // check only what is under this object
};

std::vector<ScreenPlan> plan(const SceneCheckReport& report) {
    const TurnPhoneCard* card = report.scene().findObjectOfType<TurnPhoneCard>();
    std::vector<ScreenPlan> out;
    for (Screen s : kScreens) {
        bool upright = TurnPhoneCard::portrait({static_cast<float>(s.width), static_cast<float>(s.height)});
        if (upright && !card && report.isTemplate()) continue;
        out.push_back({s, upright && card ? card->Card.get() : nullptr});
    }
    return out;
}

bool under(const GameObject& o, const GameObject* only) {
    return !only || &o == only || isAncestor(*only, o);
}

// A panel opened over the game: hidden until something shows it, and covering much of the screen
// with a nearly opaque background.
bool isPanel(const GameObject& o, const Rect& r, const Screen& s) {
    if (o.activeSelf()) return false;
    const Image* img = o.get<Image>();
    if (!img || !img->enabled() || img->color.a < 0.8f) return false;
    return r.width * r.height >= 0.4f * static_cast<float>(s.width) * static_cast<float>(s.height);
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
    for (ScreenPlan p : plan(report)) {
        rt.provide<Screen>(&p.screen);
        std::vector<Rect> rects;
        for (const GameObject* b : buttons) rects.push_back(screenRect(*b));
        for (std::size_t i = 0; i < buttons.size(); ++i)
            for (std::size_t j = i + 1; j < buttons.size(); ++j) {
                const GameObject &a = *buttons[i], &b = *buttons[j];
                if (!under(a, p.only) || !under(b, p.only)) continue;
                if (panelOf(a) != panelOf(b) || isAncestor(a, b) || isAncestor(b, a)) continue;
                if (!overlap(rects[i], rects[j])) continue;
                std::string& sizes = found[{i, j}];
                sizes += (sizes.empty() ? "" : ", ") + sizeText(p.screen);
            }
    }
    rt.provide<Screen>(before);
    for (auto& [pair, sizes] : found)
        report.warn(buttons[pair.first], "UIRect", "anchoredPosition",
                    "this button overlaps " + buttons[pair.second]->path() +
                        ", and both can be on the screen at once (at " + sizes + ")");
}

GORVO_SCENE_CHECK(screen_layout) {
    const Scene& scene = report.scene();
    std::set<const GameObject*> held = heldObjects(scene);
    std::vector<Element> elements;
    scene.forEach([&](GameObject& o) {
        if (!canvasOf(o) || (o.get<Canvas>() && !o.get<UIRect>()) || !canShow(o, held)) return true;
        const Image* img = o.get<Image>();
        const Label* label = o.get<Label>();
        bool button = isButton(o);
        if (!(img && img->enabled()) && !(label && label->enabled()) && !button) return true;
        Element e;
        e.object = &o;
        e.group = panelOf(o);
        e.button = button;
        for (const GameObject* p = &o; p && p != e.group; p = p->transform().parent())
            if (!p->activeSelf()) e.heldOnly = true;
        if (label && label->enabled()) {
            e.label = label;
            e.texts = textsOf(o, *label);
        }
        elements.push_back(std::move(e));
        return true;
    });
    if (elements.empty()) return;
    const Font* font = checkFont();

    Runtime& rt = scene.runtime();
    Screen* before = rt.service<Screen>();
    // One message per problem, with the screens it shows on.
    std::map<std::pair<const GameObject*, std::string>, std::string> found;
    auto note = [&](const GameObject* o, const std::string& what, const Screen& s) {
        std::string& sizes = found[{o, what}];
        std::string size = sizeText(s);
        if (sizes.find(size) == std::string::npos) sizes += (sizes.empty() ? "" : ", ") + size;
    };
    for (ScreenPlan p : plan(report)) {
        rt.provide<Screen>(&p.screen);
        const Screen& s = p.screen;
        std::vector<Rect> rects;
        // Each label's texts where they stand.
        std::vector<std::vector<Rect>> boxes(elements.size());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Element& e = elements[i];
            rects.push_back(screenRect(*e.object));
            if (!e.label || !font) continue;
            float pixels = static_cast<float>(e.label->fontSize) * canvasOf(*e.object)->scaleFactor();
            for (const std::string& t : e.texts)
                boxes[i].push_back(textBox(*font, t, *e.label, rects[i], pixels));
        }
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Element& e = elements[i];
            if (!under(*e.object, p.only)) continue;
            const Rect& r = rects[i];
            if (!onScreen(r, s)) note(e.object, "it is cut off by the screen's edge", s);
            for (std::size_t t = 0; t < boxes[i].size(); ++t) {
                const Rect& b = boxes[i][t];
                if (b.width > r.width + 2 || b.height > r.height + 2)
                    note(e.object, "its text \"" + e.texts[t] + "\" does not fit its rectangle", s);
                else if (!onScreen(b, s))
                    note(e.object, "its text \"" + e.texts[t] + "\" is cut off by the screen's edge", s);
            }
        }
        // Texts over buttons and over other texts that show with them.
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Element& a = elements[i];
            if (boxes[i].empty() || insideButton(*a.object) || !under(*a.object, p.only)) continue;
            for (std::size_t j = 0; j < elements.size(); ++j) {
                const Element& b = elements[j];
                if (i == j || a.group != b.group || !under(*b.object, p.only)) continue;
                if (isAncestor(*a.object, *b.object) || isAncestor(*b.object, *a.object)) continue;
                if (b.button) {
                    for (const Rect& box : boxes[i])
                        if (overlap(box, rects[j])) {
                            note(a.object, "its text lies over the button " + b.object->path(), s);
                            break;
                        }
                } else if (j > i && !boxes[j].empty() && !insideButton(*b.object) && !a.heldOnly &&
                           !b.heldOnly) {
                    bool over = false;
                    for (const Rect& x : boxes[i])
                        for (const Rect& y : boxes[j]) over = over || overlap(x, y);
                    if (over) note(a.object, "its text lies over the text of " + b.object->path(), s);
                }
            }
        }
        // Panels over the game above every HUD text.
        std::vector<std::size_t> panels;
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (isPanel(*elements[i].object, rects[i], s)) panels.push_back(i);
        auto inPanel = [&](const GameObject& o) {
            for (std::size_t k : panels)
                if (&o == elements[k].object || isAncestor(*elements[k].object, o)) return true;
            return false;
        };
        for (std::size_t k : panels) {
            const GameObject& panel = *elements[k].object;
            if (!under(panel, p.only)) continue;
            DrawKey panelKey = drawKey(scene, panel);
            for (std::size_t i = 0; i < elements.size(); ++i) {
                const Element& e = elements[i];
                if (boxes[i].empty() || inPanel(*e.object)) continue;
                if (!(panelKey < drawKey(scene, *e.object))) continue;
                bool covers = false;
                for (const Rect& b : boxes[i]) covers = covers || overlap(b, rects[k]);
                if (covers) note(&panel, "the text of " + e.object->path() + " is drawn over this panel", s);
            }
        }
    }
    rt.provide<Screen>(before);
    for (auto& [key, sizes] : found)
        report.warn(key.first, key.first->get<Label>() ? "Label" : "UIRect", "size",
                    key.second + " (at " + sizes + ")");
}

} // namespace gorvo
