#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace Vexa {

// Hangs the avatar's body under the headset every frame, a little behind the head (further back
// while the player looks down, so the view does not drop into the chest), turns it with the rig
// in steps rather than with every twitch of the head, and scales the model to the player's
// height. The height is applied once, at the first frame: whoever knows it (the session
// manager) writes PlayerHeight before then.
class CharacterIKFollow : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> FollowTransform;  // the headset camera
    engine::Ref<engine::Transform> PlayerTransform;  // the rig, whose orientation the body takes
    float BaseModelHeight = 1.65f;                   // metres, the unscaled model
    float PlayerHeight = 1.65f;                      // metres
    engine::Vector3 PositionOffset{0.0f, 0.0f, -0.1f};
    engine::Vector3 LookDownOffset{0.0f, 0.0f, -0.2f};
    float DownLookAngle = 45.0f;  // degrees of head-to-rig angle where the blend starts
    float MaxLookAngle = 90.0f;   // and where it ends
    float YPositionOffset = 0.0f;
    bool UseLerp = true;
    float LerpSpeed = 20.0f;
    float RotationLerpSpeed = 10.0f;
    float ChangeDegrees = 5.0f;  // rig turn needed before the body turns
    bool UnparentOnStart = true;

    void Start() override;
    void Update() override;

    void AdjustBodyPosition();
    void AdjustPlayerScale();
    // Takes effect at the first frame only.
    void UpdateBasePlayerHeight(float height);

    bool IsTurning() const { return turning; }
    float LastHeadAngle() const { return lastHeadAngle; }

private:
    engine::Quaternion settledRotation;
    engine::Quaternion targetRotation;
    bool turning = false;
    engine::Quaternion rigRotation;
    float lastHeadAngle = 0.0f;
};

}  // namespace Vexa
