#pragma once

// The combat arena as the fight benchmarks use it: its wave spawner kept out of the count, and
// grunts placed by hand.

#include <cmath>

#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "game/enemies/vr_enemy_ai.h"
#include "game/enemies/vr_predator_spawner.h"

namespace vexa_bench {

// Loads the arena into the current world with its spawner stopped; returns the arena's player
// rig, the one the grunts chase.
inline engine::Transform& LoadArena(engine::World& world) {
    engine::SceneManager::Of(world).LoadNow("SceneCombatArena");
    if (auto* spawner = engine::FindObjectOfType<Vexa::VRPredatorSpawner>()) {
        spawner->StopSpawning();
    }
    return engine::GameObject::FindWithTag("Player")->transform();
}

// Places `count` of the content's grunts on two rings, 12 and 16 m out, clear of the pillars'
// ring at 9 m; they attack whenever they reach the player and keep their voices to themselves.
inline void PlaceGrunts(engine::World& world, int count) {
    engine::GameObject* grunt = engine::Content::Of(world).FindTemplate("PredatorGrunt");
    for (int i = 0; i < count; ++i) {
        const float a = static_cast<float>(i) * 2.399963f;
        const float r = i % 2 == 0 ? 12.0f : 16.0f;
        engine::GameObject* enemy = engine::Instantiate(
            *grunt, {r * std::cos(a), 0, r * std::sin(a)}, engine::Quaternion::identity);
        auto* ai = enemy->GetComponent<Vexa::VREnemyAI>();
        ai->attacksAlways = true;
        ai->useChaseAudio = ai->useAttackAudio = ai->useSpawnAudio = false;
    }
}

}  // namespace vexa_bench
