/*
 * Copies current over maximum mana into one bar each frame and keeps no state; both references
 * have to be assigned, since nothing is searched for here.
 */
#include "game/session/vr_wrist_mana_ui.h"

#include "engine/scene/type_registry.h"
#include "game/attacks/vr_mana_attacks.h"

namespace Vexa {

void VRWristManaUI::Update() {
    const VRSpecialAttackManager* mana = attackManager.Get();
    engine::Image* bar = manaBarFill.Get();
    // If either reference is empty the bar keeps its last fill. 30 of 120 mana gives 0.25.
    if (mana && bar) bar->SetFillAmount(mana->currentMana / mana->maxMana);
}

VEXA_COMPONENT(VRWristManaUI, engine::Behaviour) {
    type.Field("attackManager", &VRWristManaUI::attackManager)
        .Doc("", "source of the mana values")
        .Field("manaBarFill", &VRWristManaUI::manaBarFill)
        .Doc("", "the bar filled by current over maximum mana");
}

}  // namespace Vexa
