/*
 * Each frame, copies float values from a list of input actions into the animator parameters named
 * beside them, and registers both types' fields with the type registry.
 */
#include "core/grab/hands/animate_on_input.h"

#include "engine/animation/animator.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

void AnimateOnInput::Update() {
    if (!animator) return;
    for (const AnimationInput& input : animationInputs) {
        // An entry whose reference yields no action is skipped rather than written as zero, so
        // this loop leaves its parameter untouched.
        if (const engine::InputAction* action = input.action.Action()) {
            animator->SetFloat(input.animationPropertyName, action->ReadValue<float>());
        }
    }
}

VEXA_RECORD(AnimationInput) {
    type.Field("animationPropertyName", &AnimationInput::animationPropertyName)
        .Doc("", "the animator float parameter written")
        .Field("action", &AnimationInput::action)
        .Doc("", "the input action whose value it takes");
}

VEXA_COMPONENT(AnimateOnInput, engine::Behaviour) {
    type.Field("animationInputs", &AnimateOnInput::animationInputs)
        .Doc("", "the parameters copied every frame")
        .Field("animator", &AnimateOnInput::animator)
        .Doc("", "the animator written");
}

}  // namespace Vexa
