#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/math/math.h"

namespace engine {

class Collider;
class Rigidbody;
class CharacterController;

// How AddForce and its relatives change a body: Force and Acceleration over the coming step,
// Impulse and VelocityChange at once. Acceleration and VelocityChange ignore the mass.
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// The continuous modes sweep the body between steps so that fast bodies don't tunnel.
enum class CollisionDetectionMode {
    Discrete = 0,
    Continuous = 1,
    ContinuousDynamic = 2,
    ContinuousSpeculative = 3
};

// Kept for the data and for code that reads it back; the headless engine shows no frames between
// steps, so there is nothing to interpolate.
enum class RigidbodyInterpolation { None = 0, Interpolate = 1, Extrapolate = 2 };

// Axes a body may not move along or turn about, in world space.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<int>(a) & 126);
}
constexpr bool HasAny(RigidbodyConstraints value, RigidbodyConstraints flags) {
    return (static_cast<int>(value) & static_cast<int>(flags)) != 0;
}

// Whether a query reports trigger colliders: as Physics::QueriesHitTriggers says, never, always.
enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

// Where the character controller touched something during its last move.
enum class CollisionFlags : int { None = 0, Sides = 1, Above = 2, Below = 4 };
constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr CollisionFlags operator&(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<int>(a) & static_cast<int>(b));
}
constexpr bool HasAny(CollisionFlags value, CollisionFlags flags) {
    return (static_cast<int>(value) & static_cast<int>(flags)) != 0;
}

// What a ray or a sweep met. The references read absent once their targets are destroyed, so a
// hit may be kept across frames.
struct RaycastHit {
    Vector3 point;
    // Out of the surface that was hit, towards the query's start.
    Vector3 normal;
    // From the query's start along its direction: how far the ray or the swept shape travelled.
    float distance = 0.0f;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // the body the collider belongs to, absent for static ones
    Ref<Transform> transform;  // the body's transform, else the collider's
    int triangleIndex = -1;    // the triangle of a mesh collider that was hit, else -1
};

// One point where two colliders touch, as seen from one of them.
struct ContactPoint {
    Vector3 point;
    // Out of the other collider, towards this one.
    Vector3 normal;
    // Negative while the shapes overlap.
    float separation = 0.0f;
    // What the solver applied at this point to this collider's body during the step.
    Vector3 impulse;
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

// A collision as one side sees it; handed to OnCollisionEnter/Stay/Exit and valid for the call
// (copy it to keep it).
class Collision {
public:
    Ref<Collider> collider;      // the other collider
    Ref<Rigidbody> rigidbody;    // the other collider's body, absent when it has none
    Ref<GameObject> gameObject;  // the other collider's object
    Ref<Transform> transform;    // the other body's transform, else the other collider's
    // Velocity of the other body minus this one's, taken at the start of the step that found the
    // contact (so an impact reads its closing speed, not the speed after the bounce).
    Vector3 relativeVelocity;
    // Total normal impulse the solver applied to this side over the step, in N*s.
    Vector3 impulse;
    std::vector<ContactPoint> contacts;
    int contactCount = 0;

    // Throws std::out_of_range for an index past contactCount.
    const ContactPoint& GetContact(int index) const {
        return contacts.at(static_cast<std::size_t>(index));
    }
};

// What a character controller ran into during a Move.
struct ControllerColliderHit {
    Ref<CharacterController> controller;
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;
    Ref<GameObject> gameObject;
    Ref<Transform> transform;
    Vector3 point;
    Vector3 normal;
    Vector3 moveDirection;  // of the motion that was being made
    float moveLength = 0.0f;
};

// Behaviours that also derive from this hear the hits of a character controller on their object,
// during the Move that made them.
class ControllerColliderHitListener {
public:
    virtual ~ControllerColliderHitListener() = default;
    virtual void OnControllerColliderHit(const ControllerColliderHit& hit) = 0;
};

// Behaviours that also derive from this are told when a joint on their object breaks, with the
// force that broke it, just before the joint is destroyed.
class JointBreakListener {
public:
    virtual ~JointBreakListener() = default;
    virtual void OnJointBreak(float breakForce) = 0;
};

}  // namespace engine
