#pragma once
// Copying a template object with everything on it. The copy is independent: its components are
// copies of the original's configuration, references that pointed inside the original point
// inside the copy, and its behaviours are created inside this call when the copy is active.
#include "engine/core/scene.h"
#include "engine/scene/registry.h"

#include <optional>

namespace gorvo {

// Copies `original` (a template or any scene object) into `scene` under `parent` (the root
// when nullptr), at a world position and rotation when given, else at the original's local
// placement. Components of unregistered classes are left out with a warning.
GameObject& instantiate(Scene& scene, const GameObject& original, std::optional<Vec3> position = std::nullopt,
                        std::optional<Quat> rotation = std::nullopt, GameObject* parent = nullptr);

// The same for a template field; nullptr (with a warning) when the template is unset.
GameObject* instantiate(const Template& t, Vec3 position, Quat rotation, GameObject* parent = nullptr);

} // namespace gorvo
