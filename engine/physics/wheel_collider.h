#pragma once

#include "engine/physics/collider.h"
#include "engine/physics/joint_types.h"

namespace engine {

// Where a wheel touches the ground.
struct WheelHit {
    Ref<Collider> collider;
    Vector3 point;
    Vector3 normal;
    Vector3 forwardDir;
    Vector3 sidewaysDir;
    float force = 0.0f;         // suspension force, N
    float forwardSlip = 0.0f;   // slip ratio: (rim speed - ground speed) / max(|ground speed|, 1)
    float sidewaysSlip = 0.0f;  // slip angle, radians
};

// A wheel of a vehicle body: a ray down the body's up axis finds the ground, a spring-damper
// suspension holds the body up, and tyre friction curves turn slip into traction and grip. All
// its forces go to the attached rigid body; the wheel has no collision shape of its own.
class WheelCollider final : public Collider {
public:
    const Vector3& Center() const { return center_; }
    void SetCenter(const Vector3& center) { center_ = center; }
    float Radius() const { return radius_; }
    void SetRadius(float radius) { radius_ = radius; }
    float SuspensionDistance() const { return suspensionDistance_; }
    void SetSuspensionDistance(float distance) { suspensionDistance_ = distance; }
    const JointSpring& SuspensionSpring() const { return suspensionSpring_; }
    void SetSuspensionSpring(const JointSpring& spring) { suspensionSpring_ = spring; }
    float Mass() const { return mass_; }
    void SetMass(float mass) { mass_ = mass; }
    float ForceAppPointDistance() const { return forceAppPointDistance_; }
    void SetForceAppPointDistance(float distance) { forceAppPointDistance_ = distance; }
    float WheelDampingRate() const { return dampingRate_; }
    void SetWheelDampingRate(float rate) { dampingRate_ = rate; }
    const WheelFrictionCurve& ForwardFriction() const { return forwardFriction_; }
    void SetForwardFriction(const WheelFrictionCurve& curve) { forwardFriction_ = curve; }
    const WheelFrictionCurve& SidewaysFriction() const { return sidewaysFriction_; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve) { sidewaysFriction_ = curve; }

    float MotorTorque() const { return motorTorque_; }
    void SetMotorTorque(float torque) { motorTorque_ = torque; }
    float BrakeTorque() const { return brakeTorque_; }
    void SetBrakeTorque(float torque) { brakeTorque_ = torque; }
    // Degrees about the body's up axis; positive turns the wheel's front to the right.
    float SteerAngle() const { return steerAngle_; }
    void SetSteerAngle(float degrees) { steerAngle_ = degrees; }

    float Rpm() const;
    bool IsGrounded() const { return grounded_; }
    float SprungMass() const { return sprungMass_; }
    bool GetGroundHit(WheelHit& hit) const;
    // The wheel's centre and turn for drawing it: down the suspension, steered and spun.
    void GetWorldPose(Vector3& position, Quaternion& rotation) const;

    // Wheels are never triggers; the call is ignored.
    void SetIsTrigger(bool isTrigger) override;
    detail::ColliderGeometry Geometry() const override;

private:
    friend class PhysicsWorld;
    Vector3 center_ = Vector3::zero;
    float radius_ = 0.5f;
    float suspensionDistance_ = 0.3f;
    JointSpring suspensionSpring_{35000.0f, 4500.0f, 0.5f};
    float mass_ = 20.0f;
    float forceAppPointDistance_ = 0.0f;
    float dampingRate_ = 0.25f;
    WheelFrictionCurve forwardFriction_{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sidewaysFriction_{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
    float motorTorque_ = 0.0f;
    float brakeTorque_ = 0.0f;
    float steerAngle_ = 0.0f;
    // State of the last step.
    float angularVelocity_ = 0.0f;  // rad/s about the axle
    float spin_ = 0.0f;             // accumulated turn, degrees
    float extension_ = 0.0f;        // mount point to wheel centre
    float sprungMass_ = 0.0f;
    bool grounded_ = false;
    WheelHit hit_;
};

}  // namespace engine
