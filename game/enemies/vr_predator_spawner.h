#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/world_local.h"

namespace Vexa {

class VRPredatorSpawner : public engine::Behaviour {
public:
    static engine::WorldInstance<VRPredatorSpawner> Instance;

    bool IsSpawning() const { return isSpawning; }
    void StopSpawning();

    void Awake() override;

private:
    bool isSpawning = true;
};

}  // namespace Vexa
