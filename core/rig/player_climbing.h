#pragma once

#include "engine/core/behaviour.h"

namespace Vexa {

// Climbing by holding climbable objects. The rig controller reads whether the player hangs on
// something and the capsule sizes it keeps while climbing; the climbers themselves come from the
// grab hooks of climbable objects, which the grabbing model provides.
class PlayerClimbing : public engine::Behaviour {
public:
    float ClimbingCapsuleHeight = 0.5f;    // metres, while climbing (and while seated)
    float ClimbingCapsuleCenter = -0.25f;  // metres, centre height used by the rig controller

    // No climbable is held until the grab hooks add climbers.
    virtual bool GrippingAtLeastOneClimbable() { return false; }
};

}  // namespace Vexa
