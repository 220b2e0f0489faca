#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"
#include "game/enemies/int_range.h"

namespace Vexa {

// Brings, once, a few bosses onto the navigation mesh around random pivots when a trigger zone
// fires it, marks them as bosses and names them "BOSS" with a number.
class VRBossSpawner : public engine::Behaviour {
public:
    bool isSpawnerActive = true;
    float spawnDelay = 0.0f;
    Vector2Int bossCountRange{1, 1};
    std::vector<engine::Ref<engine::GameObject>> bossPrefabs;
    std::vector<engine::Ref<engine::Transform>> spawnPivots;
    float spawnRadius = 3.0f;
    engine::Ref<engine::AudioClip> spawnSound;
    engine::Ref<engine::GameObject> spawnVFX;

    // Starts the spawn once. Refused after the session's end, which disables this component.
    void TriggerSpawn();
    bool HasTriggered() const { return hasTriggered; }

    // A point of the navigation mesh within 2 m of a random point of the ball around `centre`,
    // from up to `tries` draws; the centre itself when none lands near the mesh.
    static engine::Vector3 FindNavMeshPoint(const engine::Vector3& centre, float radius,
                                            int tries = 10);

    void Awake() override;

private:
    engine::Routine SpawnRoutine();
    void SpawnBoss();

    bool hasTriggered = false;
};

}  // namespace Vexa
