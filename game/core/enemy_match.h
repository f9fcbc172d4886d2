#pragma once
// A match against Gorvos, kept by a behaviour on the scene's "GameManager" object (the bonus
// level's score). The enemy's brain reports each Gorvo a projectile kills and the player's body
// reports the catch; what a kill or a catch does to the score and to the spawner is the match's
// business. A scene whose GameManager keeps a match is played as one: Gorvo hunts the player
// from his first frame, and a catch ends the match instead of restarting the level.
#include "engine/core/object.h"

namespace gorvo {

class EnemyMatch {
public:
    // A projectile killed a Gorvo; each Gorvo dies once.
    virtual void enemyKilled() = 0;
    // A Gorvo reached the player. Two may reach him in the same step: each reports.
    virtual void playerCaught() = 0;

protected:
    EnemyMatch() = default;
    EnemyMatch(const EnemyMatch&) = default;
    EnemyMatch& operator=(const EnemyMatch&) = default;
    ~EnemyMatch() = default;
};

// The match kept on this "GameManager" object, or nullptr (a story scene, or no manager at all).
inline EnemyMatch* matchOn(const GameObject* manager) {
    return manager ? manager->get<EnemyMatch>() : nullptr;
}

} // namespace gorvo
