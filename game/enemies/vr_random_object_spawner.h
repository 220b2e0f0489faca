#pragma once

#include "engine/core/behaviour.h"

namespace Vexa {

class VRRandomObjectSpawner : public engine::Behaviour {
public:
    bool spawnOnStart = true;

    bool IsSpawning() const { return isSpawning; }
    void StopSpawning();

    void Awake() override;

private:
    bool isSpawning = false;
};

}  // namespace Vexa
