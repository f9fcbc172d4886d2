#pragma once
// What one press of the Use button or the E key would act on, in a running scene: the objects in
// range whose action does something, and whether the Use button shows for them.
#include "engine/core/scene.h"
#include "game/core/interactive.h"
#include "game/core/names.h"
#include "game/interaction/doors.h"
#include "game/interaction/interaction_obj.h"
#include "game/interaction/view_interaction.h"

#include <string>
#include <vector>

namespace gorvo::presstest {

// In range, and its action does something: a door that only ends a level does nothing unlocked,
// nor locked with its key unless it is a metal door; a walk-in cutscene has no press at all, nor
// a cutscene that has played.
inline bool wouldAct(Interactive& i) {
    if (!i.isActiveAndEnabled() || !i.Active) return false;
    if (dynamic_cast<ViewInteraction*>(&i)) return false;
    if (auto* o = dynamic_cast<InteractionObj*>(&i); o && o->spent()) return false;
    if (auto* d = dynamic_cast<Doors*>(&i); d && d->LevelDoor)
        return d->Locked && (!d->pickedKey || d->MetalDoor);
    return true;
}

inline std::vector<Interactive*> actingNow(const Scene& s) {
    std::vector<Interactive*> out;
    s.forEach([&](GameObject& o) {
        if (!o.activeInHierarchy()) return true;
        for (auto& c : o.components())
            if (auto* i = dynamic_cast<Interactive*>(c.get()); i && wouldAct(*i)) out.push_back(i);
        return true;
    });
    return out;
}

// Every interactive object whose volume the player's probe is in, whether it would act or not.
inline std::vector<Interactive*> inRange(const Scene& s) {
    std::vector<Interactive*> out;
    s.forEach([&](GameObject& o) {
        for (auto& c : o.components())
            if (auto* i = dynamic_cast<Interactive*>(c.get()); i && i->Active) out.push_back(i);
        return true;
    });
    return out;
}

inline std::string names(const std::vector<Interactive*>& acting) {
    std::string out;
    for (Interactive* i : acting) out += (out.empty() ? "" : ", ") + i->object().path();
    return out;
}

// The on-screen controls are up (no album, cutscene or panel over them) and the Use button shows.
inline bool controlsUp(const Scene& s) {
    GameObject* c = s.find(names::kInteractiveControls);
    return c && c->activeInHierarchy();
}
inline bool useButtonShown(const Scene& s) {
    GameObject* b = s.find(names::kActionButton);
    return b && b->activeInHierarchy();
}

// What is wrong with the press here, or "" when one press acts on at most one thing and the Use
// button shows whenever a press would act.
inline std::string pressProblem(const Scene& s) {
    auto acting = actingNow(s);
    if (acting.size() > 1) return "one press acts on " + names(acting);
    if (acting.size() == 1 && controlsUp(s) && !useButtonShown(s))
        return "E acts on " + names(acting) +
               " but the Use button is hidden (in range: " + names(inRange(s)) + ")";
    return "";
}

} // namespace gorvo::presstest
