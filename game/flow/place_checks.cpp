// The scene checker's look at the places of the story scenes: every spawn point, portal, pickup,
// interactive object and waypoint must be reachable on foot, and none may stand inside a wall.
// The objects are found by what they carry, so that whatever is added later is checked too.
#include "engine/core/scene.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/scene/registry.h"
#include "engine/scene/scene_checks.h"
#include "game/core/interactive.h"
#include "game/core/names.h"
#include "game/core/story_way.h"
#include "game/flow/game_manager.h"

#include <set>

namespace gorvo {

namespace {

bool isStoryScene(const std::string& name) {
    return name == names::kShedAndArea || name == "House1Floor" || name == "House2Floor";
}

struct Checked {
    GameObject* object;
    const char* cls;
};

// Where the object is used from: the middle of its own trigger volume if it has one (a door's
// volume fills its doorway), else a little above its origin (things sit on floors).
Vec3 usePoint(const GameObject& o) {
    for (auto* box : o.getAll<BoxCollider>())
        if (box->isTrigger && box->enabled()) return o.transform().transformPoint(box->center);
    return o.transform().position() + Vec3(0, 0.3f, 0);
}

bool related(const GameObject& a, const GameObject& b) {
    for (const GameObject* g = &a; g; g = g->transform().parent())
        if (g == &b) return true;
    for (const GameObject* g = &b; g; g = g->transform().parent())
        if (g == &a) return true;
    return false;
}

} // namespace

GORVO_SCENE_CHECK(places) {
    if (report.isTemplate() || !isStoryScene(report.scene().name())) return;
    const Scene& scene = report.scene();
    GameManager* gm = scene.findObjectOfType<GameManager>();
    if (!gm) return;

    std::vector<Checked> objects;
    std::set<GameObject*> seen;
    auto add = [&](GameObject* o, const char* cls) {
        if (o && seen.insert(o).second) objects.push_back({o, cls});
    };
    std::vector<Vec3> starts;
    for (auto& s : gm->SpawnPoint) {
        if (!s) continue;
        starts.push_back(s->transform().position());
        add(s.get(), "GameManager");
    }
    std::vector<const GameObject*> ways;
    scene.forEach([&](GameObject& o) {
        if (o.get<StoryWay>()) ways.push_back(&o);
        if (o.tag() == names::kWaypointTag) add(&o, "Waypoint");
        for (const char* cls : {"LevelPortal", "Collectables", "CollectablesItem"})
            if (findComponent(o, cls)) add(&o, cls);
        if (auto* i = o.get<Interactive>()) add(&o, i->classInfo()->name.c_str());
        return true;
    });

    // Every spawn point is a way in: the back yard, say, is reached through the house.
    auto walk = buildWalkCheck(scene, Walker{}, ways);
    bool walking = walk->built() && walk->walkFrom(starts);
    for (auto& c : objects) {
        GameObject& o = *c.object;
        Vec3 p = o.transform().position();
        if (walking && !walk->reaches(p, 1.5f, 1.3f))
            report.warn(&o, c.cls, "", "cannot be reached on foot from the spawn points: nothing walkable within 1.5 m");
        for (const Collider* wall : solidCollidersAt(scene, usePoint(o))) {
            if (related(o, wall->object())) continue;
            report.warn(&o, c.cls, "", "stands inside " + wall->object().path());
            break;
        }
    }
}

} // namespace gorvo
