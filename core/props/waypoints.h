#pragma once

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {
class Rigidbody;
}

namespace Vexa {

// One node of a chain that movers follow; the chain ends at a node without a destination.
class Waypoint : public engine::Behaviour {
public:
    engine::Ref<Waypoint> Destination;
};

// Moves a kinematic body along a chain of waypoints at a constant speed, waiting `StartDelay`
// before it sets off and again after every arrival, and reports how far it moved each frame.
class MoveToWaypoint : public engine::Behaviour {
public:
    bool IsActive = true;
    engine::Ref<Waypoint> Destination;
    float MovementSpeed = 1.0f;  // metres per second
    bool ReachedDestination = false;
    float StartDelay = 0.0f;             // seconds
    engine::Vector3 PositionDifference;  // movement since the previous frame
    bool MoveInUpdate = true;
    bool MoveInFixedUpdate = true;

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // One step of `stepLength` seconds towards the current destination.
    void MovePlatform(float stepLength);

private:
    engine::Ref<engine::Rigidbody> moverBody;
    bool delayDone = false;
    float delayTimer = 0.0f;
    engine::Vector3 lastMoverPosition;
};

// How a platform carries the player: as the platform's child, or moved by its position delta.
enum class PlatformMovementType { ParentToPlatform = 0, PositionDifference = 1 };

// Marks an object that carries the player and publishes how it moved and turned each frame.
class MovingPlatform : public engine::Behaviour {
public:
    PlatformMovementType MovementMethod = PlatformMovementType::ParentToPlatform;
    engine::Vector3 PositionDelta;
    engine::Quaternion RotationDelta = engine::Quaternion::identity;

    void Awake() override;
    void Update() override;

private:
    engine::Vector3 lastPlatformPosition;
    engine::Quaternion lastPlatformRotation = engine::Quaternion::identity;
};

// Eases a sliding door along its local x towards a fraction of its open position.
class SlidingDoorMover : public engine::Behaviour {
public:
    float DoorSpeed = 5.0f;    // easing rate, per second
    float OpenXValue = -1.0f;  // local x of the fully open door

    void Update() override;
    // 0 closed, 1 fully open; bound to a control's value in scene data.
    void SetTargetPosition(float fraction);

    float CurrentX() const { return doorCurrentX; }

private:
    float doorTargetX = 0.0f;
    float doorCurrentX = 0.0f;
};

}  // namespace Vexa
