/*
 * Holds the settings of a six-axis joint: motions, limits, springs, drives, targets and
 * projection. The six motions share one array, linear X, Y, Z first and then angular X, Y, Z, and
 * their setters all pass through SetMotion. Setters for drives, targets and projection merely
 * store the value, so a change takes effect when the fields are next read. PhysicsWorld is a
 * friend and can read those fields directly.
 */
#pragma once

#include "engine/physics/joint.h"

namespace engine {

// Six axes, each locked, limited or free, with spring drives towards a target pose. The joint
// frame is `axis` (X), `secondaryAxis` (Y) and their cross product (Z), at the anchor. Targets
// are taken in that frame relative to the rest pose: targetPosition is where the anchor should
// sit relative to the connected anchor, targetRotation the frame's rotation from rest.
class ConfigurableJoint final : public Joint {
public:
    // The second axis sets the turn of the frame about `axis`; it must not be parallel to it, or
    // their cross product vanishes and leaves no Z.
    const Vector3& SecondaryAxis() const { return secondaryAxis_; }
    void SetSecondaryAxis(const Vector3& axis);

    ConfigurableJointMotion XMotion() const { return motion_[0]; }
    void SetXMotion(ConfigurableJointMotion motion) { SetMotion(0, motion); }
    ConfigurableJointMotion YMotion() const { return motion_[1]; }
    void SetYMotion(ConfigurableJointMotion motion) { SetMotion(1, motion); }
    ConfigurableJointMotion ZMotion() const { return motion_[2]; }
    void SetZMotion(ConfigurableJointMotion motion) { SetMotion(2, motion); }
    // Angular axes follow the linear ones in motion_, at index 3 for X, 4 for Y and 5 for Z.
    ConfigurableJointMotion AngularXMotion() const { return motion_[3]; }
    void SetAngularXMotion(ConfigurableJointMotion motion) { SetMotion(3, motion); }
    ConfigurableJointMotion AngularYMotion() const { return motion_[4]; }
    void SetAngularYMotion(ConfigurableJointMotion motion) { SetMotion(4, motion); }
    ConfigurableJointMotion AngularZMotion() const { return motion_[5]; }
    void SetAngularZMotion(ConfigurableJointMotion motion) { SetMotion(5, motion); }

    // Limited linear axes keep the anchor within +-limit metres of the connected anchor on each
    // limited axis.
    const SoftJointLimit& LinearLimit() const { return linearLimit_; }
    // Shared by X, Y and Z: one limit and one spring serve whichever linear axes are limited.
    void SetLinearLimit(const SoftJointLimit& limit);
    const SoftJointLimitSpring& LinearLimitSpring() const { return linearLimitSpring_; }
    void SetLinearLimitSpring(const SoftJointLimitSpring& spring);
    // Rotation about X has a separate low and high end, so its range may be lopsided. Y and Z have
    // a single limit each and share one spring.
    const SoftJointLimit& LowAngularXLimit() const { return lowAngularXLimit_; }
    void SetLowAngularXLimit(const SoftJointLimit& limit);
    const SoftJointLimit& HighAngularXLimit() const { return highAngularXLimit_; }
    void SetHighAngularXLimit(const SoftJointLimit& limit);
    const SoftJointLimitSpring& AngularXLimitSpring() const { return angularXLimitSpring_; }
    void SetAngularXLimitSpring(const SoftJointLimitSpring& spring);
    const SoftJointLimit& AngularYLimit() const { return angularYLimit_; }
    void SetAngularYLimit(const SoftJointLimit& limit);
    const SoftJointLimit& AngularZLimit() const { return angularZLimit_; }
    void SetAngularZLimit(const SoftJointLimit& limit);
    const SoftJointLimitSpring& AngularYZLimitSpring() const { return angularYZLimitSpring_; }
    void SetAngularYZLimitSpring(const SoftJointLimitSpring& spring);

    // Linear drives use the same index as the linear motions: 0 for X, 1 for Y, 2 for Z.
    const JointDrive& XDrive() const { return drives_[0]; }
    void SetXDrive(const JointDrive& drive) { drives_[0] = drive; }
    const JointDrive& YDrive() const { return drives_[1]; }
    void SetYDrive(const JointDrive& drive) { drives_[1] = drive; }
    const JointDrive& ZDrive() const { return drives_[2]; }
    void SetZDrive(const JointDrive& drive) { drives_[2] = drive; }
    // Angular drives stand outside drives_: one for X, one shared by Y and Z, and one slerp drive.
    // All three are kept whatever the drive mode is, so switching modes loses no settings.
    const JointDrive& AngularXDrive() const { return angularXDrive_; }
    void SetAngularXDrive(const JointDrive& drive) { angularXDrive_ = drive; }
    const JointDrive& AngularYZDrive() const { return angularYZDrive_; }
    void SetAngularYZDrive(const JointDrive& drive) { angularYZDrive_ = drive; }
    const JointDrive& SlerpDrive() const { return slerpDrive_; }
    void SetSlerpDrive(const JointDrive& drive) { slerpDrive_ = drive; }
    // The engine:: prefix is needed: inside the class the plain name finds this method, which
    // hides the enum.
    engine::RotationDriveMode RotationDriveMode() const { return rotationDriveMode_; }
    void SetRotationDriveMode(engine::RotationDriveMode mode) { rotationDriveMode_ = mode; }

    const Vector3& TargetPosition() const { return targetPosition_; }
    void SetTargetPosition(const Vector3& position) { targetPosition_ = position; }
    const Vector3& TargetVelocity() const { return targetVelocity_; }
    void SetTargetVelocity(const Vector3& velocity) { targetVelocity_ = velocity; }
    const Quaternion& TargetRotation() const { return targetRotation_; }
    void SetTargetRotation(const Quaternion& rotation) { targetRotation_ = rotation; }
    // Radians per second in the joint frame.
    const Vector3& TargetAngularVelocity() const { return targetAngularVelocity_; }
    void SetTargetAngularVelocity(const Vector3& velocity) { targetAngularVelocity_ = velocity; }

    JointProjectionMode ProjectionMode() const { return projectionMode_; }
    void SetProjectionMode(JointProjectionMode mode) { projectionMode_ = mode; }
    float ProjectionDistance() const { return projectionDistance_; }
    void SetProjectionDistance(float distance) { projectionDistance_ = distance; }
    float ProjectionAngle() const { return projectionAngle_; }
    // Taken in degrees, while the target angular velocity above is in radians per second.
    void SetProjectionAngle(float degrees) { projectionAngle_ = degrees; }
    // With configuredInWorldSpace the frame axes are world directions.
    bool ConfiguredInWorldSpace() const { return configuredInWorldSpace_; }
    void SetConfiguredInWorldSpace(bool worldSpace);

protected:
    // Overrides the base joint's hook, through which Joint can ask for the frame's Y axis without
    // knowing this type.
    Vector3 SecondaryAxisLocal() const override;

private:
    friend class PhysicsWorld;
    // `axis` indexes motion_ and must be 0 to 5; the six public setters pass constants in that
    // range.
    void SetMotion(int axis, ConfigurableJointMotion motion);

    Vector3 secondaryAxis_ = Vector3::up;
    // A new joint has no locked or limited axis: it restrains nothing through its motions until
    // one of them is set.
    ConfigurableJointMotion motion_[6] = {
        ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
        ConfigurableJointMotion::Free, ConfigurableJointMotion::Free,
        ConfigurableJointMotion::Free, ConfigurableJointMotion::Free};
    SoftJointLimit linearLimit_;
    SoftJointLimitSpring linearLimitSpring_;
    SoftJointLimit lowAngularXLimit_;
    SoftJointLimit highAngularXLimit_;
    SoftJointLimitSpring angularXLimitSpring_;
    SoftJointLimit angularYLimit_;
    SoftJointLimit angularZLimit_;
    SoftJointLimitSpring angularYZLimitSpring_;
    JointDrive drives_[3];
    JointDrive angularXDrive_;
    JointDrive angularYZDrive_;
    JointDrive slerpDrive_;
    engine::RotationDriveMode rotationDriveMode_ = engine::RotationDriveMode::XYAndZ;
    // The default targets describe the rest pose at rest: no offset, no turn and no velocity.
    Vector3 targetPosition_ = Vector3::zero;
    Vector3 targetVelocity_ = Vector3::zero;
    Quaternion targetRotation_ = Quaternion::identity;
    Vector3 targetAngularVelocity_ = Vector3::zero;
    JointProjectionMode projectionMode_ = JointProjectionMode::None;
    // Distance and angle are stored even while the mode is None, so they may be set before or
    // after it.
    float projectionDistance_ = 0.1f;
    // Half a turn is the largest angle two orientations can differ by.
    float projectionAngle_ = 180.0f;
    bool configuredInWorldSpace_ = false;
};

}  // namespace engine
