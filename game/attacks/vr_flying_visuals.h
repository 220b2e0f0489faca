#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace Vexa {

// Keeps a decorative object floating above its parent with a slow bob, turning it about the
// vertical to face the player's camera when asked.
class VRFlyingVisuals : public engine::Behaviour {
public:
    float hoverHeight = 2.5f;    // metres above the parent
    float bobbingAmount = 0.5f;  // metres either way
    float bobbingSpeed = 1.0f;   // radians per second
    bool lookAtPlayer = true;

    void Start() override;
    void Update() override;

private:
    engine::Vector3 basePosition;
    engine::Ref<engine::Transform> viewer;
};

}  // namespace Vexa
