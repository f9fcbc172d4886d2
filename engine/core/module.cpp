/*
 * Keeps module descriptions in registration order, unsorted; the function-local vector is built by
 * the first call, even during static initialisation.
 */
#include "engine/core/module.h"

namespace gorvo {

namespace {
std::vector<SceneModuleInfo>& modules() {
    static std::vector<SceneModuleInfo> m;
    return m;
}
} // namespace

bool registerSceneModule(SceneModuleInfo info) {
    modules().push_back(std::move(info));
    return true;
}

const std::vector<SceneModuleInfo>& sceneModules() {
    return modules();
}

} // namespace gorvo
