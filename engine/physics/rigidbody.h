#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/math.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_types.h"

namespace engine {

// A body moved by the physics world. It owns the colliders on its object and on children that
// have no nearer body, as one shape. Writing the transform teleports it; a dynamic body writes
// its pose back to the transform after every step. A disabled (or inactive) body leaves the
// simulation and its colliders act as if it were not there.
class Rigidbody final : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return mass_; }
    void SetMass(float mass);
    // Linear and angular damping: each step the velocity is divided by (1 + drag * dt).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float angularDrag);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool useGravity);
    bool IsKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool isKinematic);
    RigidbodyConstraints Constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);
    bool FreezeRotation() const;
    void SetFreezeRotation(bool freeze);
    bool DetectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detect);

    // In metres per second and radians per second, world space.
    Vector3 Velocity() const;
    void SetVelocity(const Vector3& velocity);
    Vector3 AngularVelocity() const;
    void SetAngularVelocity(const Vector3& angularVelocity);
    float MaxAngularVelocity() const { return maxAngularVelocity_; }
    void SetMaxAngularVelocity(float radiansPerSecond);
    float MaxDepenetrationVelocity() const { return maxDepenetrationVelocity_; }
    void SetMaxDepenetrationVelocity(float metresPerSecond);

    // The centre of mass in the body's space (position and rotation, no scale). Worked out from
    // the colliders until set; a set value stays until ResetCenterOfMass.
    const Vector3& CenterOfMass() const;
    void SetCenterOfMass(const Vector3& localPoint);
    void ResetCenterOfMass();
    Vector3 WorldCenterOfMass() const;
    // Principal moments and the rotation of their axes in the body's space; from the colliders
    // until set.
    const Vector3& InertiaTensor() const;
    void SetInertiaTensor(const Vector3& tensor);
    const Quaternion& InertiaTensorRotation() const;
    void SetInertiaTensorRotation(const Quaternion& rotation);
    void ResetInertiaTensor();

    RigidbodyInterpolation Interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation interpolation) { interpolation_ = interpolation; }
    engine::CollisionDetectionMode CollisionDetectionMode() const { return collisionMode_; }
    void SetCollisionDetectionMode(engine::CollisionDetectionMode mode);

    // A body sleeps once it has been slower than the threshold (kinetic energy per kilogram,
    // 0.5 * v^2) for two seconds; anything that touches or pushes it wakes it.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();
    float SleepThreshold() const { return sleepThreshold_; }
    void SetSleepThreshold(float threshold);
    int SolverIterations() const { return solverIterations_; }
    // Iterations the solver gives this body's joints; above the world's 10 it raises the count
    // of the whole step (contacts share one count).
    void SetSolverIterations(int iterations);

    // The body's pose as the physics world holds it.
    Vector3 Position() const;
    Quaternion Rotation() const;
    // Kinematic: glides to the pose during the next step, pushing what is in the way and
    // reporting the velocity that takes it there. Dynamic: placed there at the next step.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);
    // What MovePosition/MoveRotation asked for and the coming step has not yet done; the body's
    // own pose where nothing is pending. A kinematic body reaches it during that step.
    bool HasPendingMove() const { return state_.hasMovePosition || state_.hasMoveRotation; }
    Vector3 PendingPosition() const;
    Quaternion PendingRotation() const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& position,
                            ForceMode mode = ForceMode::Force);
    // Pushes the body away from `position` with `explosionForce` scaled by
    // 1 - distance / radius (full strength for radius 0), measured to the body's nearest
    // collider point, and applied there. upwardsModifier lowers the apparent centre by that many
    // metres, lifting what it throws. Nothing happens beyond the radius.
    void AddExplosionForce(float explosionForce, const Vector3& position, float radius,
                           float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);

    // Velocity of a world point moving with the body.
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;
    Vector3 GetRelativePointVelocity(const Vector3& localPoint) const;
    // The point of the body's colliders' bounds nearest to `position`.
    Vector3 ClosestPointOnBounds(const Vector3& position) const;

    void OnAttached() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnMarkedDestroyed() override;

private:
    friend class PhysicsWorld;
    friend class detail::PhysicsBodies;
    friend class detail::PhysicsContacts;
    friend class detail::PhysicsFilter;
    friend class detail::PhysicsJoints;
    friend class detail::PhysicsQueries;
    void ApplyDynamics();  // pushes the settings above into the Bullet body
    // Brings the world up to date first, for reads and pushes that depend on the pose or the
    // mass properties.
    void Current() const;

    detail::BodyState state_;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7.0f;
    float maxDepenetrationVelocity_ = 1e32f;
    float sleepThreshold_ = 0.005f;
    int solverIterations_ = 6;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    engine::CollisionDetectionMode collisionMode_ = engine::CollisionDetectionMode::Discrete;
    Vector3 customCenterOfMass_;
    Vector3 customInertia_ = Vector3::one;
    Quaternion customInertiaRotation_;
    // Worked out from the colliders at the last rebuild.
    Vector3 autoCenterOfMass_;
    Vector3 autoInertia_ = Vector3::one;
    Quaternion autoInertiaRotation_;
    bool hasCustomCenterOfMass_ = false;
    bool hasCustomInertia_ = false;
    bool hasCustomInertiaRotation_ = false;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool detectCollisions_ = true;
};

}  // namespace engine
