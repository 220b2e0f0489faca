#include "core/rig/character_ik_follow.h"

#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

void CharacterIKFollow::Start() {
    AdjustPlayerScale();
}

void CharacterIKFollow::AdjustPlayerScale() {
    const float factor = PlayerHeight / BaseModelHeight;
    transform().SetLocalScale(engine::Vector3(factor, factor, factor));
    const engine::Vector3 scale = transform().LocalScale();
    engine::Debug::Log(engine::Format(
        "Player scale adjusted. New scale factor: {0}. Applied scale: ({1:F2}, {2:F2}, {3:F2})",
        factor, scale.x, scale.y, scale.z));
}

void CharacterIKFollow::UpdateBasePlayerHeight(float height) {
    PlayerHeight = height;
}

VEXA_COMPONENT(CharacterIKFollow, engine::Behaviour) {
    type.Field("BaseModelHeight", &CharacterIKFollow::BaseModelHeight)
        .Field("PlayerHeight", &CharacterIKFollow::PlayerHeight)
        .Operation("UpdateBasePlayerHeight", &CharacterIKFollow::UpdateBasePlayerHeight);
}

}  // namespace Vexa
