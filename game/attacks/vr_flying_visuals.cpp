/*
 * Start fixes the object's sideways place and finds the camera; Update then rewrites the local
 * height each frame from a sine of world time and eases the rotation toward that camera. The
 * height is computed afresh and not accumulated, so it cannot drift.
 */
#include "game/attacks/vr_flying_visuals.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Quaternion;
using engine::Vector3;

namespace {
constexpr float kTurnRate = 5.0f;  // slerp factor per second
}

void VRFlyingVisuals::Start() {
    const Vector3 local = transform().LocalPosition();
    basePosition = Vector3(local.x, hoverHeight, local.z);
    transform().SetLocalPosition(basePosition);
    // Looked up only here: without a main camera at this point the object bobs but does not turn.
    if (engine::Camera* main = engine::Camera::Main()) viewer = &main->transform();
}

void VRFlyingVisuals::Update() {
    const float bob = bobbingAmount * std::sin(engine::Time::CurrentTime() * bobbingSpeed);
    transform().SetLocalPosition(Vector3(basePosition.x, hoverHeight + bob, basePosition.z));

    const engine::Transform* eye = viewer.Get();
    if (!lookAtPlayer || !eye) return;
    Vector3 toViewer = (eye->Position() - transform().Position()).Normalized();
    toViewer.y = 0.0f;
    // A viewer straight above or below leaves no horizontal direction to look along, so the
    // rotation is kept.
    if (toViewer.SqrMagnitude() < 1e-10f) return;
    // At 72 frames a second each frame covers 5/72, about 7 percent, of the turn still left.
    transform().SetRotation(Quaternion::Slerp(transform().Rotation(),
                                              Quaternion::LookRotation(toViewer),
                                              engine::Time::DeltaTime() * kTurnRate));
}

VEXA_COMPONENT(VRFlyingVisuals, engine::Behaviour) {
    type.Field("hoverHeight", &VRFlyingVisuals::hoverHeight)
        .Doc("m", "height above the parent")
        .Field("bobbingAmount", &VRFlyingVisuals::bobbingAmount)
        .Doc("m", "how far it bobs either way")
        .Field("bobbingSpeed", &VRFlyingVisuals::bobbingSpeed)
        .Doc("radians/s", "how fast it bobs")
        .Field("lookAtPlayer", &VRFlyingVisuals::lookAtPlayer)
        .Doc("", "turn to face the player");
}

}  // namespace Vexa
