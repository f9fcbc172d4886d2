/*
 * Answers the bot's questions by searching the scene afresh on each call and keeping nothing
 * between calls. Directions become angles in degrees, objects are found by name or by component,
 * and a press point is found by asking the UI who would receive it. Searches that come up empty
 * give a null pointer, false or nullopt, except headOf.
 */
#include "app/bot_scene.h"

#include "engine/core/scene.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/core/names.h"
#include "game/interaction/doors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gorvo::bot_scene {

float headingOf(Vec3 forward) {
    // x goes first so that +z is 0: (1, 0, 0) gives 90, and (-1, 0, 0) gives -90, wrapped to 270.
    return wrap360(degrees(std::atan2(forward.x, forward.z)));
}

float pitchOf(Vec3 forward) {
    float len = glm::length(forward);
    if (!(len > 0)) return 0;
    // Rounding can push the ratio just past 1, where asin gives NaN, hence the clamp. (0, -1, 1)
    // gives 0.71, so 45 degrees down.
    return degrees(std::asin(std::clamp(-forward.y / len, -1.0f, 1.0f)));
}

Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

std::string fmt(Vec3 v) {
    char b[96];
    std::snprintf(b, sizeof b, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return b;
}

std::string fmt1(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", v);
    return b;
}

GameObject* playerOf(Scene& s) {
    return s.find(names::kFPSController);
}

GameObject* headOf(GameObject& player) {
    GameObject* head = player.transform().find(names::kFirstPersonCharacter);
    // Falls back to the player itself, so callers may dereference the result.
    return head ? head : &player;
}

GameObject* shownActionButton(Scene& s) {
    GameObject* b = s.find(names::kActionButton);
    return b && b->activeInHierarchy() ? b : nullptr;
}

GameObject* enemyOf(Scene& s, Vec3 near) {
    GameObject* found = nullptr;
    float best = 1e30f;
    s.forEach([&](GameObject& o) {
        if (o.activeInHierarchy() && findComponent(o, "AICharacterControl")) {
            // Height counts in this distance; on a tie the object visited first stays.
            float d = glm::distance(o.transform().position(), near);
            if (d < best) {
                best = d;
                found = &o;
            }
        }
        return true;
    });
    return found;
}

Doors* shutDoorInReach(Scene& s) {
    Doors* found = nullptr;
    s.forEach([&](GameObject& o) {
        if (!o.activeInHierarchy()) return true;
        Doors* d = o.get<Doors>();
        if (d && d->enabled() && d->Active && !d->isOpen() && !d->Locked && !d->LevelDoor && !d->Drobe &&
            !d->HideTrigger) {
            // The first match in visiting order wins, not the nearest.
            found = d;
            return false;
        }
        return true;
    });
    return found;
}

bool othersInReach(Scene& s, const Interactive* door) {
    bool found = false;
    s.forEach([&](GameObject& o) {
        if (!o.activeInHierarchy()) return true;
        // Compares components, not objects, so a second Interactive on the door's own object
        // counts too.
        for (auto& c : o.components())
            if (auto* i = dynamic_cast<Interactive*>(c.get());
                i && i != door && i->isActiveAndEnabled() && i->Active) {
                found = true;
                return false;
            }
        return true;
    });
    return found;
}

std::optional<Vec2> pressPoint(const Scene& s, const GameObject& o, Vec2 preferred) {
    auto reaches = [&](Vec2 p) {
        // Climbs from the receiver to its ancestors, so a hit on a child of o counts.
        for (GameObject* r = pointerReceiver(s, p); r; r = r->transform().parent())
            if (r == &o) return true;
        return false;
    };
    if (reaches(preferred)) return preferred;
    Rect r = screenRect(o);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            // Tries the centres of a 5 by 5 grid: a width of 100 is probed at 10, 30, 50, 70 and
            // 90 from the left edge, so a partly covered button can still be pressed.
            Vec2 p{r.x + r.width * (static_cast<float>(i) + 0.5f) / 5,
                   r.y + r.height * (static_cast<float>(j) + 0.5f) / 5};
            if (reaches(p)) return p;
        }
    return std::nullopt;
}

} // namespace gorvo::bot_scene
