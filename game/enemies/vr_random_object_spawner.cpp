#include "game/enemies/vr_random_object_spawner.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

void VRRandomObjectSpawner::StopSpawning() {
    isSpawning = false;
    StopAllRoutines();
}

VEXA_COMPONENT(VRRandomObjectSpawner, engine::Behaviour) {
    type.Field("spawnOnStart", &VRRandomObjectSpawner::spawnOnStart)
        .Operation("StopSpawning", &VRRandomObjectSpawner::StopSpawning);
}

}  // namespace Vexa
