#include "game/attacks/vr_mana_attacks.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(VRSpecialAttackManager, engine::Behaviour) {
    type.Field("maxMana", &VRSpecialAttackManager::maxMana)
        .Field("currentMana", &VRSpecialAttackManager::currentMana);
}

}  // namespace Vexa
