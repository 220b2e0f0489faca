/*
 * Defines the two session-end events and registers each end reason's name with its number from the
 * enum.
 */
#include "game/session/session_end.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

engine::WorldEvent<> SessionEnd::SpawnersStop;
engine::WorldEvent<GameEndReason> SessionEnd::Ended;

VEXA_ENUM(GameEndReason, {"PlayerDied", 0}, {"TimeOutLoss", 1}, {"SurvivalWin", 2},
          {"LevelCompleted", 3});

}  // namespace Vexa
