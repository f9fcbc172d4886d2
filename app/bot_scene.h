#pragma once
// What the playtest bot reads from the scene to decide what to do: where the player stands and
// looks, where Gorvo is, which doors and buttons are in reach. Only reading: it moves nothing.
#include "engine/core/math.h"

#include <optional>
#include <string>

namespace gorvo {

class Doors;
class GameObject;
class Interactive;
class Scene;

namespace bot_scene {

// The compass heading of a direction, in degrees (0 along +z, 90 along +x).
float headingOf(Vec3 forward);
// How far a direction points down, in degrees (up is negative).
float pitchOf(Vec3 forward);
Vec3 flat(Vec3 v);
std::string fmt(Vec3 v);
std::string fmt1(double v);

GameObject* playerOf(Scene& s);
GameObject* headOf(GameObject& player);
GameObject* shownActionButton(Scene& s);
// The nearest Gorvo to `near` (his brain's object), or nullptr.
GameObject* enemyOf(Scene& s, Vec3 near = Vec3(0));
// A shut door of a room (not a wardrobe, not locked, not a portal's) whose trigger the player's
// view is in: one a walk may open on its way.
Doors* shutDoorInReach(Scene& s);
// Whether something other than `door` would answer the Use button too (a portal, a pickup...).
bool othersInReach(Scene& s, const Interactive* door);
// A point of `o`'s rectangle that a press reaches (`o` or a child of it gets it), or nothing.
std::optional<Vec2> pressPoint(const Scene& s, const GameObject& o, Vec2 preferred);

} // namespace bot_scene

} // namespace gorvo
