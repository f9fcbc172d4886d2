#pragma once
// Scene files, templates and the build list.
//
// A scene file is JSON: {"settings": {...}, "objects": [OBJECT, ...]}. An OBJECT is
//   {"name": "Door", "tag": "Untagged", "active": true, "id": "front-door",
//    "position": [x, y, z], "rotation": [pitch, heading, roll], "scale": [x, y, z],
//    "components": [{"type": "BoxCollider", "enabled": true, "size": [1, 2, 0.1]}, ...],
//    "children": [OBJECT, ...]}
// or a template instance
//   {"template": "Door", "name": ..., "active": ..., "position": ..., (as above),
//    "set": {"Doors": {"NeedUnlock": true}},            // fields of the root's components
//    "overrides": {"Panel/Knob": {"active": false, "set": {...}, "children": [...]}}, // by path
//    "components": [...], "children": [...]}             // added to the instance's root
// Field values are checked against the registered types; a field left out keeps the class's
// code default. References are paths from the scene root ("Canvas/Pause/Resume"), {"id": ID}
// or null; inside a template file they are paths from the template's root ("." is the root).
// A template field is {"template": NAME} (a file templates/NAME.json) or a reference.
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace gorvo {

struct LoadError {
    std::string file;
    int line = 0; // 0 when unknown
    int column = 0;
    std::string path; // object path
    std::string cls;  // class, when the problem is in a component
    std::string field;
    std::string message;
    // "file:line: Object/Path: Class.field: message"
    std::string format() const;
};

// Where the game's data lives: the scene folder (build list, scenes, templates) and assets/.
struct DataPaths {
    std::filesystem::path scenes;
    std::filesystem::path assets;
    // The folders shipped in the source tree, unless GORVO_SCENES / GORVO_ASSETS say otherwise.
    static DataPaths defaults();
};
// The paths the loader and asset loaders use in this process.
const DataPaths& dataPaths();
void setDataPaths(DataPaths p);

// Builds the objects of the scene file `file` (relative to the scenes folder, or absolute) into
// `scene`. On errors nothing should be started; every error found is reported, not only the
// first.
bool loadSceneFile(Scene& scene, const std::filesystem::path& file, std::vector<LoadError>& errors);
// The same from text (tests, the fuzzer); `fileName` names it in messages.
bool loadSceneText(Scene& scene, std::string_view text, const std::string& fileName,
                   std::vector<LoadError>& errors);

// Scene-list builders that load a scene file, or JSON text (tests), reporting the loader's
// messages as the scene manager expects them.
SceneBuilder sceneFromFile(std::filesystem::path file);
SceneBuilder sceneFromText(std::string text, std::string fileName);

struct BuildListEntry {
    std::string name;
    std::filesystem::path file;
    bool continuable = true;
};
// The build list, scenes/build.json: {"scenes": [{"name": "Menu", "file": "menu.json"}, ...]}.
// An entry with "continue": false is a scene a saved progress never opens.
bool loadBuildList(const std::filesystem::path& file, std::vector<BuildListEntry>& out,
                   std::vector<LoadError>& errors);
// Puts the build list into the runtime's scene manager; scenes load from their files.
void installBuildList(Runtime& rt, const std::vector<BuildListEntry>& list);

// Checks the build list, every scene in it and every template file; prints every error and
// returns the number of errors.
int checkScenes(const DataPaths& paths, std::vector<LoadError>& errors);

} // namespace gorvo
