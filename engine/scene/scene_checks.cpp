#include "engine/scene/scene_checks.h"

#include "engine/core/log.h"

#include <algorithm>
#include <exception>

namespace gorvo {

namespace {
struct Entry {
    const char* name;
    SceneCheck check;
};
std::vector<Entry>& checks() {
    static std::vector<Entry> all;
    return all;
}
} // namespace

void registerSceneCheck(const char* name, SceneCheck check) {
    checks().push_back({name, check});
    // Registration order follows static initialisation, which the linker chooses; the report
    // reads the same on every build when the checks run by name.
    std::sort(checks().begin(), checks().end(),
              [](const Entry& a, const Entry& b) { return std::string_view(a.name) < b.name; });
}

void SceneCheckReport::warn(const GameObject* obj, std::string cls, std::string field, std::string message) {
    out_.push_back({file_, 0, 0, obj ? obj->path() : "", std::move(cls), std::move(field), std::move(message)});
}

void runSceneChecks(SceneCheckReport& report) {
    for (const Entry& e : checks()) {
        try {
            e.check(report);
        } catch (const std::exception& ex) {
            report.warn(nullptr, "", "", std::string("the check \"") + e.name + "\" failed: " + ex.what());
        }
    }
}

} // namespace gorvo
