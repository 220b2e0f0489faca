#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/core/world_local.h"
#include "engine/math/math.h"
#include "game/enemies/int_range.h"

namespace Vexa {

class VREnemyAI;

// Brings a fight scene's enemies in through portals and sets the pace: on its own loop it opens a
// portal somewhere on a ring around itself, makes a random enemy there, names it and grows it from
// nothing, keeping the enemies on screen and in the level under caps. It also hands out attack
// permission, so only a few non-boss enemies chase or strike at once; when one retreats or dies
// another waiting one is promoted after a while. The pacing modes draw the caps anew over time.
class VRPredatorSpawner : public engine::Behaviour {
public:
    enum class PacingMode { Static = 0, Hybrid = 1, FullRandom = 2 };

    std::vector<engine::Ref<engine::GameObject>> enemyPrefabs;
    std::vector<std::string> randomNames{"Alpha", "Bravo", "Charlie", "Viper", "Shadow", "Hunter"};
    engine::Ref<engine::GameObject> portalPrefab;
    float scaleUpDuration = 2.0f;
    float waitBeforeScaling = 0.5f;
    float waveStartDelay = 2.0f;
    int totalEnemiesThisLevel = 10;  // 0: no limit
    int maxEnemiesOnScreen = 5;
    int maxSimultaneousAttackers = 3;
    float minDistance = 5.0f;
    float maxDistance = 15.0f;
    float minRetreatDelay = 1.0f;
    float maxRetreatDelay = 4.0f;
    float minDeathDelay = 2.0f;
    float maxDeathDelay = 6.0f;
    PacingMode pacingMode = PacingMode::Static;
    Vector2Int rangeTotalEnemies{2, 8};
    Vector2Int rangeSimultaneousAttackers{1, 4};
    float hybridIntervalTotal = 30.0f;
    float hybridIntervalAttackers = 15.0f;
    engine::Vector2 fullRandomIntervalTotal{20.0f, 40.0f};
    engine::Vector2 fullRandomIntervalAttackers{10.0f, 25.0f};

    static engine::WorldInstance<VRPredatorSpawner> Instance;

    // Every enemy asks at its first frame: Chasing when an attacker's place is free (always for a
    // boss), else Idle; nothing once the spawner has stopped.
    void RequestAttackPermission(VREnemyAI* enemy);
    void OnEnemyRetreat(VREnemyAI* enemy);
    void OnEnemyDeath(VREnemyAI* enemy);
    void StopSpawning();

    bool IsSpawning() const { return isSpawning; }
    int SpawnedCount() const { return spawnedCount; }
    // The enemies it spawned that are still alive (as of the last purge), bosses included.
    const std::vector<engine::Ref<VREnemyAI>>& ActiveEnemies() const { return activeEnemies; }
    // Non-boss enemies chasing or attacking.
    int CountAttackers() const;
    engine::Vector3 GetRandomSpawnPosition() const;

    void Awake() override;
    void Start() override;

private:
    engine::Routine SpawnLoop();
    engine::Routine SpawnEnemyWithPortal(engine::Vector3 position);
    engine::Routine PromoteAttackerAfterDelay(float delay);
    engine::Routine RerollEnemyLimit();
    engine::Routine RerollAttackerLimit();
    bool SessionOver() const;
    void PurgeDestroyed();

    std::vector<engine::Ref<VREnemyAI>> activeEnemies;
    int spawnedCount = 0;
    bool isSpawning = true;
};

}  // namespace Vexa
