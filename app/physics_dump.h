#pragma once
// The text of --dump-physics: what the physics and the navigation of a scene are made of.
#include <string>

namespace gorvo {

class Scene;

// Every collider by object path with its kind, layer, trigger flag and what moves it, then the
// navigation mesh's polygon count and bounds.
std::string dumpPhysics(const Scene& scene);

} // namespace gorvo
