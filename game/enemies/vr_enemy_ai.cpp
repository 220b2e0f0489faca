#include "game/enemies/vr_enemy_ai.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

void VREnemyAI::Awake() {
    SessionEnd::Ended.Subscribe(this, [this](GameEndReason reason) {
        if (gameObject().ActiveInHierarchy()) TriggerEndGameBehavior(reason);
    });
}

void VREnemyAI::TriggerEndGameBehavior(GameEndReason reason) {
    using Reason = GameEndReason;
    EnemyState next = EnemyState::Perplexity;
    if (reason == Reason::PlayerDied || reason == Reason::TimeOutLoss)
        next = EnemyState::Celebrating;
    if (reason == Reason::SurvivalWin) next = EnemyState::Slaughter;
    if (currentState != next && currentState != EnemyState::Dead) currentState = next;
}

VEXA_ENUM(VREnemyAI::EnemyState, {"Spawning", 0}, {"Idle", 1}, {"Chasing", 2}, {"Attacking", 3},
          {"Dead", 4}, {"Celebrating", 5}, {"Slaughter", 6}, {"Perplexity", 7}, {"Retreating", 8});

VEXA_COMPONENT(VREnemyAI, engine::Behaviour) {
    type.Field("currentState", &VREnemyAI::currentState);
}

}  // namespace Vexa
