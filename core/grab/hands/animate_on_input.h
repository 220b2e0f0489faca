#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/input/input_action.h"

namespace engine {
class Animator;
}

namespace Vexa {

// One animator float parameter and the input action whose value it takes.
struct AnimationInput {
    std::string animationPropertyName;
    engine::InputActionReference action;
};

// Copies input-action values into animator float parameters every frame.
class AnimateOnInput : public engine::Behaviour {
public:
    std::vector<AnimationInput> animationInputs;
    engine::Ref<engine::Animator> animator;

    void Update() override;
};

}  // namespace Vexa
