#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/math/math.h"
#include "engine/scene/asset.h"

namespace Vexa {

// One joint of a stored pose: the joint transform's object name and its local pose.
struct FingerJoint {
    std::string TransformName;
    engine::Vector3 LocalPosition;
    engine::Quaternion LocalRotation;
};

// Every joint of a hand. Each finger list runs from the knuckle to the tip; the last element is
// the tip joint. A definition read from a model without a wrist has no wrist joint.
struct HandPoseDefinition {
    std::optional<FingerJoint> WristJoint;
    std::vector<FingerJoint> ThumbJoints;
    std::vector<FingerJoint> IndexJoints;
    std::vector<FingerJoint> MiddleJoints;
    std::vector<FingerJoint> RingJoints;
    std::vector<FingerJoint> PinkyJoints;
    std::vector<FingerJoint> OtherJoints;
};

// A stored hand pose (content/assets/handposes/NAME.json), identified by its asset name. Poses
// are shared between hands and never changed while the game runs.
class HandPose final : public engine::Asset {
public:
    const char* KindName() const override { return "HandPose"; }
    std::string PoseName;
    HandPoseDefinition Joints;
};

// Where the pose identifiers live beside in scene data; it has no behaviour of its own.
class HandPoseDefinitions : public engine::Behaviour {};

}  // namespace Vexa
