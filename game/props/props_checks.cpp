// What the scripted props need on their own objects, checked by --check-scenes.
#include "engine/anim/animator.h"
#include "engine/physics/physics.h"
#include "engine/render/light.h"
#include "engine/scene/scene_checks.h"
#include "game/props/animation_starter.h"
#include "game/props/fog_changer.h"
#include "game/props/light_script.h"
#include "game/props/physics_props.h"

#include <string>

namespace gorvo {

// Goes through the scene's objects and warns about setups the props cannot work with, including
// missing components that would make MagneticStuff, ObjPusher or ForceGiver throw while running.
GORVO_SCENE_CHECK(props) {
    report.scene().forEach([&](GameObject& o) {
        // An object carrying both scripts gets one warning, under the name MagneticStuff, since
        // both need the same component.
        if ((o.get<MagneticStuff>() || o.get<ObjPusher>()) && !o.get<ConstantForce>())
            report.warn(&o, o.get<MagneticStuff>() ? "MagneticStuff" : "ObjPusher", "",
                        "needs a ConstantForce on its object");
        if (o.get<ForceGiver>() && !o.get<RigidBody>())
            report.warn(&o, "ForceGiver", "", "needs a RigidBody on its object");
        if (o.get<FlashLightAnimationStarter>() && !o.get<Animator>())
            report.warn(&o, "FlashLightAnimationStarter", "", "needs an Animator on its object");
        if (auto* l = o.get<LightScript>()) {
            if (!o.get<Light>()) report.warn(&o, "LightScript", "", "needs a Light on its object");
            if (l->TriggerLight && !o.get<Collider>())
                report.warn(&o, "LightScript", "TriggerLight", "a lamp lit by its volume needs a trigger collider");
            // The lamp lights only when the distance is less than availableDistance, and a
            // distance cannot be below 0, so 0 or a negative setting keeps it dark.
            if (!l->TriggerLight && l->availableDistance <= 0)
                report.warn(&o, "LightScript", "availableDistance", "a lamp lit by distance never comes on at 0");
        }
        // FogChanger clamps these values without complaint: a red of 300 would simply show as 255.
        // The warning is where such a value becomes visible, with the field's name and the number
        // as entered.
        if (auto* f = o.get<FogChanger>()) {
            const std::pair<const char*, int> bytes[] = {{"R", f->R},       {"G", f->G},       {"B", f->B},
                                                         {"A", f->A},       {"R_am", f->R_am}, {"G_am", f->G_am},
                                                         {"B_am", f->B_am}, {"A_am", f->A_am}};
            for (auto [name, v] : bytes)
                if (v < 0 || v > 255)
                    report.warn(&o, "FogChanger", name, "a byte from 0 to 255, not " + std::to_string(v));
        }
        return true;
    });
}

} // namespace gorvo
