// What the scene checker says about the enemy's scene data: his waypoints, his sight, the music he
// swaps, and ground to walk on wherever he stands or comes out.
#include "engine/audio/audio_source.h"
#include "engine/nav/nav.h"
#include "engine/physics/physics.h"
#include "engine/scene/scene_checks.h"
#include "game/core/enemy_match.h"
#include "game/core/names.h"
#include "game/enemy/ai_character_control.h"
#include "game/enemy/enemy_vision.h"
#include "game/enemy/regular_enemy_spawner.h"
#include "game/locale_audio/volume_controler.h"

namespace gorvo {

namespace {

// The class name put on every warning about the brain's fields.
constexpr const char* kBrain = "AICharacterControl";

// One trigger among the object's colliders is enough; solid ones beside it do not matter.
bool hasTriggerVolume(const GameObject& o) {
    for (const Collider* c : o.getAll<Collider>())
        if (c->isTrigger) return true;
    return false;
}

// A missing object is reported for scenes only, but one that is set has its components checked in
// templates too. These matter at run time: ChaseMusicStart() throws if either object lacks its
// VolumeControler or the chase music its AudioSource.
void checkMusic(SceneCheckReport& report, const GameObject& enemy, const Ref<GameObject>& music, const char* field) {
    const GameObject* m = music.get();
    if (!m) {
        if (!report.isTemplate()) report.warn(&enemy, kBrain, field, "no music object: the chase cannot swap the music");
        return;
    }
    if (!m->get<VolumeControler>()) report.warn(&enemy, kBrain, field, m->path() + " has no VolumeControler to fade it");
    if (!m->get<AudioSource>()) report.warn(&enemy, kBrain, field, m->path() + " has no AudioSource");
}

// The navigation mesh is built from the colliders in the physics world, which a scene only fills
// once it runs: a scene built for the checker alone has none, and its ground cannot be judged.
bool physicsLive(const Scene& scene) {
    // A single collider in the world is enough to call the scene live.
    bool live = false;
    scene.forEach([&](GameObject& o) {
        for (const Collider* c : o.getAll<Collider>())
            if (c->inWorld()) live = true;
        return !live;
    });
    return live;
}

// Ground within 2 m across, as the navigation agent looks for it.
void checkGround(SceneCheckReport& report, bool live, const GameObject& about, const char* cls, const char* field,
                 const GameObject& spot) {
    const Scene& scene = report.scene();
    if (!live) return;
    if (!navMeshInfo(scene).built) {
        report.warn(&about, cls, field, "the scene has no navigation mesh: the enemy would stand still");
        return;
    }
    if (!nearestOnNavMesh(scene, spot.transform().position(), 2.0f))
        report.warn(&about, cls, field,
                    "no navigation mesh under " + spot.path() + ": the enemy would stand still there");
}

} // namespace

GORVO_SCENE_CHECK(enemy) {
    const Scene& scene = report.scene();
    // A match's Gorvos hunt the player: no rounds, no music to swap.
    bool bonus = matchOn(scene.findWithTag(names::kGameManagerTag)) != nullptr;
    bool live = !report.isTemplate() && physicsLive(scene);
    scene.forEach([&](GameObject& o) {
        if (const auto* brain = o.get<AICharacterControl>()) {
            const GameObject* view = brain->View.get();
            if (!view)
                report.warn(&o, kBrain, "View", "no View object: the enemy cannot see");
            else if (!view->get<EnemyVision>())
                report.warn(&o, kBrain, "View", view->path() + " has no EnemyVision");
            if (!bonus) {
                if (!report.isTemplate() && brain->Waypoints.size() < 2)
                    report.warn(&o, kBrain, "Waypoints",
                                "needs at least two waypoints (the first leg never goes to the first one)");
                for (const Ref<GameObject>& w : brain->Waypoints) {
                    const GameObject* way = w.get();
                    if (!way) {
                        report.warn(&o, kBrain, "Waypoints", "a waypoint is not set");
                        continue;
                    }
                    if (!way->compareTag(names::kWaypointTag))
                        report.warn(&o, kBrain, "Waypoints", way->path() + " is not tagged \"Waypoint\"");
                    if (!hasTriggerVolume(*way))
                        report.warn(&o, kBrain, "Waypoints", way->path() + " has no trigger volume to arrive in");
                    if (!report.isTemplate()) checkGround(report, live, o, kBrain, "Waypoints", *way);
                }
                checkMusic(report, o, brain->LevelMusic, "LevelMusic");
                checkMusic(report, o, brain->ChaseMusic, "ChaseMusic");
            }
            if (!report.isTemplate() && o.activeInHierarchy()) checkGround(report, live, o, kBrain, "position", o);
        }
        if (const auto* spawner = o.get<RegularEnemySpawner>(); spawner && !report.isTemplate()) {
            if (spawner->SpawnPoints.empty())
                report.warn(&o, "RegularEnemySpawner", "SpawnPoints", "no spawn point for the enemy");
            for (const Ref<GameObject>& p : spawner->SpawnPoints)
                if (const GameObject* spot = p.get()) checkGround(report, live, o, "RegularEnemySpawner", "SpawnPoints", *spot);
            if (const GameObject* door = spawner->DoorSpawnPoint.get())
                checkGround(report, live, o, "RegularEnemySpawner", "DoorSpawnPoint", *door);
        }
        return true;
    });
}

} // namespace gorvo
