#pragma once
// The base of every game class. The frame order that calls these hooks is written down in
// frame_order.h.
#include "engine/core/object.h"
#include "engine/core/sequence.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gorvo {

class Collider;
struct CapsuleHit;
struct RootMotion;
struct PointerRecord;
class Input;
class Time;
class Random;
class PrefsStore;
class SceneManager;

class Behaviour : public Component {
public:
    Behaviour() = default;
    Behaviour(const Behaviour& other) : Component(other) {}
    bool isBehaviour() const override { return true; }

    // Starts a timed sequence owned by this behaviour. On an inactive object nothing starts (a
    // warning is logged) and the handle is empty.
    SequenceHandle startSequence(Sequence seq);
    // Ends every sequence of this behaviour.
    void stopAllSequences();

    // Services of the runtime this behaviour lives in.
    Input& input() const;
    Time& time() const;
    Random& random() const;
    PrefsStore& prefs() const;
    SceneManager& scenes() const;

    bool started() const { return started_; }

    // Game callbacks. The frame and physics-step callbacks are opt-in by overriding: the base
    // versions unsubscribe the behaviour the first time they run, so idle behaviours cost
    // nothing per frame.
    // On first activation: before the object's first frame (and before any other callback of
    // the frame in which it runs).
    virtual void onStart() {}
    virtual void onFrame() { subscribedFrame_ = false; }
    virtual void onPhysicsStep() { subscribedPhysics_ = false; }
    // Trigger contacts, delivered to the behaviours of both objects.
    virtual void onTriggerEnter(Collider& other) {}
    virtual void onTriggerStay(Collider& other) {}
    virtual void onTriggerLeave(Collider& other) {}
    // Pointer events routed to this behaviour's UI element.
    virtual void onPointerDown(const PointerRecord& p) {}
    virtual void onPointerDrag(const PointerRecord& p) {}
    virtual void onPointerUp(const PointerRecord& p) {}
    // A character capsule on this object hit a collider while moving.
    virtual void onCapsuleHit(const CapsuleHit& hit) {}
    // The animation state machine on this object produced root motion this frame. Return true
    // to take it (the object is then not moved by the animation).
    virtual bool onRootMotion(const RootMotion& motion) { return false; }

private:
    friend class Scene;
    friend class Scheduler;
    std::vector<std::shared_ptr<SequenceState>> sequences_;
    bool started_ = false;
    bool startQueued_ = false;
    bool subscribedFrame_ = true;
    bool subscribedPhysics_ = true;
    bool inFrameList_ = false;
    bool inPhysicsList_ = false;
    std::uint32_t frameIndex_ = 0;   // in the scene's frame list, while inFrameList_
    std::uint32_t physicsIndex_ = 0; // in the scene's physics list, while inPhysicsList_
};

} // namespace gorvo
