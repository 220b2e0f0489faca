#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

namespace Vexa {

class VRBossSpawner;
class VRRandomObjectSpawner;

// A trigger volume that, when the player walks in, switches objects on and fires boss and item
// spawners.
class VRTriggerZone : public engine::Behaviour {
public:
    bool triggerOnce = true;
    std::vector<engine::Ref<engine::GameObject>> objectsToActivate;
    std::vector<engine::Ref<VRBossSpawner>> bossSpawners;
    std::vector<engine::Ref<VRRandomObjectSpawner>> randomObjectSpawners;

    bool HasFired() const { return hasFired; }

    void OnTriggerEnter(engine::Collider& other) override;

private:
    void ActivateZone();

    bool hasFired = false;
};

}  // namespace Vexa
