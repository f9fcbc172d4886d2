// Precompiled once per target: the headers that nearly every source of the engine, the game and
// the app includes, and the heaviest to parse.
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unordered_map>
#include <vector>
