/*
 * Swaps the player's body with the cutscene double and carries the view across. playerOff begins
 * the swap; handBack poses the body, the look and the pivot before it switches the player on, and
 * only then puts the double away.
 */
#include "game/interaction/hand_back.h"

#include "engine/core/math.h"
#include "game/player/for_cam_rotate.h"

namespace gorvo {

namespace {

// An object counts as holding itself; a null inner is held by nothing.
bool holds(const GameObject& outer, const GameObject* inner) {
    for (const GameObject* o = inner; o; o = o->transform().parent())
        if (o == &outer) return true;
    return false;
}

// Maps 350 to -10 and leaves 90 or 180 as they are.
float signedDegrees(float deg) {
    return deg > 180 ? deg - 360 : deg;
}

} // namespace

void playerOff(GameObject* player, GameObject* scenePlayer) {
    if (player) player->setActive(false);
    if (scenePlayer && !scenePlayer->activeSelf()) scenePlayer->setActive(true);
}

void handBack(GameObject& player, GameObject* playerCam, GameObject& scenePlayer, GameObject* scenePlayerCam,
              const GameObject* keep) {
    Transform& body = player.transform();
    const Transform& view = scenePlayerCam ? scenePlayerCam->transform() : scenePlayer.transform();
    Vec3 e = quatToEuler(view.rotation()); // pitch, heading, roll in 0..360
    float pitch = signedDegrees(e.x);
    float heading = e.y;

    body.setPosition(scenePlayer.transform().position());
    Quat bodyRotation = eulerToQuat({0, heading, 0});
    body.setRotation(bodyRotation);
    if (ForCamRotate* look = player.get<ForCamRotate>()) {
        look->_RotatingX = pitch;
        look->_RotatingY = -heading;
    }
    if (playerCam) {
        // Posed after the body, since moving a parent would drag a pivot beneath it along.
        Transform& pivot = playerCam->transform();
        pivot.setRotation(view.rotation());
        if (scenePlayerCam) {
            Vec3 offset = scenePlayerCam->transform().position() - scenePlayer.transform().position();
            pivot.setPosition(body.position() + offset);
        }
    }
    player.setActive(true);
    if (!holds(scenePlayer, keep)) scenePlayer.setActive(false);
}

} // namespace gorvo
