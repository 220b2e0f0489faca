// The physics components' designer fields and the names of their settings, so scene data can
// build and configure them.

#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/spring_joint.h"
#include "engine/physics/wheel_collider.h"
#include "engine/scene/type_registry.h"

namespace engine {

VEXA_ENUM(ForceMode, {"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 5});
VEXA_ENUM(CollisionDetectionMode, {"Discrete", 0}, {"Continuous", 1}, {"ContinuousDynamic", 2},
          {"ContinuousSpeculative", 3});
VEXA_ENUM(RigidbodyInterpolation, {"None", 0}, {"Interpolate", 1}, {"Extrapolate", 2});
VEXA_ENUM(RigidbodyConstraints, {"None", 0}, {"FreezePositionX", 2}, {"FreezePositionY", 4},
          {"FreezePositionZ", 8}, {"FreezeRotationX", 16}, {"FreezeRotationY", 32},
          {"FreezeRotationZ", 64}, {"FreezePosition", 14}, {"FreezeRotation", 112},
          {"FreezeAll", 126});
VEXA_ENUM(QueryTriggerInteraction, {"UseGlobal", 0}, {"Ignore", 1}, {"Collide", 2});
VEXA_ENUM(CollisionFlags, {"None", 0}, {"Sides", 1}, {"Above", 2}, {"Below", 4});
VEXA_ENUM(ConfigurableJointMotion, {"Locked", 0}, {"Limited", 1}, {"Free", 2});
VEXA_ENUM(RotationDriveMode, {"XYAndZ", 0}, {"Slerp", 1});
VEXA_ENUM(JointProjectionMode, {"None", 0}, {"PositionAndRotation", 1}, {"PositionOnly", 2});

VEXA_RECORD(JointSpring) {
    type.Field("spring", &JointSpring::spring)
        .Field("damper", &JointSpring::damper)
        .Field("targetPosition", &JointSpring::targetPosition)
        .Doc("deg",
             "degrees for hinges; for wheels the rest point of the suspension, 0 fully extended to "
             "1 fully compressed");
}

VEXA_RECORD(JointLimits) {
    type.Field("min", &JointLimits::min)
        .Field("max", &JointLimits::max)
        .Field("bounciness", &JointLimits::bounciness)
        .Field("bounceMinVelocity", &JointLimits::bounceMinVelocity)
        .Doc("", "slower hits at the limit don't bounce")
        .Field("contactDistance", &JointLimits::contactDistance)
        .Doc("m", "");
}

VEXA_RECORD(JointMotor) {
    type.Field("targetVelocity", &JointMotor::targetVelocity)
        .Field("force", &JointMotor::force)
        .Field("freeSpin", &JointMotor::freeSpin);
}

VEXA_RECORD(SoftJointLimit) {
    type.Field("limit", &SoftJointLimit::limit)
        .Field("bounciness", &SoftJointLimit::bounciness)
        .Field("contactDistance", &SoftJointLimit::contactDistance)
        .Doc("m", "");
}

VEXA_RECORD(SoftJointLimitSpring) {
    type.Field("spring", &SoftJointLimitSpring::spring)
        .Field("damper", &SoftJointLimitSpring::damper);
}

VEXA_RECORD(JointDrive) {
    type.Field("positionSpring", &JointDrive::positionSpring)
        .Field("positionDamper", &JointDrive::positionDamper)
        .Field("maximumForce", &JointDrive::maximumForce);
}

VEXA_RECORD(WheelFrictionCurve) {
    type.Field("extremumSlip", &WheelFrictionCurve::extremumSlip)
        .Field("extremumValue", &WheelFrictionCurve::extremumValue)
        .Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
        .Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
        .Field("stiffness", &WheelFrictionCurve::stiffness);
}

VEXA_COMPONENT(Rigidbody, Behaviour) {
    type.Property("mass", &Rigidbody::Mass, &Rigidbody::SetMass)
        .Range(1e-7, 1e9)
        .Property("drag", &Rigidbody::Drag, &Rigidbody::SetDrag)
        .Doc("", "linear and angular damping: each step the velocity is divided by (1 + drag * dt)")
        .AtLeast(0)
        .Property("angularDrag", &Rigidbody::AngularDrag, &Rigidbody::SetAngularDrag)
        .AtLeast(0)
        .Property("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity)
        .Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetIsKinematic)
        .Property("constraints", &Rigidbody::Constraints, &Rigidbody::SetConstraints)
        .Property("interpolation", &Rigidbody::Interpolation, &Rigidbody::SetInterpolation)
        .Property("collisionDetectionMode", &Rigidbody::CollisionDetectionMode,
                  &Rigidbody::SetCollisionDetectionMode)
        .Property("maxAngularVelocity", &Rigidbody::MaxAngularVelocity,
                  &Rigidbody::SetMaxAngularVelocity)
        .AtLeast(0)
        .Property("maxDepenetrationVelocity", &Rigidbody::MaxDepenetrationVelocity,
                  &Rigidbody::SetMaxDepenetrationVelocity)
        .AtLeast(0)
        .Property("detectCollisions", &Rigidbody::DetectCollisions, &Rigidbody::SetDetectCollisions)
        .Property("sleepThreshold", &Rigidbody::SleepThreshold, &Rigidbody::SetSleepThreshold)
        .AtLeast(0)
        .Property("solverIterations", &Rigidbody::SolverIterations, &Rigidbody::SetSolverIterations)
        .AtLeast(1)
        .Operation("WakeUp", &Rigidbody::WakeUp)
        .Operation("Sleep", &Rigidbody::Sleep);
}

VEXA_COMPONENT(Collider, Behaviour) {
    type.Property("isTrigger", &Collider::IsTrigger, &Collider::SetIsTrigger)
        .Property("material", &Collider::Material, &Collider::SetMaterial)
        .Doc("", "absent means the default surface (friction 0.6, no bounce)");
}

VEXA_COMPONENT(BoxCollider, Collider) {
    type.Property("center", &BoxCollider::Center, &BoxCollider::SetCenter)
        .Property("size", &BoxCollider::Size, &BoxCollider::SetSize)
        .Doc("", "full edge lengths, in the transform's local units");
}

VEXA_COMPONENT(SphereCollider, Collider) {
    type.Property("center", &SphereCollider::Center, &SphereCollider::SetCenter)
        .Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius)
        .Doc("m", "");
}

VEXA_COMPONENT(CapsuleCollider, Collider) {
    type.Property("center", &CapsuleCollider::Center, &CapsuleCollider::SetCenter)
        .Property("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius)
        .Doc("m", "")
        .Property("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::Direction, &CapsuleCollider::SetDirection)
        .Range(0, 2);
}

VEXA_COMPONENT(MeshCollider, Collider) {
    type.Property("sharedMesh", &MeshCollider::SharedMesh, &MeshCollider::SetSharedMesh)
        .Property("convex", &MeshCollider::Convex, &MeshCollider::SetConvex);
}

VEXA_COMPONENT(CharacterController, Collider) {
    type.Property("center", &CharacterController::Center, &CharacterController::SetCenter)
        .Property("radius", &CharacterController::Radius, &CharacterController::SetRadius)
        .Doc("m", "")
        .AtLeast(0)
        .Property("height", &CharacterController::Height, &CharacterController::SetHeight)
        .AtLeast(0)
        .Property("skinWidth", &CharacterController::SkinWidth, &CharacterController::SetSkinWidth)
        .AtLeast(0.0001)
        .Property("stepOffset", &CharacterController::StepOffset,
                  &CharacterController::SetStepOffset)
        .AtLeast(0)
        .Property("slopeLimit", &CharacterController::SlopeLimit,
                  &CharacterController::SetSlopeLimit)
        .Doc("deg", "degrees from horizontal")
        .Range(0, 180)
        .Property("minMoveDistance", &CharacterController::MinMoveDistance,
                  &CharacterController::SetMinMoveDistance)
        .Doc("m", "moves shorter than this are not made at all")
        .AtLeast(0)
        .Property("detectCollisions", &CharacterController::DetectCollisions,
                  &CharacterController::SetDetectCollisions)
        .Doc("", "whether other bodies and the controller's own moves see each other")
        .Property("enableOverlapRecovery", &CharacterController::EnableOverlapRecovery,
                  &CharacterController::SetEnableOverlapRecovery);
}

VEXA_COMPONENT(WheelCollider, Collider) {
    type.Property("center", &WheelCollider::Center, &WheelCollider::SetCenter)
        .Property("radius", &WheelCollider::Radius, &WheelCollider::SetRadius)
        .Doc("m", "")
        .Property("suspensionDistance", &WheelCollider::SuspensionDistance,
                  &WheelCollider::SetSuspensionDistance)
        .Doc("m", "")
        .Property("suspensionSpring", &WheelCollider::SuspensionSpring,
                  &WheelCollider::SetSuspensionSpring)
        .Property("mass", &WheelCollider::Mass, &WheelCollider::SetMass)
        .Property("forceAppPointDistance", &WheelCollider::ForceAppPointDistance,
                  &WheelCollider::SetForceAppPointDistance)
        .Doc("m", "")
        .Property("wheelDampingRate", &WheelCollider::WheelDampingRate,
                  &WheelCollider::SetWheelDampingRate)
        .Property("forwardFriction", &WheelCollider::ForwardFriction,
                  &WheelCollider::SetForwardFriction)
        .Property("sidewaysFriction", &WheelCollider::SidewaysFriction,
                  &WheelCollider::SetSidewaysFriction)
        .Property("motorTorque", &WheelCollider::MotorTorque, &WheelCollider::SetMotorTorque)
        .Property("brakeTorque", &WheelCollider::BrakeTorque, &WheelCollider::SetBrakeTorque)
        .Property("steerAngle", &WheelCollider::SteerAngle, &WheelCollider::SetSteerAngle)
        .Doc("deg",
             "degrees about the body's up axis; positive turns the wheel's front to the right");
}

VEXA_COMPONENT(Joint, Behaviour) {
    type.Property("connectedBody", &Joint::ConnectedBody, &Joint::SetConnectedBody)
        .Doc("", "absent: the joint holds its body to the world")
        .Property("anchor", &Joint::Anchor, &Joint::SetAnchor)
        .Doc("", "local to the joint's transform (scale included)")
        .Property("autoConfigureConnectedAnchor", &Joint::AutoConfigureConnectedAnchor,
                  &Joint::SetAutoConfigureConnectedAnchor)
        .Property("connectedAnchor", &Joint::ConnectedAnchor, &Joint::SetConnectedAnchor)
        .Doc("",
             "local to the connected body's transform, or world space without one. While "
             "autoConfigureConnectedAnchor is on it is worked out so that the two anchors coincide "
             "when the joint connects")
        .Property("axis", &Joint::Axis, &Joint::SetAxis)
        .Doc("", "the joint's primary axis, local to its transform")
        .Property("breakForce", &Joint::BreakForce, &Joint::SetBreakForce)
        .Property("breakTorque", &Joint::BreakTorque, &Joint::SetBreakTorque)
        .Property("enableCollision", &Joint::EnableCollision, &Joint::SetEnableCollision)
        .Property("enablePreprocessing", &Joint::EnablePreprocessing,
                  &Joint::SetEnablePreprocessing)
        .Property("massScale", &Joint::MassScale, &Joint::SetMassScale)
        .Doc("", "kept for the data: Bullet's solver has no per-joint mass scaling")
        .Property("connectedMassScale", &Joint::ConnectedMassScale, &Joint::SetConnectedMassScale);
}

VEXA_COMPONENT(FixedJoint, Joint) {}

VEXA_COMPONENT(HingeJoint, Joint) {
    type.Property("useLimits", &HingeJoint::UseLimits, &HingeJoint::SetUseLimits)
        .Property("limits", &HingeJoint::Limits, &HingeJoint::SetLimits)
        .Property("useSpring", &HingeJoint::UseSpring, &HingeJoint::SetUseSpring)
        .Property("spring", &HingeJoint::Spring, &HingeJoint::SetSpring)
        .Doc("",
             "torque = spring * (target - angle) - damper * angular velocity, angles in radians")
        .Property("useMotor", &HingeJoint::UseMotor, &HingeJoint::SetUseMotor)
        .Property("motor", &HingeJoint::Motor, &HingeJoint::SetMotor);
}

VEXA_COMPONENT(SpringJoint, Joint) {
    type.Property("spring", &SpringJoint::Spring, &SpringJoint::SetSpring)
        .Property("damper", &SpringJoint::Damper, &SpringJoint::SetDamper)
        .Property("minDistance", &SpringJoint::MinDistance, &SpringJoint::SetMinDistance)
        .Doc("m", "")
        .Property("maxDistance", &SpringJoint::MaxDistance, &SpringJoint::SetMaxDistance)
        .Doc("m", "")
        .Property("tolerance", &SpringJoint::Tolerance, &SpringJoint::SetTolerance);
}

VEXA_COMPONENT(ConfigurableJoint, Joint) {
    using J = ConfigurableJoint;
    type.Property("secondaryAxis", &J::SecondaryAxis, &J::SetSecondaryAxis)
        .Property("xMotion", &J::XMotion, &J::SetXMotion)
        .Property("yMotion", &J::YMotion, &J::SetYMotion)
        .Property("zMotion", &J::ZMotion, &J::SetZMotion)
        .Property("angularXMotion", &J::AngularXMotion, &J::SetAngularXMotion)
        .Property("angularYMotion", &J::AngularYMotion, &J::SetAngularYMotion)
        .Property("angularZMotion", &J::AngularZMotion, &J::SetAngularZMotion)
        .Property("linearLimit", &J::LinearLimit, &J::SetLinearLimit)
        .Doc("",
             "limited linear axes keep the anchor within +-limit metres of the connected anchor on "
             "each limited axis")
        .Property("linearLimitSpring", &J::LinearLimitSpring, &J::SetLinearLimitSpring)
        .Property("lowAngularXLimit", &J::LowAngularXLimit, &J::SetLowAngularXLimit)
        .Property("highAngularXLimit", &J::HighAngularXLimit, &J::SetHighAngularXLimit)
        .Property("angularXLimitSpring", &J::AngularXLimitSpring, &J::SetAngularXLimitSpring)
        .Property("angularYLimit", &J::AngularYLimit, &J::SetAngularYLimit)
        .Property("angularZLimit", &J::AngularZLimit, &J::SetAngularZLimit)
        .Property("angularYZLimitSpring", &J::AngularYZLimitSpring, &J::SetAngularYZLimitSpring)
        .Property("xDrive", &J::XDrive, &J::SetXDrive)
        .Property("yDrive", &J::YDrive, &J::SetYDrive)
        .Property("zDrive", &J::ZDrive, &J::SetZDrive)
        .Property("angularXDrive", &J::AngularXDrive, &J::SetAngularXDrive)
        .Property("angularYZDrive", &J::AngularYZDrive, &J::SetAngularYZDrive)
        .Property("slerpDrive", &J::SlerpDrive, &J::SetSlerpDrive)
        .Property("rotationDriveMode", &J::RotationDriveMode, &J::SetRotationDriveMode)
        .Property("targetPosition", &J::TargetPosition, &J::SetTargetPosition)
        .Property("targetVelocity", &J::TargetVelocity, &J::SetTargetVelocity)
        .Property("targetRotation", &J::TargetRotation, &J::SetTargetRotation)
        .Property("targetAngularVelocity", &J::TargetAngularVelocity, &J::SetTargetAngularVelocity)
        .Doc("rad/s", "target angular velocity in the joint frame")
        .Property("projectionMode", &J::ProjectionMode, &J::SetProjectionMode)
        .Property("projectionDistance", &J::ProjectionDistance, &J::SetProjectionDistance)
        .Doc("m", "")
        .Property("projectionAngle", &J::ProjectionAngle, &J::SetProjectionAngle)
        .Doc("deg", "")
        .Property("configuredInWorldSpace", &J::ConfiguredInWorldSpace,
                  &J::SetConfiguredInWorldSpace)
        .Doc("", "with configuredInWorldSpace the frame axes are world directions");
}

}  // namespace engine
