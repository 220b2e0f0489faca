/*
 * Registers the data that makes up a stored hand pose, from the single joint through the lists per
 * finger to the asset that other code loads by name.
 */
#include "core/grab/handposer/hand_pose.h"

#include "engine/scene/asset_kind.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_RECORD(FingerJoint) {
    // The rotation is described in Euler degrees but held as a quaternion, so its components must
    // not be read as angles.
    type.Field("TransformName", &FingerJoint::TransformName)
        .Doc("", "the name of the joint's object in the hand model")
        .Field("LocalPosition", &FingerJoint::LocalPosition)
        .Doc("", "the joint's local position")
        .Field("LocalRotation", &FingerJoint::LocalRotation)
        .Doc("", "the joint's local rotation (Euler degrees)");
}

// The auto poser pairs these lists with the hand's joints by index, not by TransformName, so
// changing the order of a list would bend the wrong joints.
VEXA_RECORD(HandPoseDefinition) {
    type.Field("WristJoint", &HandPoseDefinition::WristJoint)
        .Doc("", "the wrist, when the pose moves it")
        .Field("ThumbJoints", &HandPoseDefinition::ThumbJoints)
        .Doc("", "the thumb, knuckle to tip")
        .Field("IndexJoints", &HandPoseDefinition::IndexJoints)
        .Doc("", "the index finger, knuckle to tip")
        .Field("MiddleJoints", &HandPoseDefinition::MiddleJoints)
        .Doc("", "the middle finger, knuckle to tip")
        .Field("RingJoints", &HandPoseDefinition::RingJoints)
        .Doc("", "the ring finger, knuckle to tip")
        .Field("PinkyJoints", &HandPoseDefinition::PinkyJoints)
        .Doc("", "the little finger, knuckle to tip")
        .Field("OtherJoints", &HandPoseDefinition::OtherJoints)
        .Doc("", "any other joints of the model");
}

VEXA_ASSET(HandPose, "handposes") {
    type.Field("PoseName", &HandPose::PoseName).Field("Joints", &HandPose::Joints);
}

VEXA_COMPONENT(HandPoseDefinitions, engine::Behaviour) {}

}  // namespace Vexa
