// libFuzzer target: any bytes given to the scene loader give messages, never a crash.
#include "engine/core/runtime.h"
#include "engine/scene/loader.h"

#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static gorvo::Runtime rt;
    gorvo::Scene scene(rt, 0, "fuzz");
    std::vector<gorvo::LoadError> errors;
    gorvo::loadSceneText(scene, std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json",
                         errors);
    std::size_t total = 0;
    for (auto& e : errors) total += e.format().size();
    return total > 0 ? 0 : 0;
}
