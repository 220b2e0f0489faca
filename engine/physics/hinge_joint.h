#pragma once

#include "engine/physics/joint.h"

namespace engine {

// Lets the body turn only about `axis` through the anchor. Angle and velocity read back in
// degrees from the rest pose, positive by the left-hand rule about the axis.
class HingeJoint final : public Joint {
public:
    bool UseLimits() const { return useLimits_; }
    void SetUseLimits(bool use);
    const JointLimits& Limits() const { return limits_; }
    void SetLimits(const JointLimits& limits);
    bool UseSpring() const { return useSpring_; }
    void SetUseSpring(bool use) { useSpring_ = use; }
    // Torque = spring * (target - angle) - damper * angular velocity, angles in radians.
    const JointSpring& Spring() const { return spring_; }
    void SetSpring(const JointSpring& spring) { spring_ = spring; }
    bool UseMotor() const { return useMotor_; }
    void SetUseMotor(bool use) { useMotor_ = use; }
    const JointMotor& Motor() const { return motor_; }
    void SetMotor(const JointMotor& motor) { motor_ = motor; }

    float Angle() const;
    float Velocity() const;

private:
    friend class PhysicsWorld;
    JointLimits limits_;
    JointSpring spring_;
    JointMotor motor_;
    bool useLimits_ = false;
    bool useSpring_ = false;
    bool useMotor_ = false;
};

}  // namespace engine
