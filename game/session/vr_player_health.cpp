#include "game/session/vr_player_health.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

engine::WorldInstance<VRPlayerHealth> VRPlayerHealth::Instance;

void VRPlayerHealth::Awake() {
    Instance = this;
}

VEXA_COMPONENT(VRPlayerHealth, engine::Behaviour) {
    type.Field("maxHealth", &VRPlayerHealth::maxHealth)
        .Field("currentHealth", &VRPlayerHealth::currentHealth);
}

}  // namespace Vexa
