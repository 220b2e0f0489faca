#include "game/enemies/vr_random_object_spawner.h"

#include "engine/scene/type_registry.h"
#include "game/session/session_end.h"

namespace Vexa {

void VRRandomObjectSpawner::Awake() {
    // The session's end stops it while its object is active.
    SessionEnd::SpawnersStop.Subscribe(this, [this] {
        if (gameObject().ActiveInHierarchy()) StopSpawning();
    });
}

void VRRandomObjectSpawner::StopSpawning() {
    isSpawning = false;
    StopAllRoutines();
}

VEXA_COMPONENT(VRRandomObjectSpawner, engine::Behaviour) {
    type.Field("spawnOnStart", &VRRandomObjectSpawner::spawnOnStart)
        .Operation("StopSpawning", &VRRandomObjectSpawner::StopSpawning);
}

}  // namespace Vexa
