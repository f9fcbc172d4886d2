#pragma once
// The touch look. ForCamRotate sits on the player's body: a drag on the look panel turns the body
// left and right and tilts the head pivot "FirstPersonCharacter" up and down, by the camera
// sensitivity of the settings slider. ForCamRotate1 turns its own object both ways.
//
// Other behaviours turn the player by writing _RotatingX and _RotatingY: the body's heading is
// -_RotatingY, put back every frame; the pitch reaches the pivot at the next drag.
#include "engine/core/behaviour.h"

namespace gorvo {

class Rotation_Panel;

class ForCamRotate : public Behaviour {
public:
    ForCamRotate() = default;
    ForCamRotate(const ForCamRotate& o)
        : Behaviour(o), SliderSens(o.SliderSens), Target(o.Target), MoveSpeed(o.MoveSpeed),
          _mouseSensivity(o._mouseSensivity), _RotatingX(o._RotatingX), TiltMax(o.TiltMax),
          TiltMin(o.TiltMin) {}

    Ref<GameObject> SliderSens;
    Ref<GameObject> Target;
    float MoveSpeed = 0;
    float _mouseSensivity = 0; // 0 turns the look off for the rest of the scene
    float _RotatingX = 0;      // pitch, degrees, positive looks down
    float _RotatingY = 0;      // the body's heading, negated
    Ref<Rotation_Panel> rotatingPanel;
    float TiltMax = 0;
    float TiltMin = 0;
    Ref<GameObject> Pivot;

    // Moves towards Target by MoveSpeed × deltaTime of the remaining way (nothing calls it).
    void FollowTarget(float deltaTime);

protected:
    void onStart() override;
    void onFrame() override;
};

class ForCamRotate1 : public Behaviour {
public:
    ForCamRotate1() = default;
    ForCamRotate1(const ForCamRotate1& o)
        : Behaviour(o), SliderSens(o.SliderSens), Target(o.Target), RotationalDamp(o.RotationalDamp),
          MoveSpeed(o.MoveSpeed), _mouseSensivity(o._mouseSensivity), _RotatingX(o._RotatingX),
          TiltMax(o.TiltMax), TiltMin(o.TiltMin) {}

    Ref<GameObject> SliderSens;
    Ref<Transform> Target;
    float RotationalDamp = 0.6f; // not used
    float MoveSpeed = 0;
    float _mouseSensivity = 0;
    float _RotatingX = 0;
    float _RotatingY = 0;
    Ref<Rotation_Panel> rotatingPanel;
    float TiltMax = 0;
    float TiltMin = 0;
    Ref<GameObject> Pivot; // found, not used

    void FollowTarget(float deltaTime);

protected:
    void onStart() override;
    void onFrame() override;
};

} // namespace gorvo
