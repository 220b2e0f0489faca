/*
 * Moves objects along waypoint chains, publishes how platforms move each frame, and eases sliding
 * doors. A mover counts down its delay in Update, then steps towards its node from Update,
 * FixedUpdate or both, and takes the next node on arrival. Movers and platforms remember their
 * last pose to work out per-frame differences, so their Awake must run before the first Update. A
 * door keeps a target and a current x, and Update closes the gap between them.
 */
#include "core/props/waypoints.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(Waypoint, engine::Behaviour) {
    // A chain may also lead back to an earlier node; a mover then goes round without ever setting
    // ReachedDestination for good.
    type.Field("Destination", &Waypoint::Destination).Doc("", "the next node; none ends the chain");
}

VEXA_COMPONENT(MoveToWaypoint, engine::Behaviour) {
    type.Field("IsActive", &MoveToWaypoint::IsActive)
        .Doc("", "moving is allowed")
        .Field("Destination", &MoveToWaypoint::Destination)
        .Doc("", "current target node")
        .Field("MovementSpeed", &MoveToWaypoint::MovementSpeed)
        .Doc("m/s", "speed toward the current node")
        .Field("ReachedDestination", &MoveToWaypoint::ReachedDestination)
        .Doc("", "set on arrival at a node without a next one")
        .Field("StartDelay", &MoveToWaypoint::StartDelay)
        .Doc("s", "wait before moving, again after every arrival")
        .Field("MoveInUpdate", &MoveToWaypoint::MoveInUpdate)
        .Doc("", "step every frame with the frame time")
        .Field("MoveInFixedUpdate", &MoveToWaypoint::MoveInFixedUpdate)
        .Doc("", "step every physics step with the physics step length");
}

VEXA_ENUM(PlatformMovementType, {"ParentToPlatform", 0}, {"PositionDifference", 1});

VEXA_COMPONENT(MovingPlatform, engine::Behaviour) {
    type.Field("MovementMethod", &MovingPlatform::MovementMethod)
        .Doc("",
             "how the player is carried: by becoming a child of the platform, or by being moved by "
             "PositionDelta");
}

VEXA_COMPONENT(SlidingDoorMover, engine::Behaviour) {
    type.Field("DoorSpeed", &SlidingDoorMover::DoorSpeed)
        .Doc("", "easing rate")
        .Field("OpenXValue", &SlidingDoorMover::OpenXValue)
        .Doc("local units", "local x of the fully open door")
        .Operation("SetTargetPosition", &SlidingDoorMover::SetTargetPosition);
}

namespace {
// In world units: a mover this close to its node counts as arrived.
constexpr float kArrivalDistance = 0.02f;
}

// The first frame's movement is measured from where the mover stands, not from the origin.
void MoveToWaypoint::Awake() {
    lastMoverPosition = transform().Position();
}

void MoveToWaypoint::Start() {
    moverBody = GetComponent<engine::Rigidbody>();
    // A kinematic body is not pushed by gravity or contacts, so only MovePosition moves it along
    // the path.
    if (moverBody) moverBody->SetIsKinematic(true);
}

void MoveToWaypoint::Update() {
    if (!delayDone) {
        // The delay runs even while IsActive is false, so a mover switched on after it has passed
        // sets off at once.
        delayTimer += engine::Time::DeltaTime();
        if (delayTimer >= StartDelay) delayDone = true;
    }
    if (MoveInUpdate) MovePlatform(engine::Time::DeltaTime());
    const engine::Vector3 position = transform().Position();
    // Measured from one Update to the next, so movement made by physics steps in between is
    // included.
    PositionDifference = position - lastMoverPosition;
    lastMoverPosition = position;
}

void MoveToWaypoint::FixedUpdate() {
    if (MoveInFixedUpdate) MovePlatform(engine::Time::FixedDeltaTime());
}

void MoveToWaypoint::MovePlatform(float stepLength) {
    // After the chain's end a new Destination alone does not restart the mover; ReachedDestination
    // must be cleared as well.
    if (!IsActive || ReachedDestination || !delayDone || !Destination) return;
    const engine::Vector3 position = transform().Position();
    const engine::Vector3 toTarget = Destination->transform().Position() - position;
    const float distance = toTarget.Magnitude();
    // A step never carries the mover past its node, so it arrives instead of circling it.
    const float step = std::min(MovementSpeed * stepLength, distance);
    // Standing on the node leaves no direction to normalise. Zero avoids the division, next equals
    // the current position, and the arrival test below passes.
    const engine::Vector3 direction =
        distance > 1e-5f ? toTarget / distance : engine::Vector3::zero;
    const engine::Vector3 next = position + direction * step;
    if (moverBody) {
        moverBody->MovePosition(next);
    } else {
        transform().SetPosition(next);
    }
    // The body's move lands in the coming physics step; arrival is judged where it will be.
    if ((Destination->transform().Position() - next).Magnitude() > kArrivalDistance) return;
    // Set first and cleared again in the same call if there is a next node, so it stays true only
    // at the end of the chain. The delay restarts in both cases: with StartDelay 2 the mover rests
    // 2 s at each node.
    ReachedDestination = true;
    delayDone = false;
    delayTimer = 0.0f;
    if (Destination->Destination) {
        Destination = Destination->Destination;
        ReachedDestination = false;
    }
}

// Deltas are measured from where the platform stands at creation: a first frame measured from the
// origin would throw its rider by the platform's whole position.
void MovingPlatform::Awake() {
    lastPlatformPosition = transform().Position();
    lastPlatformRotation = transform().Rotation();
}

void MovingPlatform::Update() {
    const engine::Vector3 position = transform().Position();
    const engine::Quaternion rotation = transform().Rotation();
    PositionDelta = position - lastPlatformPosition;
    // The turn in world space that takes the last rotation to the current one: RotationDelta *
    // last = current. Swapping the factors would give it in the platform's own axes.
    RotationDelta = rotation * engine::Quaternion::Inverse(lastPlatformRotation);
    lastPlatformPosition = position;
    lastPlatformRotation = rotation;
}

void SlidingDoorMover::SetTargetPosition(float fraction) {
    // Sets the target only; Update does the moving. With OpenXValue -1, a fraction of 0.5 aims at
    // x = -0.5. The fraction is not clamped.
    doorTargetX = OpenXValue * fraction;
}

void SlidingDoorMover::Update() {
    // Covers a share of the remaining gap: a 0.02 s frame at speed 5 closes a tenth of it. The
    // clamp makes a frame longer than 0.2 s land on the target instead of overshooting.
    doorCurrentX += (doorTargetX - doorCurrentX) *
                    std::clamp(engine::Time::DeltaTime() * DoorSpeed, 0.0f, 1.0f);
    // Local y and z are forced to 0 and closed is x = 0, so the door's parent must sit at the
    // closed position.
    transform().SetLocalPosition({doorCurrentX, 0.0f, 0.0f});
}

}  // namespace Vexa
