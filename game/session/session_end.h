#pragma once

#include "engine/core/world_local.h"

namespace Vexa {

// How a fight session ended, as every enemy is told.
enum class GameEndReason { PlayerDied = 0, TimeOutLoss = 1, SurvivalWin = 2, LevelCompleted = 3 };

// The end of the session, for whatever takes part in the fight: the session manager raises these
// without knowing who listens, so a new kind of spawner or enemy needs no change to it. Listeners
// subscribe on their own behalf (the subscription ends with them) and act only while their object
// is active. SpawnersStop comes first, then Ended, so every spawner has stopped before any enemy
// hears why.
struct SessionEnd {
    static engine::WorldEvent<> SpawnersStop;
    static engine::WorldEvent<GameEndReason> Ended;
};

}  // namespace Vexa
