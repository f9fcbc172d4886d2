// What the scene checker says about cutscenes, containers and the garage car: a state machine
// without the states or triggers the class fires and waits for, a cutscene whose double has no
// camera to show it by, a car without its hints or gate marker, a filled container with nothing
// in it.
#include "engine/anim/animator.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_checks.h"
#include "game/core/names.h"
#include "game/interaction/car_in_garage.h"
#include "game/interaction/interaction_obj.h"
#include "game/interaction/open_smn.h"
#include "game/interaction/player_teleporter.h"
#include "game/interaction/view_interaction.h"

#include <string>
#include <vector>

namespace gorvo {

namespace {

// The names a class fires and waits for. Either list may be empty: OpenSmn asks for no states, so
// only its triggers and the starting state are checked.
struct MachineNeeds {
    std::vector<const char*> states;
    std::vector<const char*> triggers;
};

// The object's state machine has, on layer 0, every state and trigger in `needs`.
void checkMachine(SceneCheckReport& report, const GameObject& o, const char* cls, const MachineNeeds& needs) {
    const Animator* a = o.get<Animator>();
    // Without a controller there is nothing to look names up in, so one warning stands for all the
    // rest.
    if (!a || !a->controller) {
        report.warn(&o, cls, "animator", "needs an Animator with a controller on its own object");
        return;
    }
    const AnimatorController& c = *a->controller.get();
    // Takes for granted that the controller has at least one layer; states on further layers do
    // not count.
    const LayerDef& layer = c.layers.front();
    for (const char* s : needs.states)
        if (layer.stateIndex(s) < 0)
            report.warn(&o, cls, "animator",
                        c.name + " has no state \"" + s + "\" on its first layer, so the " + cls + " never sees it");
    for (const char* t : needs.triggers) {
        int p = c.parameterIndex(t);
        // The index is tested before it is used, because a negative one cast to size_t would point
        // far outside the list. A parameter with the right name but another type, say a bool, is
        // reported as missing too.
        if (p < 0 || c.parameters[static_cast<std::size_t>(p)].type != ParamType::Trigger)
            report.warn(&o, cls, "animator", c.name + " has no trigger \"" + t + "\"");
    }
    // CarInGarage acts on an end state as soon as it sees one, whether or not the escape was
    // played, so a machine must not begin in one.
    const std::string& first = layer.states[static_cast<std::size_t>(layer.defaultState)].name;
    if (first == names::kEnd || first == names::kEnd1)
        report.warn(&o, cls, "animator",
                    c.name + " starts in \"" + first + "\": the end steps would run as the scene opens");
}

// A cutscene shows its double through the double's camera while the player is off.
void checkDouble(SceneCheckReport& report, const GameObject& o, const char* cls, const Ref<GameObject>& player,
                 const Ref<GameObject>& playerCam, const Ref<GameObject>& scenePlayer,
                 const Ref<GameObject>& scenePlayerCam) {
    // The first two gaps end the check, as the later tests build on these references. A camera
    // object without a Camera does not, so the player's pivot is still looked at and one object
    // can get both warnings.
    if (!scenePlayer) {
        report.warn(&o, cls, "ScenePlayer", "a cutscene needs its scene player to hand the player back");
        return;
    }
    if (!scenePlayerCam) {
        report.warn(&o, cls, "ScenePlayerCam", "no scene player camera: nothing draws while the player is off");
        return;
    }
    if (!scenePlayerCam->get<Camera>())
        report.warn(&o, cls, "ScenePlayerCam",
                    "\"" + scenePlayerCam->path() + "\" carries no Camera: nothing draws while the player is off");
    // Asked only when a player was passed in. Templates are let off because the player is set
    // where the template is placed.
    if (player && !playerCam && !report.isTemplate()) report.warn(&o, cls, "PlayerCam", "the player's camera pivot is needed for the hand-back");
}

} // namespace

GORVO_SCENE_CHECK(cutscenes) {
    // The blocks below are separate tests and not alternatives, so an object carrying several of
    // these classes gets the checks of each.
    report.scene().forEach([&](GameObject& o) {
        if (auto* i = o.get<InteractionObj>()) {
            MachineNeeds needs{{names::kDo, names::kEnd}, {names::kDo}};
            // Either flag adds the second pair. With Activate on, the machine needs the states Do,
            // End, Do1 and End1 and the triggers Do and Do1; with both flags off, the states Do
            // and End and the trigger Do are enough.
            if (i->Activate || i->needActivate) {
                needs.states.insert(needs.states.end(), {names::kDo1, names::kEnd1});
                needs.triggers.push_back(names::kDo1);
            }
            checkMachine(report, o, "InteractionObj", needs);
            // A set Player is what marks this object as a cutscene; without one no double is asked
            // for.
            if (i->Player) checkDouble(report, o, "InteractionObj", i->Player, i->PlayerCam, i->ScenePlayer, i->ScenePlayerCam);
            if (!i->ActionButton && !report.isTemplate()) report.warn(&o, "InteractionObj", "ActionButton", "the action button is not set");
            if (i->otherObj && !i->OtherObj) report.warn(&o, "InteractionObj", "OtherObj", "otherObj is on but OtherObj is not set");
            if (i->flashLight && !i->FlashLight) report.warn(&o, "InteractionObj", "FlashLight", "flashLight is on but FlashLight is not set");
        }
        if (auto* v = o.get<ViewInteraction>()) {
            checkMachine(report, o, "ViewInteraction", {{names::kDo, names::kEnd}, {names::kDo}});
            if (!v->Player && !report.isTemplate()) report.warn(&o, "ViewInteraction", "Player", "the player's body is needed");
            if (!v->UI && !report.isTemplate()) report.warn(&o, "ViewInteraction", "UI", "the on-screen controls are needed");
            // Runs even when Player is empty, unlike the check for InteractionObj, so a missing
            // double is reported in any case.
            checkDouble(report, o, "ViewInteraction", v->Player, v->PlayerCam, v->ScenePlayer, v->ScenePlayerCam);
            if ((v->flashLight || v->Cutscene) && !v->FlashLight)
                report.warn(&o, "ViewInteraction", "FlashLight", "the flashlight is switched but FlashLight is not set");
        }
        if (auto* t = o.get<PlayerTeleporter>()) {
            if (!t->Player && !report.isTemplate()) report.warn(&o, "PlayerTeleporter", "Player", "the player's body is needed");
            checkDouble(report, o, "PlayerTeleporter", t->Player, t->PlayerCam, t->ScenePlayer, t->ScenePlayerCam);
        }
        if (auto* car = o.get<CarInGarage>()) {
            // TankFill is asked for as a trigger only, because the car fires it but does not
            // compare the current state with it.
            checkMachine(report, o, "CarInGarage",
                         {{names::kCarEscape, names::kEnd}, {names::kTankFill, names::kCarEscape}});
            // The empty player reference turns off the last test in checkDouble, so a missing
            // pivot is reported once, by the test below. The car finds its player by tag as it
            // starts, so an unset Player is no gap here.
            checkDouble(report, o, "CarInGarage", Ref<GameObject>(), car->PlayerCam, car->ScenePlayer, car->ScenePlayerCam);
            // What lies outside the car (the player, the gate) is set where the car is placed.
            if (!car->PlayerCam && !report.isTemplate())
                report.warn(&o, "CarInGarage", "PlayerCam", "the player's camera pivot is needed for the hand-back");
            // Both hints are required in templates too, while the pivot and the gate marker are
            // asked for only in a placed car.
            if (!car->TankHint) report.warn(&o, "CarInGarage", "TankHint", "no hint for an empty tank");
            if (!car->GateHint) report.warn(&o, "CarInGarage", "GateHint", "no hint for a closed gate");
            // The escape is fired only while this marker is active in the scene.
            if (!car->OpenGateMarker && !report.isTemplate())
                report.warn(&o, "CarInGarage", "OpenGateMarker", "no gate marker: the car can never leave");
        }
        if (auto* box = o.get<OpenSmn>()) {
            checkMachine(report, o, "OpenSmn", {{}, {names::kOpen, names::kClose}});
            // A container that is not marked as filled may leave Object empty.
            if (box->Filled && !box->Object) report.warn(&o, "OpenSmn", "Object", "a filled container with no content");
        }
        return true;
    });
}

} // namespace gorvo
