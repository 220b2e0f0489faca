/*
 * Two components that switch objects on and off. One flips its target when an input action is
 * performed or a bridge binding reads true; the other derives a hand's visibility from a distance
 * on each update.
 */
#include "core/input/input_toggles.h"

#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(ToggleActiveOnInputAction, engine::Behaviour) {
    type.Field("InputAction", &ToggleActiveOnInputAction::InputAction)
        .Doc("", "each time it is performed, the object toggles")
        .Field("ToggleObject", &ToggleActiveOnInputAction::ToggleObject)
        .Doc("", "the object switched on and off")
        .Field("controllerBinding", &ToggleActiveOnInputAction::controllerBinding)
        .Doc("", "when not None, the object toggles in every frame the binding reads true");
}

VEXA_COMPONENT(HandRepresentationHelper, engine::Behaviour) {
    type.Field("HandToToggle", &HandRepresentationHelper::HandToToggle)
        .Doc("", "the hand object shown or hidden")
        .Field("OtherHandTransform", &HandRepresentationHelper::OtherHandTransform)
        .Doc("", "the transform it is compared with")
        .Field("DistanceToShow", &HandRepresentationHelper::DistanceToShow)
        .Doc("m", "the hand shows from this distance on");
}

// Remembers the resolved action itself, so that OnDisable can tell whether the reference still
// leads to the same one. A reference that resolves to nothing leaves the component without a
// subscription.
void ToggleActiveOnInputAction::OnEnable() {
    subscribed_ = InputAction.Action();
    if (subscribed_) {
        performedSub_ = subscribed_->Performed().Subscribe(
            this, [this](engine::InputAction&) { ToggleActive(); });
    }
}

void ToggleActiveOnInputAction::OnDisable() {
    // Looked up again: the asset may have gone, and its actions with it.
    if (subscribed_ && InputAction.Action() == subscribed_)
        subscribed_->Performed().Unsubscribe(performedSub_);
    // Cleared even when the action has gone, so no stale pointer is kept until the next enable.
    subscribed_ = nullptr;
    performedSub_ = 0;
}

// Works beside the action subscription: if both fire in one frame, the object flips twice and ends
// as it began.
void ToggleActiveOnInputAction::Update() {
    if (controllerBinding == ControllerBinding::None) return;
    if (InputBridge::Instance()->GetControllerBindingValue(controllerBinding)) ToggleActive();
}

// An empty reference makes this a no-op.
void ToggleActiveOnInputAction::ToggleActive() {
    if (engine::GameObject* object = ToggleObject.Get()) object->SetActive(!object->ActiveSelf());
}

void HandRepresentationHelper::Update() {
    // With either transform missing, the hand keeps its current active state.
    if (!HandToToggle || !OtherHandTransform) return;
    const float distance =
        engine::Vector3::Distance(HandToToggle->Position(), OtherHandTransform->Position());
    // Set again on each update, so a change made elsewhere lasts only until the next one. At the
    // default 0.1, a distance of 0.1 shows the hand and 0.09 hides it.
    HandToToggle->gameObject().SetActive(distance >= DistanceToShow);
}

}  // namespace Vexa
