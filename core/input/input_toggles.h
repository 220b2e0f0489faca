#pragma once

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/input/input_action.h"

namespace Vexa {

// Switches a scene object on and off from an input action, or from an input-bridge binding.
class ToggleActiveOnInputAction : public engine::Behaviour {
public:
    // Each performance toggles the object.
    engine::InputActionReference InputAction;
    engine::Ref<engine::GameObject> ToggleObject;
    // Not None: the object toggles in every frame in which the binding reads true, so a held
    // binding (AButton) flips it every frame and a went-down one (AButtonDown) once per press.
    ControllerBinding controllerBinding = ControllerBinding::None;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Flips the object's own active flag.
    void ToggleActive();

private:
    engine::InputAction* subscribed_ = nullptr;
    engine::SubscriptionId performedSub_ = 0;
};

// Hides a hand object while it is closer than a set distance to another hand transform.
class HandRepresentationHelper : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> HandToToggle;
    engine::Ref<engine::Transform> OtherHandTransform;
    // Metres; shown from this distance on.
    float DistanceToShow = 0.1f;

    void Update() override;
};

}  // namespace Vexa
