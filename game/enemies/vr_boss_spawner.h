#pragma once

#include "engine/core/behaviour.h"

namespace Vexa {

class VRBossSpawner : public engine::Behaviour {
public:
    bool isSpawnerActive = true;

    void Awake() override;
};

}  // namespace Vexa
