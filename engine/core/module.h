#pragma once
// Engine modules (physics, navigation, animation, audio, UI, rendering) keep per-scene state in
// a SceneModule. Every scene gets one instance of each registered module; the runtime calls
// their hooks at fixed places of the frame (frame_order.h).
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gorvo {

class Scene;
class Input;

class SceneModule {
public:
    virtual ~SceneModule() = default;
    // The scene's objects are built and their creation callbacks have run.
    virtual void afterLoad() {}
    // Input phase: the frame's input is applied (UI pointer routing lives here).
    virtual void input(Input& in) {}
    // After the behaviours' physics-step callbacks of one step: advance the world by `dt`
    // seconds and deliver its events.
    virtual void physicsStep(double dt) {}
    // Animation phase, after the timed sequences: `dt` is the scaled frame time.
    virtual void animate(double dt) {}
    // After animation: listeners, sound state, anything that follows final positions.
    virtual void lateFrame(double dt) {}
    // End of frame, before objects are freed: the module drops what points at dead objects.
    virtual void endFrame() {}
};

struct SceneModuleInfo {
    std::string name;
    int order; // lower runs first within each hook
    std::function<std::unique_ptr<SceneModule>(Scene&)> create;
};

// Called from a static initialiser beside the module's definition.
bool registerSceneModule(SceneModuleInfo info);
const std::vector<SceneModuleInfo>& sceneModules();

} // namespace gorvo
