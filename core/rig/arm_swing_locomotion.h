#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {
class CharacterController;
}

namespace Vexa {

// Walks the player forward by swinging the arms: the faster the hands move, the faster the body.
// A hand counts only while its required buttons are held, so reaching for things does not walk.
class ArmSwingLocomotion : public engine::Behaviour {
public:
    engine::Ref<engine::CharacterController> characterController;
    float SpeedModifier = 5.0f;
    engine::Ref<engine::Transform> ForwardDirection;
    float MinInput = 0.1f;
    bool MustBeHoldingLeftTrigger = true;
    bool MustBeHoldingRightTrigger = true;
    bool MustBeHoldingLeftGrip = false;
    bool MustBeHoldingRightGrip = false;

    // Published: the hands' summed speed this frame, m/s.
    float VelocitySum = 0.0f;

    void Start() override;
    void Update() override;

    virtual bool RightInputReady();
    virtual void UpdateMovement();
    virtual bool LeftInputReady();
    void UpdateVelocities();

private:
    float leftSpeed_ = 0.0f;
    float rightSpeed_ = 0.0f;
};

}  // namespace Vexa
