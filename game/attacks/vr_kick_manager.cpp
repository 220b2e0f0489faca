#include "game/attacks/vr_kick_manager.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

namespace {

bool Reports(const engine::Ref<engine::Transform>& tracker) {
    return tracker && tracker->LocalPosition().Magnitude() > 0.001f;
}

}  // namespace

void VRKickManager::Update() {
    isTrackingAvailable = Reports(leftTrackerCube) && Reports(rightTrackerCube);
}

VEXA_COMPONENT(VRKickManager, engine::Behaviour) {
    type.Field("leftTrackerCube", &VRKickManager::leftTrackerCube)
        .Field("rightTrackerCube", &VRKickManager::rightTrackerCube);
}

}  // namespace Vexa
