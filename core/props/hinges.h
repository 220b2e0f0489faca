#pragma once

#include "core/grab/grabbable_events.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {
class AudioClip;
class HingeJoint;
class Rigidbody;
class Text;
class Transform;
}  // namespace engine

namespace Vexa {

class Grabbable;

// Reports a hinged part's angle about its local y, optionally in steps with a click, a haptic
// tick and a stepped graphic; stops the body dead when let go.
class HingeHelper : public GrabbableEvents {
public:
    bool SnapToDegrees = false;
    float SnapDegrees = 5.0f;
    engine::Ref<engine::Transform> SnapGraphics;
    engine::Ref<engine::AudioClip> SnapSound;
    float RandomizePitch = 0.001f;
    float SnapHaptics = 0.5f;  // amplitude; 0 turns the tick off
    engine::Ref<engine::Text> LabelToUpdate;
    FloatEvent onHingeChange;
    FloatEvent onHingeSnapChange;

    void Start() override;
    void Update() override;
    void OnRelease() override;
    virtual void OnSnapChange(float angle);

    // The angle in steps of SnapDegrees (halves to even); the angle itself for a step of 0.
    float SnappedAngle(float angle) const;

private:
    engine::Ref<engine::Rigidbody> hingeBody;
    float lastHingeAngle = 0.0f;
    float lastSnapAngle = 0.0f;
    float shownAngle_ = -1.0f;  // the whole degrees LabelToUpdate shows; -1 before the first
};

// A door on a hinge, closed at a local y of 180: opening and closing sounds, a settle rule near
// closed, a latch that a turning handle pulls in, and locks that freeze the closed door.
class DoorHelper : public engine::Behaviour {
public:
    engine::Ref<engine::AudioClip> DoorOpenSound;
    engine::Ref<engine::AudioClip> DoorCloseSound;
    bool RequireHandleTurnToOpen = false;
    engine::Ref<engine::Transform> HandleFollower;
    float DegreesTurned = 0.0f;
    float DegreesTurnToOpen = 10.0f;
    engine::Ref<engine::Transform> DoorLockTransform;
    float AngularVelocitySnapDoor = 0.2f;
    float angle = 0.0f;
    float AngularVelocity = 0.2f;
    bool DoorIsLocked = false;
    float lockPos = 0.0f;

    void Start() override;
    void Update() override;

private:
    void PlayAtDoor(const engine::Ref<engine::AudioClip>& clip);

    engine::Ref<engine::HingeJoint> doorHinge;
    engine::Ref<engine::Rigidbody> doorBody;
    float latchStartX = 0.0f;
    bool handleLocked = false;
    bool openSoundPlayed = false;
    bool closeSoundArmed = false;
};

// Turns a handle's graphic towards the hand holding the handle, or back towards a rest target,
// within a local y range.
class HandleGFXHelper : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> LookAt;
    engine::Ref<Grabbable> HandleGrabbable;
    float Speed = 5.0f;
    float LocalYMin = 215.0f;
    float LocalYMax = 270.0f;

    void Start() override;
    void Update() override;

private:
    engine::Vector3 startLocalEuler;
};

}  // namespace Vexa
