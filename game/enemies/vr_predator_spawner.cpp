#include "game/enemies/vr_predator_spawner.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

engine::WorldInstance<VRPredatorSpawner> VRPredatorSpawner::Instance;

void VRPredatorSpawner::Awake() {
    Instance = this;
}

void VRPredatorSpawner::StopSpawning() {
    isSpawning = false;
    StopAllRoutines();
}

VEXA_COMPONENT(VRPredatorSpawner, engine::Behaviour) {
    type.Operation("StopSpawning", &VRPredatorSpawner::StopSpawning);
}

}  // namespace Vexa
