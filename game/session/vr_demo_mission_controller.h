#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"

namespace Vexa {

// Reports the mission complete to the session manager, once, when every one of its target
// enemies has been destroyed. Used by demonstration levels.
class VRDemoMissionController : public engine::Behaviour {
public:
    // An empty list never reports: a level without targets has no such mission.
    std::vector<engine::Ref<engine::GameObject>> targetEnemies;

    void Update() override;

private:
    bool reported = false;
};

}  // namespace Vexa
