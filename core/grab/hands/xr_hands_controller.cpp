/*
 * Polls the two pinch actions each frame and turns each reading into the ForceGrab flag of the
 * grabber on the same side. The actions are switched on and off together with the component, and
 * Update publishes the raw strengths before deriving the flags from them. Either action or either
 * grabber may be left unset without affecting the other hand.
 */
#include "core/grab/hands/xr_hands_controller.h"

#include "core/grab/grabber.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(XRHandsController, engine::Behaviour) {
    type.Field("LeftPinchGrabber", &XRHandsController::LeftPinchGrabber)
        .Doc("", "the grabber the left pinch forces")
        .Field("RightPinchGrabber", &XRHandsController::RightPinchGrabber)
        .Doc("", "the grabber the right pinch forces")
        .Field("OnLeftPinchAction", &XRHandsController::OnLeftPinchAction)
        .Doc("", "the left hand's pinch strength")
        .Field("OnRightPinchAction", &XRHandsController::OnRightPinchAction)
        .Doc("", "the right hand's pinch strength");
}

void XRHandsController::OnEnable() {
    for (engine::InputActionProperty* pinch : {&OnLeftPinchAction, &OnRightPinchAction}) {
        if (engine::InputAction* action = pinch->Action()) action->Enable(world());
    }
}

void XRHandsController::OnDisable() {
    for (engine::InputActionProperty* pinch : {&OnLeftPinchAction, &OnRightPinchAction}) {
        if (engine::InputAction* action = pinch->Action()) action->Disable();
    }
}

void XRHandsController::Update() {
    const engine::InputAction* left = OnLeftPinchAction.Action();
    const engine::InputAction* right = OnRightPinchAction.Action();
    // A side without an action reads as 0, so its grabber gets ForceGrab = false.
    LeftPinchAmount = left ? left->ReadValue<float>() : 0.0f;
    RightPinchAmount = right ? right->ReadValue<float>() : 0.0f;
    // Only a complete pinch holds; anything short of it lets go.
    if (Grabber* grabber = RightPinchGrabber.Get()) grabber->ForceGrab = RightPinchAmount == 1.0f;
    // Written every frame, not just on a change, so a value that other code puts in ForceGrab
    // lasts only until the next Update.
    if (Grabber* grabber = LeftPinchGrabber.Get()) grabber->ForceGrab = LeftPinchAmount == 1.0f;
}

}  // namespace Vexa
