#pragma once
// Where the player passes from one scene to another (a door, a gate, the stone arch). Using it
// remembers the spawn point for the target scene, stores the progress, the key items and the
// world flags, darkens the screen and loads the target one second later, after the advert. A
// portal can be locked until its key item is held; the bonus arch wants ten collectables.
#include "engine/scene/registry.h"
#include "game/core/lockable.h"

namespace gorvo {

class Animator;

class LevelPortal : public Lockable {
public:
    LevelPortal() : Lockable({.eKey = false}) {}

    Template OpenSound;
    Ref<GameObject> LoadPan;
    int LevelManager = 0;
    int PortalIndex = 0;

    void DoSmthng() override;
    // The same scene change from a button, without any check.
    void BackToHausButton();
    Sequence LevelSwitch();

protected:
    bool Open = false;       // no operation reads it
    Ref<Animator> _animator; // no operation reads it

    void onStart() override;

private:
    friend struct LevelPortalFields;
    // Whether the target is a scene of the build list; a portal aimed elsewhere says so once
    // per use and stays where it is, with nothing stored.
    bool targetExists() const;
    void refuse();
    void rememberSpawnPoint();
    void recordProgress();
    void saveInventory();
    void saveWorld();
    void makeOpenSound();

    Ref<Animator> animator;
    Ref<GameObject> Manager;
    Ref<GameObject> Player;
    Ref<GameObject> Inventory;
};

} // namespace gorvo
