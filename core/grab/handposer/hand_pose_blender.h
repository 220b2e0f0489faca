#pragma once

#include "core/grab/handposer/hand_pose.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace Vexa {

class HandPoser;

// Shows the hand between an open pose (Pose1) and a closed one (Pose2), finger by finger: the
// thumb and index by their own amounts within their blend ranges, the other three by the grip.
// Every blend starts from Pose1, so an amount gives the linear blend of the two poses.
class HandPoseBlender : public engine::Behaviour {
public:
    // Blend every frame.
    bool UpdatePose = true;
    engine::Ref<HandPose> Pose1;
    engine::Ref<HandPose> Pose2;
    float ThumbValue = 0.0f;
    float IndexValue = 0.0f;
    float MiddleValue = 0.0f;
    float RingValue = 0.0f;
    float PinkyValue = 0.0f;
    float GripValue = 0.0f;

    // Taken from the same object at the first frame.
    engine::Ref<HandPoser> handPoser;

    float indexBlendMin = 0.0f;
    float indexBlendMax = 1.0f;
    float thumbBlendMin = 0.0f;
    float thumbBlendMax = 1.0f;

    void Start() override;
    void Update() override;

    // --- overridable steps, in slot order ---
    virtual void ResetBlendRatios();
    virtual void SetIndexBlend(float minimum, float maximum);
    virtual void SetThumbBlend(float minimum, float maximum);
    virtual void UpdatePoseFromInputs();
    virtual void DoIdleBlendPose();

private:
    float lastGripValue_ = 0.0f;
    bool updatedPoseLastFrame_ = false;
};

}  // namespace Vexa
