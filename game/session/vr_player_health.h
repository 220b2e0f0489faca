#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/world_local.h"

namespace Vexa {

class VRPlayerHealth : public engine::Behaviour {
public:
    float maxHealth = 100.0f;
    float currentHealth = 100.0f;

    static engine::WorldInstance<VRPlayerHealth> Instance;

    void Awake() override;
};

}  // namespace Vexa
