#pragma once
// What every cutscene does with the player: while it plays, the player's body is off and the scene
// player (the player's double, moved by the cutscene's clips) is on, so the double's camera draws;
// at its end the player comes back exactly where the double stands and looks where the double's
// camera looks, so the view does not jump between the cutscene's last frame and the first frame
// of play, and the next drag of the look continues from there.
#include "engine/core/object.h"

namespace gorvo {

// Switches the player off and the double on. Either may be unset.
void playerOff(GameObject* player, GameObject* scenePlayer);

// The hand-back:
// 1. the player's body stands at the double's world position;
// 2. the body takes the heading of the double camera's world rotation (the double's own when it
//    has no camera), without pitch or roll, as the look keeps it;
// 3. the look's _RotatingX becomes that view's pitch, in -180..180 (positive looks down), and its
//    _RotatingY minus its heading;
// 4. the camera pivot takes the rest of the view (pitch and roll) and the double camera's place
//    relative to the double, so body and pivot together see exactly what the double's camera saw;
// 5. the player's body is switched on and the double off (unless the double is `keep`'s own
//    object or holds it, as when a prop is its own double).
void handBack(GameObject& player, GameObject* playerCam, GameObject& scenePlayer, GameObject* scenePlayerCam,
              const GameObject* keep);

} // namespace gorvo
