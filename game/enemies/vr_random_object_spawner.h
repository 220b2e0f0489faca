#pragma once

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

namespace Vexa {

// Scatters items (crystals, props) on the navigation mesh around a centre: each item of the list
// its given number of times, optionally at the first frame and with a pause between items.
class VRRandomObjectSpawner : public engine::Behaviour {
public:
    struct SpawnItem {
        std::string name;  // a label for the designer
        engine::Ref<engine::GameObject> template_;
        int quantity = 0;
    };

    bool spawnOnStart = true;
    std::vector<SpawnItem> itemsToSpawn;
    float spawnRadius = 20.0f;
    engine::Ref<engine::Transform> centerPoint;  // this object when unset
    float startDelay = 0.0f;
    float spawnInterval = 0.0f;

    // Starts the whole list unless a run is under way.
    void TriggerSpawn();
    void StopSpawning();
    bool IsSpawning() const { return isSpawning; }

    void Awake() override;
    void Start() override;

private:
    engine::Routine SpawnRoutine();
    void SpawnOne(const engine::Ref<engine::GameObject>& item);

    bool isSpawning = false;
};

}  // namespace Vexa
