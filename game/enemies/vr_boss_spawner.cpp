#include "game/enemies/vr_boss_spawner.h"

#include "engine/scene/type_registry.h"
#include "game/session/session_end.h"

namespace Vexa {

void VRBossSpawner::Awake() {
    // The session's end stops it while its object is active.
    SessionEnd::SpawnersStop.Subscribe(this, [this] {
        if (gameObject().ActiveInHierarchy()) SetEnabled(false);
    });
}

VEXA_COMPONENT(VRBossSpawner, engine::Behaviour) {
    type.Field("isSpawnerActive", &VRBossSpawner::isSpawnerActive);
}

}  // namespace Vexa
