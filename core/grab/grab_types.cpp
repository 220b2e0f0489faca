/*
 * Registers the grabbing enumerations by pairing each enumerator's name with its number from the
 * header, so the two lists must be changed together.
 */
#include "core/grab/grab_types.h"

#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_ENUM(GrabButtonType, {"Grip", 0}, {"Trigger", 1}, {"Inherit", 2}, {"GripOrTrigger", 3});
VEXA_ENUM(HoldType, {"HoldDown", 0}, {"Toggle", 1}, {"Inherit", 2});
VEXA_ENUM(GrabPhysicsType, {"PhysicsJoint", 0}, {"Kinematic", 1}, {"None", 2}, {"FixedJoint", 3},
          {"Velocity", 4});
VEXA_ENUM(GrabMechanicType, {"Snap", 0}, {"Precise", 1});
VEXA_ENUM(RemoteGrabMechanicType, {"Linear", 0}, {"Velocity", 1}, {"Flick", 2});
VEXA_ENUM(HandPoseType, {"AnimatorID", 0}, {"HandPose", 1}, {"AutoPoseOnce", 2},
          {"AutoPoseContinuous", 3}, {"None", 4});
VEXA_ENUM(OtherGrabBehavior, {"None", 0}, {"SwapHands", 1}, {"DualGrab", 2});
VEXA_ENUM(TwoHandedPositionType, {"Lerp", 0}, {"None", 1});
VEXA_ENUM(TwoHandedRotationType, {"Lerp", 0}, {"Slerp", 1}, {"LookAtSecondary", 2}, {"None", 3});
VEXA_ENUM(TwoHandedDropMechanic, {"Drop", 0}, {"Transfer", 1}, {"None", 2});
VEXA_ENUM(TwoHandedLookDirection, {"Horizontal", 0}, {"Vertical", 1});
// The numbers jump from Rock at 4 to PistolGrip at 50, so a place in this list is not a pose
// number: PistolGrip is the sixth entry.
VEXA_ENUM(HandPoseId, {"Default", 0}, {"Generic", 1}, {"PingPongBall", 2}, {"Controller", 3},
          {"Rock", 4}, {"PistolGrip", 50});

}  // namespace Vexa
