#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/input/input_action.h"

namespace Vexa {

class Grabber;

// Turns a pinch of the tracked bare hands into a grab: while a hand's pinch is complete its
// grabber is forced to grab, and it lets go when the pinch opens.
class XRHandsController : public engine::Behaviour {
public:
    engine::Ref<Grabber> LeftPinchGrabber;
    engine::Ref<Grabber> RightPinchGrabber;
    // Pinch strength, 0 to 1.
    engine::InputActionProperty OnLeftPinchAction;
    engine::InputActionProperty OnRightPinchAction;
    // The last values read.
    float LeftPinchAmount = 0.0f;
    float RightPinchAmount = 0.0f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace Vexa
