#pragma once

#include "core/grab/grabbable_events.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/vector3.h"

namespace engine {
class Joint;
}

namespace Vexa {

// Pins chosen axes of the local position, rotation and scale to their first-frame values, every
// physics step and again late in every frame.
class JointHelper : public engine::Behaviour {
public:
    bool LockXPosition = false, LockYPosition = false, LockZPosition = false;
    bool LockXScale = true, LockYScale = true, LockZScale = true;
    bool LockXRotation = false, LockYRotation = false, LockZRotation = false;

    void Start() override;
    void FixedUpdate() override { Lock(); }
    void LateUpdate() override { Lock(); }

private:
    void Lock();

    engine::Vector3 startPosition_;
    engine::Vector3 startEuler_;
    engine::Vector3 startScale_;
};

// Breaks its object's joint once the object has moved `BreakDistance` from its first-frame local
// position, and says which hand pulled it off.
class JointBreaker : public engine::Behaviour {
public:
    float BreakDistance = 0.25f;  // local units
    float JointDistance = 0.0f;
    bool DestroyJointOnBreak = true;
    GrabberEvent OnBreakEvent;

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Joint> breakerJoint;
    engine::Vector3 breakerStartPosition;
    bool breakReported = false;
};

// Clamps chosen axes of its local position to ranges every frame.
class ConstrainLocalPosition : public engine::Behaviour {
public:
    bool ConstrainLocalX = false, ConstrainLocalY = false, ConstrainLocalZ = false;
    float LocalXMin = -1.0f, LocalYMin = -1.0f, LocalZMin = -1.0f;
    float LocalXMax = 1.0f, LocalYMax = 1.0f, LocalZMax = 1.0f;

    void Update() override;
};

}  // namespace Vexa
