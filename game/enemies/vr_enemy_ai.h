#pragma once

#include "engine/core/behaviour.h"
#include "game/session/session_end.h"

namespace Vexa {

class VREnemyAI : public engine::Behaviour {
public:
    enum class EnemyState {
        Spawning = 0,
        Idle = 1,
        Chasing = 2,
        Attacking = 3,
        Dead = 4,
        Celebrating = 5,
        Slaughter = 6,
        Perplexity = 7,
        Retreating = 8,
    };

    EnemyState currentState = EnemyState::Spawning;

    void TriggerEndGameBehavior(GameEndReason reason);

    void Awake() override;
};

}  // namespace Vexa
