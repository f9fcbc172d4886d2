#pragma once
// Shared by the UI's own sources: the walk over laid-out elements and the routing module.
#include "engine/core/input.h"
#include "engine/core/module.h"
#include "engine/ui/ui.h"

#include <functional>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace gorvo {

namespace ui_detail {

// Lays `r` out in `parent` (pixels); `scale` turns canvas units into pixels.
Rect layout(const UIRect& r, const Rect& parent, float scale);

// The outermost object with a Canvas at or above `o`, or nullptr.
GameObject* outermostCanvasObject(const GameObject& o);

struct Visit {
    GameObject& object;
    Rect rect;
    float scale;
    GameObject& root; // the outermost canvas's object: pointer presses bubble up to it
    int sortOrder;
};
// Every active element of every shown canvas, bottom first (see buildDrawList for the order).
void walkElements(const Scene& scene, const std::function<void(const Visit&)>& fn);

} // namespace ui_detail

class UIModule : public SceneModule {
public:
    explicit UIModule(Scene& scene) : scene_(scene) {}

    void input(Input& in) override;
    // With the run's trace open: "text_shown" for every label that came into view this frame
    // or whose text changed while in view.
    void lateFrame(double dt) override;
    void endFrame() override;

    void addCanvas(Canvas* c);
    void removeCanvas(Canvas* c);
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    GameObject* owner(int pointerId) const;

private:
    struct Press {
        Ref<GameObject> receiver;
        Ref<Button> button;
        Ref<Slider> slider;
        Vec2 lastPosition{0};
    };

    void press(const PointerEvent& e, PointerRecord& rec);
    void drag(int id, Press& p, Vec2 position, PointerRecord& rec);
    void release(const PointerEvent& e, PointerRecord& rec);
    // Calls `fn` for each enabled behaviour of an active `o`, through scene.invoke.
    template <class Fn>
    void toBehaviours(GameObject* o, const char* what, Fn fn);

    struct Shown {
        Ref<Label> label;
        std::string text;
        std::uint64_t frame = 0; // the last frame it was seen in view
    };

    Scene& scene_;
    std::vector<Canvas*> canvases_;
    std::map<int, Press> presses_;
    std::map<const Label*, Shown> shown_; // labels in view at the last look
    std::uint64_t looks_ = 0;
};

} // namespace gorvo
