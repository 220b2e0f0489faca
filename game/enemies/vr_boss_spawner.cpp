#include "game/enemies/vr_boss_spawner.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(VRBossSpawner, engine::Behaviour) {
    type.Field("isSpawnerActive", &VRBossSpawner::isSpawnerActive);
}

}  // namespace Vexa
