#pragma once
// The JSON library under the game's own names: scenes, templates, controllers and traces are read
// and written as these. Code outside the engine (the tools that write the game's data) names the
// library through this header only.
#include <nlohmann/json.hpp>

namespace gorvo {

using Json = nlohmann::json;
// Keeps its keys in the order they were written: for files a person reads and diffs.
using OrderedJson = nlohmann::ordered_json;

} // namespace gorvo
