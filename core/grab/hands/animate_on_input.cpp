#include "core/grab/hands/animate_on_input.h"

#include "engine/animation/animator.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

void AnimateOnInput::Update() {
    if (!animator) return;
    for (const AnimationInput& input : animationInputs) {
        if (const engine::InputAction* action = input.action.Action()) {
            animator->SetFloat(input.animationPropertyName, action->ReadValue<float>());
        }
    }
}

VEXA_RECORD(AnimationInput) {
    type.Field("animationPropertyName", &AnimationInput::animationPropertyName)
        .Field("action", &AnimationInput::action);
}

VEXA_COMPONENT(AnimateOnInput, engine::Behaviour) {
    type.Field("animationInputs", &AnimateOnInput::animationInputs)
        .Field("animator", &AnimateOnInput::animator);
}

}  // namespace Vexa
