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

// Each name is paired with a number written out by hand, and its place in the list means nothing:
// Acceleration is 5 although it comes fourth. A number changed in the enum has to be changed here
// too.
VEXA_ENUM(ForceMode, {"Force", 0}, {"Impulse", 1}, {"VelocityChange", 2}, {"Acceleration", 5});
// These are plain choices and not bits: 3 is ContinuousSpeculative, not Continuous and
// ContinuousDynamic together.
VEXA_ENUM(CollisionDetectionMode, {"Discrete", 0}, {"Continuous", 1}, {"ContinuousDynamic", 2},
          {"ContinuousSpeculative", 3});
VEXA_ENUM(RigidbodyInterpolation, {"None", 0}, {"Interpolate", 1}, {"Extrapolate", 2});
// These are bits that can be added up, from 2 for the X position to 64 for the Z rotation. The
// combined names are sums: 2 + 4 + 8 = 14, 16 + 32 + 64 = 112 and 14 + 112 = 126, so they must
// change along with the single bits. Freezing the Y position and the X and Z rotations is 4 + 16 +
// 64 = 84.
VEXA_ENUM(RigidbodyConstraints, {"None", 0}, {"FreezePositionX", 2}, {"FreezePositionY", 4},
          {"FreezePositionZ", 8}, {"FreezeRotationX", 16}, {"FreezeRotationY", 32},
          {"FreezeRotationZ", 64}, {"FreezePosition", 14}, {"FreezeRotation", 112},
          {"FreezeAll", 126});
// UseGlobal is the zero value, and PhysicsQueries::PassesFilter answers it with the owning world's
// setting; the other two override that setting for one query.
VEXA_ENUM(QueryTriggerInteraction, {"UseGlobal", 0}, {"Ignore", 1}, {"Collide", 2});
// Bits again, so a value may hold several: 5 is Sides and Below together. Such a sum has no name
// of its own here, so test for a bit rather than compare with a name.
VEXA_ENUM(CollisionFlags, {"None", 0}, {"Sides", 1}, {"Above", 2}, {"Below", 4});
// The choices for each of a ConfigurableJoint's axes, three of movement and three of turning. The
// joint's limit settings matter to axes set to Limited.
VEXA_ENUM(ConfigurableJointMotion, {"Locked", 0}, {"Limited", 1}, {"Free", 2});
// Picks which drives of a ConfigurableJoint count: angularXDrive and angularYZDrive under XYAndZ,
// slerpDrive under Slerp.
VEXA_ENUM(RotationDriveMode, {"XYAndZ", 0}, {"Slerp", 1});
// The numbers are not a scale of strength: 1 covers position and rotation, while 2 covers less,
// the position alone.
VEXA_ENUM(JointProjectionMode, {"None", 0}, {"PositionAndRotation", 1}, {"PositionOnly", 2});

// Records list plain data members through Field, while components below pair a getter with a
// setter through Property. In both, a Doc describes the entry just before it, unit first, with an
// empty unit where none is stated, so a new entry must not be put between another entry and its
// Doc.
VEXA_RECORD(JointSpring) {
    // Hinges and wheels share this record but read targetPosition differently: 45 is an ordinary
    // target angle for a hinge, while a wheel's suspension takes 0 to 1. A bound that suits one
    // would be wrong for the other.
    type.Field("spring", &JointSpring::spring)
        .Doc("", "spring strength toward the target")
        .Field("damper", &JointSpring::damper)
        .Doc("", "damping of the spring")
        .Field("targetPosition", &JointSpring::targetPosition)
        .Doc("deg",
             "degrees for hinges; for wheels the rest point of the suspension, 0 fully extended to "
             "1 fully compressed");
}

// The angles are signed, so a hinge that may swing 30 degrees one way and 90 the other has min -30
// and max 90. As in the other records, bounds such as 0 to 1 are given in the description; Range
// and AtLeast are used on component properties.
VEXA_RECORD(JointLimits) {
    type.Field("min", &JointLimits::min)
        .Doc("deg", "lowest angle")
        .Field("max", &JointLimits::max)
        .Doc("deg", "highest angle")
        .Field("bounciness", &JointLimits::bounciness)
        .Doc("", "bounce at the limit, 0 to 1")
        .Field("bounceMinVelocity", &JointLimits::bounceMinVelocity)
        .Doc("", "slower hits at the limit don't bounce")
        .Field("contactDistance", &JointLimits::contactDistance)
        .Doc("", "distance from the limit where it starts to act");
}

// The speed is in degrees per second, unlike Rigidbody's maxAngularVelocity, which is in radians:
// 90 here is about 1.57 there. With freeSpin on and a target of 90, a hinge already turning at 120
// is left to run and not slowed to 90.
VEXA_RECORD(JointMotor) {
    type.Field("targetVelocity", &JointMotor::targetVelocity)
        .Doc("deg/s", "speed the motor drives toward")
        .Field("force", &JointMotor::force)
        .Doc("", "most force the motor applies")
        .Field("freeSpin", &JointMotor::freeSpin)
        .Doc("", "the motor only accelerates, never brakes");
}

// One number serves for turns and for distances. The angular limits of a ConfigurableJoint read it
// in degrees, but its linearLimit reads metres, so 0.5 there means half a metre either way in
// spite of the unit given here.
VEXA_RECORD(SoftJointLimit) {
    type.Field("limit", &SoftJointLimit::limit)
        .Doc("deg", "the limit")
        .Field("bounciness", &SoftJointLimit::bounciness)
        .Doc("", "bounce at the limit, 0 to 1")
        .Field("contactDistance", &SoftJointLimit::contactDistance)
        .Doc("", "distance from the limit where it starts to act");
}

// A spring of 0 is the stiffest setting and not the weakest: it makes the limit a hard stop, and a
// value above 0 makes it give.
VEXA_RECORD(SoftJointLimitSpring) {
    type.Field("spring", &SoftJointLimitSpring::spring)
        .Doc("", "spring strength at the limit (0: hard)")
        .Field("damper", &SoftJointLimitSpring::damper)
        .Doc("", "damping at the limit");
}

// Holds how strongly a drive works, not where it pulls. The targets are the joint's own
// targetPosition, targetRotation and the two target velocities, so a target can move without the
// drive being set again.
VEXA_RECORD(JointDrive) {
    type.Field("positionSpring", &JointDrive::positionSpring)
        .Doc("", "spring toward the target")
        .Field("positionDamper", &JointDrive::positionDamper)
        .Doc("", "damping of the drive")
        .Field("maximumForce", &JointDrive::maximumForce)
        .Doc("", "most force the drive applies");
}

// Two points describe the curve: grip peaks at the extremum, then changes to the asymptote's value
// and stays there. With a peak of 1 at slip 0.4, a level of 0.5 from slip 0.8 and a stiffness of
// 2, the grip peaks at 2 and levels out at 1. Stiffness thus scales grip and leaves the slip
// values alone.
VEXA_RECORD(WheelFrictionCurve) {
    type.Field("extremumSlip", &WheelFrictionCurve::extremumSlip)
        .Doc("", "slip where the grip peaks")
        .Field("extremumValue", &WheelFrictionCurve::extremumValue)
        .Doc("", "the peak grip")
        .Field("asymptoteSlip", &WheelFrictionCurve::asymptoteSlip)
        .Doc("", "slip from which the grip stays level")
        .Field("asymptoteValue", &WheelFrictionCurve::asymptoteValue)
        .Doc("", "the level grip")
        .Field("stiffness", &WheelFrictionCurve::stiffness)
        .Doc("", "factor on the whole curve");
}

// Registers the body's settings by getter and setter, plus WakeUp and Sleep as operations, which
// are actions by name and hold no value. Its velocities are not among the properties, so what is
// listed here describes how a body behaves and not how it is moving.
VEXA_COMPONENT(Rigidbody, Behaviour) {
    // Mass has a lower bound above 0, since a solver works with its inverse. Drag of at least 0
    // keeps the divisor at 1 or more, so damping can slow a body but not speed it up or turn it
    // round: drag 2 with a step of 0.02 divides by 1.04 and takes 10 m/s to about 9.6.
    type.Property("mass", &Rigidbody::Mass, &Rigidbody::SetMass)
        .Doc("kg", "the body's mass")
        .Range(1e-7, 1e9)
        .Property("drag", &Rigidbody::Drag, &Rigidbody::SetDrag)
        .Doc("", "linear and angular damping: each step the velocity is divided by (1 + drag * dt)")
        .AtLeast(0)
        .Property("angularDrag", &Rigidbody::AngularDrag, &Rigidbody::SetAngularDrag)
        .Doc("", "slowing of its turning")
        .AtLeast(0)
        .Property("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity)
        .Doc("", "whether gravity pulls it")
        .Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetIsKinematic)
        .Doc("", "moved by its transform only, not by forces")
        .Property("constraints", &Rigidbody::Constraints, &Rigidbody::SetConstraints)
        .Doc("", "frozen axes of motion and turning")
        .Property("interpolation", &Rigidbody::Interpolation, &Rigidbody::SetInterpolation)
        .Doc("", "how its drawn pose is smoothed between steps")
        .Property("collisionDetectionMode", &Rigidbody::CollisionDetectionMode,
                  &Rigidbody::SetCollisionDetectionMode)
        .Doc("", "discrete or continuous contact detection")
        .Property("maxAngularVelocity", &Rigidbody::MaxAngularVelocity,
                  &Rigidbody::SetMaxAngularVelocity)
        .Doc("rad/s", "fastest it may turn")
        .AtLeast(0)
        .Property("maxDepenetrationVelocity", &Rigidbody::MaxDepenetrationVelocity,
                  &Rigidbody::SetMaxDepenetrationVelocity)
        .Doc("m/s", "fastest it is pushed out of overlaps")
        .AtLeast(0)
        .Property("detectCollisions", &Rigidbody::DetectCollisions, &Rigidbody::SetDetectCollisions)
        .Doc("", "whether it collides at all")
        .Property("sleepThreshold", &Rigidbody::SleepThreshold, &Rigidbody::SetSleepThreshold)
        .Doc("", "energy below which it falls asleep")
        .AtLeast(0)
        .Property("solverIterations", &Rigidbody::SolverIterations, &Rigidbody::SetSolverIterations)
        .Doc("", "contact solver passes per step")
        .AtLeast(1)
        .Operation("WakeUp", &Rigidbody::WakeUp)
        .Operation("Sleep", &Rigidbody::Sleep);
}

// The settings shared by all colliders. The box, sphere, capsule, mesh, character controller and
// wheel entries name Collider as their base and so do not list isTrigger or material again.
VEXA_COMPONENT(Collider, Behaviour) {
    // Triggers can also be met by queries: PassesFilter lets them through or not by the query's
    // trigger setting, while solid colliders skip that check.
    type.Property("isTrigger", &Collider::IsTrigger, &Collider::SetIsTrigger)
        .Doc("", "reports overlaps instead of colliding")
        .Property("material", &Collider::Material, &Collider::SetMaterial)
        .Doc("", "absent means the default surface (friction 0.6, no bounce)");
}

// Size counts whole edges, but PhysicsQueries::OverlapBox takes half extents. At scale 1, a size
// of (2, 1, 4) fills the same space as half extents of (1, 0.5, 2).
VEXA_COMPONENT(BoxCollider, Collider) {
    type.Property("center", &BoxCollider::Center, &BoxCollider::SetCenter)
        .Doc("m", "the box's centre in the object's space")
        .Property("size", &BoxCollider::Size, &BoxCollider::SetSize)
        .Doc("", "full edge lengths, in the transform's local units");
}

// The centre is an offset in the object's space, so it turns with the object: at scale 1, a centre
// of (0, 1, 0) on an object lying on its side is 1 m to the side and not above.
VEXA_COMPONENT(SphereCollider, Collider) {
    type.Property("center", &SphereCollider::Center, &SphereCollider::SetCenter)
        .Doc("m", "the sphere's centre in the object's space")
        .Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius)
        .Doc("m", "radius of the sphere");
}

// Height includes the caps, while the capsule queries take the two cap centres. A height of 2 with
// radius 0.5 puts the centres 2 - 2 * 0.5 = 1 apart, that is 0.5 to either side of the centre
// along the chosen axis.
VEXA_COMPONENT(CapsuleCollider, Collider) {
    // Direction is a number that picks an axis, hence its range of 0 to 2; the default of a query
    // capsule's axis does not apply here.
    type.Property("center", &CapsuleCollider::Center, &CapsuleCollider::SetCenter)
        .Doc("m", "the capsule's centre in the object's space")
        .Property("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius)
        .Doc("m", "radius of the capsule")
        .Property("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight)
        .Doc("m", "end-to-end length, caps included")
        .Property("direction", &CapsuleCollider::Direction, &CapsuleCollider::SetDirection)
        .Doc("", "the axis it lies along: 0 X, 1 Y, 2 Z")
        .Range(0, 2);
}

// The convex setting goes together with two others: isTrigger, which comes from Collider, and
// isKinematic on the body. Turning a mesh into a trigger, or putting it on a body moved by forces,
// needs convex as well.
VEXA_COMPONENT(MeshCollider, Collider) {
    type.Property("sharedMesh", &MeshCollider::SharedMesh, &MeshCollider::SetSharedMesh)
        .Doc("", "the mesh collided with")
        .Property("convex", &MeshCollider::Convex, &MeshCollider::SetConvex)
        .Doc("", "use the mesh's convex hull (needed by triggers and dynamic bodies)");
}

// Derives from Collider, so the controller is itself something queries can meet, and it has
// isTrigger and material besides the movement settings listed here.
VEXA_COMPONENT(CharacterController, Collider) {
    // The skin has a floor of 0.0001 and not 0, so some gap remains between the capsule and what
    // it touches. minMoveDistance applies to a single move and not to speed: at 0.01, walking at
    // 0.5 m/s in 100 moves a second makes moves of 0.005, and the controller stays where it is.
    type.Property("center", &CharacterController::Center, &CharacterController::SetCenter)
        .Doc("m", "the capsule's centre in the object's space")
        .Property("radius", &CharacterController::Radius, &CharacterController::SetRadius)
        .Doc("m", "radius of the capsule")
        .AtLeast(0)
        .Property("height", &CharacterController::Height, &CharacterController::SetHeight)
        .Doc("m", "height of the capsule")
        .AtLeast(0)
        .Property("skinWidth", &CharacterController::SkinWidth, &CharacterController::SetSkinWidth)
        .Doc("m", "gap kept between the capsule and what it touches")
        .AtLeast(0.0001)
        .Property("stepOffset", &CharacterController::StepOffset,
                  &CharacterController::SetStepOffset)
        .Doc("m", "tallest step it climbs")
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
                  &CharacterController::SetEnableOverlapRecovery)
        .Doc("", "push out of colliders it starts inside");
}

// Holds both the wheel's build (size, suspension, grip) and the controls that drive it:
// motorTorque, brakeTorque and steerAngle. The two friction settings are separate curves, so grip
// along the wheel can be changed without touching grip across it.
VEXA_COMPONENT(WheelCollider, Collider) {
    // The spring's targetPosition is a share of suspensionDistance and not a length: with 0.3 m of
    // travel, 0.5 puts the rest point 0.15 m from either end. Changing the travel therefore moves
    // the rest point too.
    type.Property("center", &WheelCollider::Center, &WheelCollider::SetCenter)
        .Doc("m", "the wheel's centre in the object's space")
        .Property("radius", &WheelCollider::Radius, &WheelCollider::SetRadius)
        .Doc("m", "radius of the wheel")
        .Property("suspensionDistance", &WheelCollider::SuspensionDistance,
                  &WheelCollider::SetSuspensionDistance)
        .Doc("m", "travel of the suspension")
        .Property("suspensionSpring", &WheelCollider::SuspensionSpring,
                  &WheelCollider::SetSuspensionSpring)
        .Doc("", "spring and damper of the suspension; targetPosition is its rest point (0 to 1)")
        .Property("mass", &WheelCollider::Mass, &WheelCollider::SetMass)
        .Doc("kg", "mass of the wheel")
        .Property("forceAppPointDistance", &WheelCollider::ForceAppPointDistance,
                  &WheelCollider::SetForceAppPointDistance)
        .Doc("m", "where along the suspension the wheel's forces apply")
        .Property("wheelDampingRate", &WheelCollider::WheelDampingRate,
                  &WheelCollider::SetWheelDampingRate)
        .Doc("", "damping of the wheel's spin")
        .Property("forwardFriction", &WheelCollider::ForwardFriction,
                  &WheelCollider::SetForwardFriction)
        .Doc("", "grip along the wheel's rolling direction")
        .Property("sidewaysFriction", &WheelCollider::SidewaysFriction,
                  &WheelCollider::SetSidewaysFriction)
        .Doc("", "grip across the wheel")
        .Property("motorTorque", &WheelCollider::MotorTorque, &WheelCollider::SetMotorTorque)
        .Doc("", "torque driving the wheel")
        .Property("brakeTorque", &WheelCollider::BrakeTorque, &WheelCollider::SetBrakeTorque)
        .Doc("", "torque braking the wheel")
        .Property("steerAngle", &WheelCollider::SteerAngle, &WheelCollider::SetSteerAngle)
        .Doc("deg",
             "degrees about the body's up axis; positive turns the wheel's front to the right");
}

// The settings shared by the fixed, hinge, spring and configurable joints, which name Joint as
// their base.
VEXA_COMPONENT(Joint, Behaviour) {
    // Whether connectedBody is set decides how connectedAnchor is read: local to that body, or a
    // point in the world. Data that gives its own connectedAnchor has to turn
    // autoConfigureConnectedAnchor off, or the value is worked out anew when the joint connects.
    // Scale counts for the anchor: (0, 1, 0) on an object scaled by 2 lies 2 m from its origin.
    type.Property("connectedBody", &Joint::ConnectedBody, &Joint::SetConnectedBody)
        .Doc("", "absent: the joint holds its body to the world")
        .Property("anchor", &Joint::Anchor, &Joint::SetAnchor)
        .Doc("", "local to the joint's transform (scale included)")
        .Property("autoConfigureConnectedAnchor", &Joint::AutoConfigureConnectedAnchor,
                  &Joint::SetAutoConfigureConnectedAnchor)
        .Doc("", "work out connectedAnchor so the anchors meet when it connects")
        .Property("connectedAnchor", &Joint::ConnectedAnchor, &Joint::SetConnectedAnchor)
        .Doc("",
             "local to the connected body's transform, or world space without one. While "
             "autoConfigureConnectedAnchor is on it is worked out so that the two anchors coincide "
             "when the joint connects")
        .Property("axis", &Joint::Axis, &Joint::SetAxis)
        .Doc("", "the joint's primary axis, local to its transform")
        .Property("breakForce", &Joint::BreakForce, &Joint::SetBreakForce)
        .Doc("", "force that breaks the joint")
        .Property("breakTorque", &Joint::BreakTorque, &Joint::SetBreakTorque)
        .Doc("", "torque that breaks the joint")
        .Property("enableCollision", &Joint::EnableCollision, &Joint::SetEnableCollision)
        .Doc("", "let the two bodies collide with each other")
        .Property("enablePreprocessing", &Joint::EnablePreprocessing,
                  &Joint::SetEnablePreprocessing)
        .Doc("", "stabilise stiff configurations")
        .Property("massScale", &Joint::MassScale, &Joint::SetMassScale)
        .Doc("", "kept for the data: Bullet's solver has no per-joint mass scaling")
        .Property("connectedMassScale", &Joint::ConnectedMassScale, &Joint::SetConnectedMassScale)
        .Doc("", "scale of the connected body's mass seen by the joint");
}

// Has no settings of its own, but the entry still registers the type and gives it those of Joint.
VEXA_COMPONENT(FixedJoint, Joint) {}

// Limits, spring and motor each have a switch apart from their values, so the values can be filled
// in while the feature is off.
VEXA_COMPONENT(HingeJoint, Joint) {
    // Angles are set in degrees, but the spring's torque is worked out in radians. A spring of 10
    // with no damper, 90 degrees from its target, gives 10 * 1.571, about 15.7, and not 900.
    type.Property("useLimits", &HingeJoint::UseLimits, &HingeJoint::SetUseLimits)
        .Doc("", "keep the angle within limits")
        .Property("limits", &HingeJoint::Limits, &HingeJoint::SetLimits)
        .Doc("", "the angle limits, degrees")
        .Property("useSpring", &HingeJoint::UseSpring, &HingeJoint::SetUseSpring)
        .Doc("", "pull toward the spring's target angle")
        .Property("spring", &HingeJoint::Spring, &HingeJoint::SetSpring)
        .Doc("",
             "torque = spring * (target - angle) - damper * angular velocity, angles in radians")
        .Property("useMotor", &HingeJoint::UseMotor, &HingeJoint::SetUseMotor)
        .Doc("", "drive the hinge with the motor")
        .Property("motor", &HingeJoint::Motor, &HingeJoint::SetMotor)
        .Doc("", "target speed and force of the motor");
}

// The two distances bound a slack band: with 1 and 3, the spring does nothing at 2 and acts below
// 1 or beyond 3. Equal distances leave no slack, so the spring then holds the bodies to that one
// length.
VEXA_COMPONENT(SpringJoint, Joint) {
    type.Property("spring", &SpringJoint::Spring, &SpringJoint::SetSpring)
        .Doc("", "spring strength")
        .Property("damper", &SpringJoint::Damper, &SpringJoint::SetDamper)
        .Doc("", "damping of the spring")
        .Property("minDistance", &SpringJoint::MinDistance, &SpringJoint::SetMinDistance)
        .Doc("m", "the spring is slack from this distance")
        .Property("maxDistance", &SpringJoint::MaxDistance, &SpringJoint::SetMaxDistance)
        .Doc("m", "up to this distance")
        .Property("tolerance", &SpringJoint::Tolerance, &SpringJoint::SetTolerance)
        .Doc("m", "distance change the spring ignores");
}

// The joint's frame comes from axis, which Joint registers, and secondaryAxis. X, Y and Z in the
// names below are axes of that frame and not of the world, unless configuredInWorldSpace is on and
// the axes are given as world directions.
VEXA_COMPONENT(ConfigurableJoint, Joint) {
    using J = ConfigurableJoint;
    // The linear limit holds on each axis by itself, so the allowed space is a box and not a ball:
    // 0.5 on X and Y still lets the anchor reach a corner about 0.71 away. The X turn has separate
    // ends, such as -20 and 60, while Y and Z take one number for both ways, so 30 means -30 to
    // 30. Units differ as well: turn limits and projectionAngle are in degrees,
    // targetAngularVelocity in radians per second.
    type.Property("secondaryAxis", &J::SecondaryAxis, &J::SetSecondaryAxis)
        .Doc("", "the joint frame's Y axis (made perpendicular to axis)")
        .Property("xMotion", &J::XMotion, &J::SetXMotion)
        .Doc("", "movement along the joint's X")
        .Property("yMotion", &J::YMotion, &J::SetYMotion)
        .Doc("", "movement along the joint's Y")
        .Property("zMotion", &J::ZMotion, &J::SetZMotion)
        .Doc("", "movement along the joint's Z")
        .Property("angularXMotion", &J::AngularXMotion, &J::SetAngularXMotion)
        .Doc("", "turning about the joint's X")
        .Property("angularYMotion", &J::AngularYMotion, &J::SetAngularYMotion)
        .Doc("", "turning about the joint's Y")
        .Property("angularZMotion", &J::AngularZMotion, &J::SetAngularZMotion)
        .Doc("", "turning about the joint's Z")
        .Property("linearLimit", &J::LinearLimit, &J::SetLinearLimit)
        .Doc("",
             "limited linear axes keep the anchor within +-limit metres of the connected anchor on "
             "each limited axis")
        .Property("linearLimitSpring", &J::LinearLimitSpring, &J::SetLinearLimitSpring)
        .Doc("", "softness of the linear limit")
        .Property("lowAngularXLimit", &J::LowAngularXLimit, &J::SetLowAngularXLimit)
        .Doc("", "lower limit of the X turn, degrees")
        .Property("highAngularXLimit", &J::HighAngularXLimit, &J::SetHighAngularXLimit)
        .Doc("", "upper limit of the X turn, degrees")
        .Property("angularXLimitSpring", &J::AngularXLimitSpring, &J::SetAngularXLimitSpring)
        .Doc("", "softness of the X turn limits")
        .Property("angularYLimit", &J::AngularYLimit, &J::SetAngularYLimit)
        .Doc("", "limit of the Y turn either way, degrees")
        .Property("angularZLimit", &J::AngularZLimit, &J::SetAngularZLimit)
        .Doc("", "limit of the Z turn either way, degrees")
        .Property("angularYZLimitSpring", &J::AngularYZLimitSpring, &J::SetAngularYZLimitSpring)
        .Doc("", "softness of the Y and Z turn limits")
        .Property("xDrive", &J::XDrive, &J::SetXDrive)
        .Doc("", "drive toward targetPosition along X")
        .Property("yDrive", &J::YDrive, &J::SetYDrive)
        .Doc("", "drive toward targetPosition along Y")
        .Property("zDrive", &J::ZDrive, &J::SetZDrive)
        .Doc("", "drive toward targetPosition along Z")
        .Property("angularXDrive", &J::AngularXDrive, &J::SetAngularXDrive)
        .Doc("", "drive toward targetRotation about X (XYAndZ mode)")
        .Property("angularYZDrive", &J::AngularYZDrive, &J::SetAngularYZDrive)
        .Doc("", "drive toward targetRotation about Y and Z (XYAndZ mode)")
        .Property("slerpDrive", &J::SlerpDrive, &J::SetSlerpDrive)
        .Doc("", "drive toward targetRotation on all axes at once (Slerp mode)")
        .Property("rotationDriveMode", &J::RotationDriveMode, &J::SetRotationDriveMode)
        .Doc("", "which rotation drives apply")
        .Property("targetPosition", &J::TargetPosition, &J::SetTargetPosition)
        .Doc("m", "where the linear drives pull, in the joint frame")
        .Property("targetVelocity", &J::TargetVelocity, &J::SetTargetVelocity)
        .Doc("m/s", "the linear drives' target velocity")
        .Property("targetRotation", &J::TargetRotation, &J::SetTargetRotation)
        .Doc("", "the rotation the angular drives pull toward")
        .Property("targetAngularVelocity", &J::TargetAngularVelocity, &J::SetTargetAngularVelocity)
        .Doc("rad/s", "target angular velocity in the joint frame")
        .Property("projectionMode", &J::ProjectionMode, &J::SetProjectionMode)
        .Doc("", "how a joint that drifts too far is snapped back")
        .Property("projectionDistance", &J::ProjectionDistance, &J::SetProjectionDistance)
        .Doc("m", "drift beyond which the position is snapped back")
        .Property("projectionAngle", &J::ProjectionAngle, &J::SetProjectionAngle)
        .Doc("deg", "drift beyond which the rotation is snapped back")
        .Property("configuredInWorldSpace", &J::ConfiguredInWorldSpace,
                  &J::SetConfiguredInWorldSpace)
        .Doc("", "with configuredInWorldSpace the frame axes are world directions");
}

}  // namespace engine
