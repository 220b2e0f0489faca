#pragma once

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace engine {
class Animator;
}

namespace Vexa {

// A second humanoid (a mirror figure, say) that turns to look at the player's camera and holds
// its hands where the player's hands are relative to the player, mapped onto its own body.
class IKDummy : public engine::Behaviour {
public:
    engine::Ref<engine::Transform> ThisEyeBone;
    engine::Ref<engine::Transform> PlayerTransform;
    engine::Ref<engine::Transform> HeadFollow;
    engine::Ref<engine::Transform> RightHandFollow;
    engine::Ref<engine::Transform> LeftHandFollow;
    engine::Vector3 HandRotationOffset;
    engine::Vector3 LeftHandsOffset;
    engine::Vector3 RightHandsOffset;

    void Start() override;
    void LateUpdate() override;
    void OnAnimatorIK(int layerIndex) override;

    engine::Transform* SetParentAndLocalPosRot(const std::string& name, engine::Transform* parent);

private:
    engine::Ref<engine::Animator> animator_;
    engine::Ref<engine::Transform> headBone_;
    engine::Ref<engine::Transform> leftDummy_, rightDummy_, lookAtDummy_;
    engine::Ref<engine::Transform> leftOnPlayer_, rightOnPlayer_;
    engine::Ref<engine::Transform> camera_;
    engine::Vector3 leftLocalPosition_, rightLocalPosition_;
    engine::Quaternion leftLocalRotation_ = engine::Quaternion::identity;
    engine::Quaternion rightLocalRotation_ = engine::Quaternion::identity;
};

// A tracked source and the IK target placed on it, with offsets in the source's frame.
struct VRMap {
    engine::Ref<engine::Transform> vrTarget;
    engine::Ref<engine::Transform> ikTarget;
    engine::Vector3 trackingPositionOffset;
    engine::Vector3 trackingRotationOffset;

    void MapToTarget();
};

// Places a body root under the head target and the head and hand IK targets on the tracked
// transforms, for an IK solver set up in the scene to consume.
class IKTargetFollowVRRig : public engine::Behaviour {
public:
    float turnSmoothness = 0.1f;
    VRMap head;
    VRMap leftHand;
    VRMap rightHand;
    engine::Vector3 headBodyPositionOffset;
    float headBodyYawOffset = 0.0f;

    void LateUpdate() override;
};

}  // namespace Vexa
