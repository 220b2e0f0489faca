/*
 * Keeps a joint's settings and its ties to the physics world. Setters store the value, raise a
 * flag in state_ for what has gone stale (the whole constraint, its frames, its limits or its rest
 * pose) and report it through JointsChanged; none of them touches the constraint itself. Without a
 * world the flags simply stay raised. Angles and velocities travel the other way, read from the
 * live constraint.
 */
#include <algorithm>

#include "engine/physics/physics_internal.h"

namespace engine {

using namespace detail;

Joint::Joint() = default;

Joint::~Joint() {
    if (state_.world) state_.world->Detach(*this);
}

void Joint::OnAttached() {
    if (gameObject().IsPrototype()) return;
    PhysicsWorld::Of(world()).Attach(*this);
}

void Joint::OnEnable() {
    // Enabling connects afresh, with the poses of that moment as the rest pose.
    state_.dirty = true;
    // The poses recorded by SetConnectedBody give way too, so a joint connected while disabled
    // rests where it is enabled.
    state_.restTaken = false;
    state_.restAtConnect = false;
    state_.reanchor = true;
    if (state_.world) state_.world->JointsChanged();
}

void Joint::OnDisable() {
    if (!state_.world) return;
    state_.world->impl().joints.RemoveConstraint(*this);
    // The constraint is gone at once, so the joint has to be built again before it can hold.
    state_.dirty = true;
}

void Joint::OnMarkedDestroyed() {
    if (state_.world) state_.world->Detach(*this);
}

void Joint::SetConnectedBody(const Ref<Rigidbody>& body) {
    // Setting the same body again must not move the rest pose or the anchor.
    if (connectedBody_.Get() == body.Get()) return;
    connectedBody_ = body;
    state_.dirty = true;
    state_.restTaken = false;
    state_.restAtConnect = true;
    // Rotations are recorded now because either body may be turned before the next step.
    state_.connectRotation = transform().Rotation();
    if (const Rigidbody* b = body.Get()) state_.connectBodyRotation = b->transform().Rotation();
    state_.reanchor = true;
    if (state_.world) state_.world->JointsChanged();
}

void Joint::SetAnchor(const Vector3& anchor) {
    anchor_ = anchor;
    if (autoConfigure_) state_.reanchor = true;
    FramesChanged();
}

Vector3 Joint::ConnectedAnchor() const {
    // Once a constraint exists and no new anchor is pending, the stored value counts. Until then
    // the anchor is worked out from the current poses: in the connected body's space, or in world
    // space without one.
    if (!autoConfigure_ || (state_.constraint && !state_.reanchor)) return connectedAnchor_;
    const Vector3 anchorWorld = transform().TransformPoint(anchor_);
    const Rigidbody* body = connectedBody_.Get();
    return body ? body->transform().InverseTransformPoint(anchorWorld) : anchorWorld;
}

void Joint::SetConnectedAnchor(Vector3 anchor) {
    connectedAnchor_ = anchor;
    // Keeps SetAutoConfigureConnectedAnchor(false) from replacing the given value with a computed
    // one.
    connectedAnchorSet_ = true;
    FramesChanged();
}

void Joint::SetAutoConfigureConnectedAnchor(bool autoConfigure) {
    if (autoConfigure_ == autoConfigure) return;
    // Turning it off keeps the anchor it worked out, unless one was given.
    if (!autoConfigure && !connectedAnchorSet_) connectedAnchor_ = ConnectedAnchor();
    // Must follow the call above: with autoConfigure_ already false, ConnectedAnchor() would just
    // return the stored value.
    autoConfigure_ = autoConfigure;
    state_.reanchor = autoConfigure;
    FramesChanged();
}

void Joint::SetAxis(const Vector3& axis) {
    axis_ = axis;
    state_.restTaken = false;
    state_.restAtConnect = false;
    FramesChanged();
}

void Joint::SetEnableCollision(bool enable) {
    if (enableCollision_ == enable) return;
    enableCollision_ = enable;
    state_.dirty = true;
    if (state_.world) state_.world->JointsChanged();
}

void Joint::LimitsChanged() {
    state_.limitsDirty = true;
    if (state_.world) state_.world->JointsChanged();
}

void Joint::FramesChanged() {
    state_.framesDirty = true;
    if (state_.world) state_.world->JointsChanged();
}

// Picks a direction that can't be parallel to the axis: up, unless the axis lies within about 26
// degrees of it (0.9 is the cosine). An axis of right gives up, an axis of up gives forward. The
// result isn't made perpendicular here.
Vector3 Joint::SecondaryAxisLocal() const {
    const Vector3 axis = Vector3::Normalize(axis_);
    return Mathf::Abs(Vector3::Dot(axis, Vector3::up)) < 0.9f ? Vector3::up : Vector3::forward;
}

// --- hinge ------------------------------------------------------------------------------------

void HingeJoint::SetUseLimits(bool use) {
    useLimits_ = use;
    LimitsChanged();
}

void HingeJoint::SetLimits(const JointLimits& limits) {
    limits_ = limits;
    LimitsChanged();
}

float HingeJoint::Angle() const {
    if (!state_.world || !state_.constraint) return 0.0f;
    // Twist gives the angle in x and its rate in y, both in radians.
    return state_.world->impl().joints.Twist(*this).x * Mathf::Rad2Deg;
}

float HingeJoint::Velocity() const {
    if (!state_.world || !state_.constraint) return 0.0f;
    return state_.world->impl().joints.Twist(*this).y * Mathf::Rad2Deg;
}

// --- configurable -----------------------------------------------------------------------------

void ConfigurableJoint::SetSecondaryAxis(const Vector3& axis) {
    secondaryAxis_ = axis;
    state_.restTaken = false;
    state_.restAtConnect = false;
    FramesChanged();
}

void ConfigurableJoint::SetMotion(int axis, ConfigurableJointMotion motion) {
    // Indexes motion_ directly, so axis must lie within that array.
    motion_[axis] = motion;
    LimitsChanged();
}

void ConfigurableJoint::SetLinearLimit(const SoftJointLimit& limit) {
    linearLimit_ = limit;
    LimitsChanged();
}

void ConfigurableJoint::SetLinearLimitSpring(const SoftJointLimitSpring& spring) {
    linearLimitSpring_ = spring;
    LimitsChanged();
}

void ConfigurableJoint::SetLowAngularXLimit(const SoftJointLimit& limit) {
    lowAngularXLimit_ = limit;
    LimitsChanged();
}

void ConfigurableJoint::SetHighAngularXLimit(const SoftJointLimit& limit) {
    highAngularXLimit_ = limit;
    LimitsChanged();
}

void ConfigurableJoint::SetAngularXLimitSpring(const SoftJointLimitSpring& spring) {
    angularXLimitSpring_ = spring;
    LimitsChanged();
}

void ConfigurableJoint::SetAngularYLimit(const SoftJointLimit& limit) {
    angularYLimit_ = limit;
    LimitsChanged();
}

void ConfigurableJoint::SetAngularZLimit(const SoftJointLimit& limit) {
    angularZLimit_ = limit;
    LimitsChanged();
}

void ConfigurableJoint::SetAngularYZLimitSpring(const SoftJointLimitSpring& spring) {
    angularYZLimitSpring_ = spring;
    LimitsChanged();
}

void ConfigurableJoint::SetConfiguredInWorldSpace(bool worldSpace) {
    configuredInWorldSpace_ = worldSpace;
    state_.restTaken = false;
    state_.restAtConnect = false;
    FramesChanged();
}

Vector3 ConfigurableJoint::SecondaryAxisLocal() const {
    return secondaryAxis_;
}

}  // namespace engine
