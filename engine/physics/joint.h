#pragma once

#include "engine/core/behaviour.h"
#include "engine/math/math.h"
#include "engine/physics/joint_types.h"
#include "engine/physics/physics_state.h"

namespace engine {

class Rigidbody;

// Ties the Rigidbody on its own object to a connected body, or to the world when there is none.
// The joint connects at the next step after it is enabled (or its bodies change) and takes the
// bodies' relative pose at that moment as its rest pose. A joint whose object has no Rigidbody
// waits until one is added. Past breakForce (N) or breakTorque (N*m) it breaks: behaviours on its
// object that are JointBreakListeners hear OnJointBreak, and the joint is destroyed.
class Joint : public Behaviour {
public:
    ~Joint() override;

    // Absent: the joint holds its body to the world.
    const Ref<Rigidbody>& ConnectedBody() const { return connectedBody_; }
    void SetConnectedBody(const Ref<Rigidbody>& body);
    // Local to the joint's transform (scale included).
    const Vector3& Anchor() const { return anchor_; }
    void SetAnchor(const Vector3& anchor);
    // Local to the connected body's transform, or world space without one. While
    // autoConfigureConnectedAnchor is on it is worked out so that the two anchors coincide when
    // the joint connects.
    Vector3 ConnectedAnchor() const;
    void SetConnectedAnchor(Vector3 anchor);
    bool AutoConfigureConnectedAnchor() const { return autoConfigure_; }
    void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    // The joint's primary axis, local to its transform.
    const Vector3& Axis() const { return axis_; }
    void SetAxis(const Vector3& axis);

    float BreakForce() const { return breakForce_; }
    void SetBreakForce(float force) { breakForce_ = force; }
    float BreakTorque() const { return breakTorque_; }
    void SetBreakTorque(float torque) { breakTorque_ = torque; }
    bool EnableCollision() const { return enableCollision_; }
    void SetEnableCollision(bool enable);
    bool EnablePreprocessing() const { return enablePreprocessing_; }
    void SetEnablePreprocessing(bool enable) { enablePreprocessing_ = enable; }
    // Kept for the data: Bullet's solver has no per-joint mass scaling.
    float MassScale() const { return massScale_; }
    void SetMassScale(float scale) { massScale_ = scale; }
    float ConnectedMassScale() const { return connectedMassScale_; }
    void SetConnectedMassScale(float scale) { connectedMassScale_ = scale; }

    // What the joint applied to its own body over the last step, at the anchor (world space).
    Vector3 CurrentForce() const { return state_.currentForce; }
    Vector3 CurrentTorque() const { return state_.currentTorque; }

    void OnAttached() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnMarkedDestroyed() override;

protected:
    Joint();
    // Settings that change the constraint's limits or its frames.
    void LimitsChanged();
    void FramesChanged();

    // The joint frame's second axis (local); hinges and fixed joints pick one.
    virtual Vector3 SecondaryAxisLocal() const;

    detail::JointState state_;

private:
    friend class PhysicsWorld;
    friend class detail::PhysicsJoints;
    Ref<Rigidbody> connectedBody_;
    Vector3 anchor_ = Vector3::zero;
    Vector3 connectedAnchor_ = Vector3::zero;
    Vector3 axis_ = Vector3::right;
    float breakForce_ = Mathf::Infinity;
    float breakTorque_ = Mathf::Infinity;
    float massScale_ = 1.0f;
    float connectedMassScale_ = 1.0f;
    bool autoConfigure_ = true;
    bool enableCollision_ = false;
    bool enablePreprocessing_ = true;
    bool connectedAnchorSet_ = false;
};

}  // namespace engine
