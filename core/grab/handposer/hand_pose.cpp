#include "core/grab/handposer/hand_pose.h"

#include "engine/scene/asset_kind.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_RECORD(FingerJoint) {
    type.Field("TransformName", &FingerJoint::TransformName)
        .Field("LocalPosition", &FingerJoint::LocalPosition)
        .Field("LocalRotation", &FingerJoint::LocalRotation);
}

VEXA_RECORD(HandPoseDefinition) {
    type.Field("WristJoint", &HandPoseDefinition::WristJoint)
        .Field("ThumbJoints", &HandPoseDefinition::ThumbJoints)
        .Field("IndexJoints", &HandPoseDefinition::IndexJoints)
        .Field("MiddleJoints", &HandPoseDefinition::MiddleJoints)
        .Field("RingJoints", &HandPoseDefinition::RingJoints)
        .Field("PinkyJoints", &HandPoseDefinition::PinkyJoints)
        .Field("OtherJoints", &HandPoseDefinition::OtherJoints);
}

VEXA_ASSET(HandPose, "handposes") {
    type.Field("PoseName", &HandPose::PoseName).Field("Joints", &HandPose::Joints);
}

VEXA_COMPONENT(HandPoseDefinitions, engine::Behaviour) {}

}  // namespace Vexa
