#include "game/enemies/vr_predator_spawner.h"

#include "engine/scene/type_registry.h"
#include "game/session/session_end.h"

namespace Vexa {

engine::WorldInstance<VRPredatorSpawner> VRPredatorSpawner::Instance;

void VRPredatorSpawner::Awake() {
    // The session's end stops it while its object is active.
    SessionEnd::SpawnersStop.Subscribe(this, [this] {
        if (gameObject().ActiveInHierarchy()) StopSpawning();
    });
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
