#pragma once

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/math/math.h"

namespace Vexa {

// The per-controller-model offset of a hand anchor, as the hand controller reads it: where the
// hand model sits and how it is tilted under its tracked anchor.
class ControllerOffsetHelper : public engine::Behaviour {
public:
    ControllerHandSide ControllerHand = ControllerHandSide::Right;
    engine::Vector3 OffsetPosition;
    // Euler degrees.
    engine::Vector3 OffsetRotation;
};

}  // namespace Vexa
