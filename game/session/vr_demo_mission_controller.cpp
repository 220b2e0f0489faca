/*
 * Polls the target list each frame and, once no target is left, tells the session manager that the
 * mission is complete.
 */
#include "game/session/vr_demo_mission_controller.h"

#include <algorithm>

#include "engine/core/debug.h"
#include "engine/scene/type_registry.h"
#include "game/session/vr_game_manager.h"

namespace Vexa {

void VRDemoMissionController::Update() {
    // The empty check is needed because any_of finds nothing in an empty list, which would
    // otherwise count as victory.
    if (reported || targetEnemies.empty()) return;
    const bool anyLeft =
        std::any_of(targetEnemies.begin(), targetEnemies.end(),
                    [](const engine::Ref<engine::GameObject>& e) { return bool(e); });
    if (anyLeft) return;
    // Set before the manager is looked up, so a missing manager is logged once and not on each
    // frame.
    reported = true;
    engine::Debug::Log(
        "<color=yellow>[DEMO HACK]</color> All targets destroyed! Reporting victory.", this);
    if (VRGameManager* manager = VRGameManager::Instance.Get()) {
        manager->SetMissionComplete(true);
    } else {
        engine::Debug::LogError("VRGameManager not found in the scene!", this);
    }
}

VEXA_COMPONENT(VRDemoMissionController, engine::Behaviour) {
    type.Field("targetEnemies", &VRDemoMissionController::targetEnemies)
        .Doc("", "an empty list never reports: a level without targets has no such mission");
}

}  // namespace Vexa
