#pragma once

#include <cstdint>

namespace Vexa {

// The grabbing model's setting enumerations. Their numbers are stored in scene data.

// Which control grabs an object; Inherit takes the grabber's default.
enum class GrabButtonType : std::int32_t { Grip = 0, Trigger = 1, Inherit = 2, GripOrTrigger = 3 };

// Hold while the button is down, or toggle; Inherit takes the grabber's default.
enum class HoldType : std::int32_t { HoldDown = 0, Toggle = 1, Inherit = 2 };

// How a held object follows the hand. None is 2, not 0: scene data depends on it.
enum class GrabPhysicsType : std::int32_t {
    PhysicsJoint = 0,
    Kinematic = 1,
    None = 2,
    FixedJoint = 3,
    Velocity = 4,
};

// Snap brings the grab point to the hand; Precise keeps the pose the object had when grabbed.
enum class GrabMechanicType : std::int32_t { Snap = 0, Precise = 1 };

enum class RemoteGrabMechanicType : std::int32_t { Linear = 0, Velocity = 1, Flick = 2 };

enum class HandPoseType : std::int32_t {
    AnimatorID = 0,
    HandPose = 1,
    AutoPoseOnce = 2,
    AutoPoseContinuous = 3,
    None = 4,
};

// What a second hand does with an object that is already held.
enum class OtherGrabBehavior : std::int32_t { None = 0, SwapHands = 1, DualGrab = 2 };

enum class TwoHandedPositionType : std::int32_t { Lerp = 0, None = 1 };

enum class TwoHandedRotationType : std::int32_t {
    Lerp = 0,
    Slerp = 1,
    LookAtSecondary = 2,
    None = 3
};

// What happens to the other hand when the primary hand lets go of a two-handed object.
enum class TwoHandedDropMechanic : std::int32_t { Drop = 0, Transfer = 1, None = 2 };

enum class TwoHandedLookDirection : std::int32_t { Horizontal = 0, Vertical = 1 };

// Hand poses the hand animator knows by number.
enum class HandPoseId : std::int32_t {
    Default = 0,
    Generic = 1,
    PingPongBall = 2,
    Controller = 3,
    Rock = 4,
    PistolGrip = 50,
};

}  // namespace Vexa
