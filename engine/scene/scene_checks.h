#pragma once
// Checks of scene data that only the game knows how to judge (a portal aimed at a scene that is
// not in the build list, an enemy with one waypoint, a label with no translations). Each
// subsystem registers its own checks beside its code; `--check-scenes` runs them on every scene
// of the build list, built but never started, once the engine modules have read the scene's
// settings (the navigation mesh exists), and on every template file on its own.
#include "engine/core/scene.h"
#include "engine/scene/loader.h"

#include <string>
#include <vector>

namespace gorvo {

class SceneCheckReport {
public:
    SceneCheckReport(const Scene& scene, std::string file, const std::vector<BuildListEntry>& buildList,
                     bool isTemplate, std::vector<LoadError>& out)
        : scene_(scene), file_(std::move(file)), buildList_(buildList), isTemplate_(isTemplate), out_(out) {}

    const Scene& scene() const { return scene_; }
    // The scene file (relative to the scenes folder) or the template file being checked.
    const std::string& file() const { return file_; }
    // Every scene of the build list, by index.
    const std::vector<BuildListEntry>& buildList() const { return buildList_; }
    // True while a template file is checked on its own: scene-wide rules (spawn points, a
    // navigation mesh under the enemy) do not apply to it.
    bool isTemplate() const { return isTemplate_; }

    // One problem, named by the object, the class and the field it concerns.
    void warn(const GameObject* obj, std::string cls, std::string field, std::string message);

private:
    const Scene& scene_;
    std::string file_;
    const std::vector<BuildListEntry>& buildList_;
    bool isTemplate_;
    std::vector<LoadError>& out_;
};

using SceneCheck = void (*)(SceneCheckReport&);

// Registers a check; call it from a static initialiser (GORVO_SCENE_CHECK).
void registerSceneCheck(const char* name, SceneCheck check);
// Runs every registered check on a built scene.
void runSceneChecks(SceneCheckReport& report);

} // namespace gorvo

#define GORVO_SCENE_CHECK_CAT2(a, b) a##b
#define GORVO_SCENE_CHECK_CAT(a, b) GORVO_SCENE_CHECK_CAT2(a, b)
// GORVO_SCENE_CHECK(portals) { auto& scene = report.scene(); ... report.warn(obj, "LevelPortal", ...); }
#define GORVO_SCENE_CHECK(name)                                                                    \
    static void gorvoSceneCheck_##name(::gorvo::SceneCheckReport& report);                         \
    static const bool GORVO_SCENE_CHECK_CAT(gorvoSceneCheckReg_, name) =                           \
        (::gorvo::registerSceneCheck(#name, &gorvoSceneCheck_##name), true);                       \
    static void gorvoSceneCheck_##name(::gorvo::SceneCheckReport& report)
