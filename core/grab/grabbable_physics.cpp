// How a held object follows the hand: the per-mode set-ups run at a primary grab and the steps
// run every physics step while held.
#include <algorithm>
#include <cmath>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/rigidbody.h"

namespace Vexa {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

constexpr float kFirmSpring = 99999.0f;

void CollisionModeForBody(engine::Rigidbody& rb) {
    rb.SetCollisionDetectionMode(rb.IsKinematic()
                                     ? engine::CollisionDetectionMode::Discrete
                                     : engine::CollisionDetectionMode::ContinuousDynamic);
}

}  // namespace

// --- helpers ---

void Grabbable::MoveToPosition(Vector3 position) {
    if (engine::Rigidbody* rb = rigid_.Get())
        rb->MovePosition(position);
    else
        transform().SetPosition(position);
}

void Grabbable::MoveToRotation(Quaternion rotation) {
    if (engine::Rigidbody* rb = rigid_.Get())
        rb->MoveRotation(rotation);
    else
        transform().SetRotation(rotation);
}

void Grabbable::SetPositionDrive(float spring, float damper) {
    engine::ConfigurableJoint* joint = connectedJoint_.Get();
    if (!joint) return;
    // A drive's force is unbounded unless a limit is set.
    const engine::JointDrive d{spring, damper};
    joint->SetXDrive(d);
    joint->SetYDrive(d);
    joint->SetZDrive(d);
}

void Grabbable::SetSlerpDrive(float spring, float damper) {
    if (engine::ConfigurableJoint* joint = connectedJoint_.Get())
        joint->SetSlerpDrive({spring, damper});
}

void Grabbable::AttachToGrabberJoint(Grabber* grabber) {
    if (!grabber) return;
    connectedJoint_ = grabber->GetComponent<engine::ConfigurableJoint>();
    engine::ConfigurableJoint* joint = connectedJoint_.Get();
    if (!joint) return;
    joint->SetAutoConfigureConnectedAnchor(false);
    joint->SetConnectedBody(rigid_);
    joint->SetAnchor(Vector3::zero);
    joint->SetConnectedAnchor(GrabPositionOffset());
}

void Grabbable::RequestSpringTime(float seconds) {
    requestSpringTime_ = std::max(requestSpringTime_, engine::Time::CurrentTime() + seconds);
}

// The velocity follow carries the body along with the hand's own move over the step and, on
// top, closes the gap left to the hand at MoveVelocityForce (MoveAngularVelocityForce) per
// second, never more than the whole gap in one step: at a low rate the plain gain would
// overshoot and ring.
void Grabbable::MoveWithVelocity() {
    engine::Rigidbody* rb = rigid_.Get();
    if (!rb) return;
    const float dt = engine::Time::FixedDeltaTime();
    const Vector3 target = GetGrabbersAveragedPosition();
    const Vector3 position = transform().Position();
    Vector3 velocity;
    if (Vector3::Distance(position, target) > 0.002f) {
        const Vector3 now = GetGrabbersAveragedPosition(false);
        const float gain = std::min(MoveVelocityForce * dt, 1.0f / dt);
        // The velocity changes by at most 1 m/s a step, so the closing speed is kept to one the
        // body can still brake from before it reaches the hand.
        const Vector3 gap = now - position;
        const float gapLength = gap.Magnitude();
        const float closing = std::min(gain * gapLength, std::sqrt(gapLength / dt));
        const Vector3 desired =
            (target - now) / dt + (gapLength > 0.0f ? gap * (closing / gapLength) : Vector3::zero);
        velocity = Vector3::MoveTowards(rb->Velocity(), desired, 1.0f);
    } else {
        rb->MovePosition(target);
        velocity = Vector3::zero;
    }
    SetRigidVelocity(velocity);
}

namespace {

// The rotation `q` as an angle in degrees (-180 to 180) about `axis`.
float SignedAngle(const Quaternion& q, Vector3& axis) {
    float angle = 0.0f;
    q.ToAngleAxis(angle, axis);
    return angle > 180.0f ? angle - 360.0f : angle;
}

}  // namespace

void Grabbable::RotateWithVelocity() {
    engine::Rigidbody* rb = rigid_.Get();
    if (!rb) return;
    const float step = engine::Time::FixedDeltaTime();
    if (InstantMovement && collisions.empty() && lastNoCollisionSeconds >= 0.5f) {
        rb->MoveRotation(Quaternion::Slerp(transform().Rotation(), GetGrabbersAveragedRotation(),
                                           step * SecondHandLookSpeed));
        return;
    }
    const Quaternion target = GetGrabbersAveragedRotation();
    angle_ = SignedAngle(target * Quaternion::Inverse(transform().Rotation()), axis_);
    if (angle_ == 0.0f) return;
    const Quaternion now = GetGrabbersAveragedRotation(false);
    Vector3 handAxis;
    const float handAngle = SignedAngle(target * Quaternion::Inverse(now), handAxis);
    Vector3 gapAxis;
    const float gap = SignedAngle(now * Quaternion::Inverse(transform().Rotation()), gapAxis);
    const float gain =
        std::min(MoveAngularVelocityForce * step * engine::Mathf::Rad2Deg, 1.0f / step);
    angularTarget_ = handAxis * (handAngle * engine::Mathf::Deg2Rad / step) +
                     gapAxis * (gap * engine::Mathf::Deg2Rad * gain);
    angularMovement_ =
        Vector3::MoveTowards(rb->AngularVelocity(), angularTarget_, MoveAngularVelocityForce);
    if (angularMovement_.Magnitude() > 0.05f) rb->SetAngularVelocity(angularMovement_);
    // Within a degree either way the body is put on its target and stopped, so it does not
    // hunt around it.
    if (std::fabs(angle_) < 1.0f) {
        rb->MoveRotation(target);
        rb->SetAngularVelocity(Vector3::zero);
    }
}

// --- set-ups ---

void Grabbable::SetupPhysicsJointGrab(Grabber* grabber, GrabMechanicType mechanic) {
    if (!grabber) return;
    if (mechanic == GrabMechanicType::Snap) {
        const Quaternion kept = transform().Rotation();
        transform().SetRotation(grabTransform()->Rotation());
        AttachToGrabberJoint(grabber);
        transform().SetRotation(kept);
        if (engine::Rigidbody* rb = rigid_.Get()) rb->MoveRotation(grabTransform()->Rotation());
    } else {
        connectedJoint_ = grabber->GetComponent<engine::ConfigurableJoint>();
        if (engine::ConfigurableJoint* joint = connectedJoint_.Get()) {
            joint->SetConnectedBody(rigid_);
            joint->SetAutoConfigureConnectedAnchor(true);
        }
    }
}

void Grabbable::SetupKinematicGrab(Grabber* grabber, GrabMechanicType) {
    if (ParentToHands && grabber) transform().SetParent(&grabber->transform(), true);
    if (engine::Rigidbody* rb = rigid_.Get()) {
        const auto mode = rb->CollisionDetectionMode();
        if (mode == engine::CollisionDetectionMode::Continuous ||
            mode == engine::CollisionDetectionMode::ContinuousDynamic)
            rb->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);
        rb->SetIsKinematic(true);
    }
}

void Grabbable::SetupFixedJointGrab(Grabber* grabber, GrabMechanicType mechanic) {
    if (!grabber) return;
    auto* joint = grabber->gameObject().AddComponent<engine::FixedJoint>();
    joint->SetConnectedBody(rigid_);
    if (mechanic == GrabMechanicType::Snap) {
        joint->SetAutoConfigureConnectedAnchor(false);
        joint->SetAnchor(Vector3::zero);
        joint->SetConnectedAnchor(GrabPositionOffset());
    } else {
        joint->SetAutoConfigureConnectedAnchor(true);
    }
}

void Grabbable::SetupVelocityGrab(Grabber*, GrabMechanicType) {
    if (engine::Rigidbody* rb = rigid_.Get()) rb->SetUseGravity(false);
}

// --- steps ---

void Grabbable::UpdatePhysicsJoints() {
    engine::ConfigurableJoint* joint = connectedJoint_.Get();
    engine::Rigidbody* rb = rigid_.Get();
    if (!joint || !rb) return;
    CollisionModeForBody(*rb);
    if (GrabMechanic == GrabMechanicType::Snap) {
        joint->SetAnchor(Vector3::zero);
        joint->SetConnectedAnchor(GrabPositionOffset());
    }
    const float now = engine::Time::CurrentTime();
    const bool oneHand = HeldByGrabbers().size() <= 1 && !BeingHeldWithTwoHands();
    const bool touching = !collisions.empty() || lastNoCollisionSeconds < 0.1f;
    const bool soft =
        requestSpringTime_ > now || (now - LastGrabTime > 0.1f && oneHand && touching);

    joint->SetRotationDriveMode(engine::RotationDriveMode::Slerp);
    joint->SetXMotion(CollisionLinearMotionX);
    joint->SetYMotion(CollisionLinearMotionY);
    joint->SetZMotion(CollisionLinearMotionZ);
    joint->SetAngularXMotion(CollisionAngularMotionX);
    joint->SetAngularYMotion(CollisionAngularMotionY);
    joint->SetAngularZMotion(CollisionAngularMotionZ);
    joint->SetProjectionMode(engine::JointProjectionMode::PositionAndRotation);

    if (soft) {
        joint->SetProjectionDistance(0.1f);
        joint->SetProjectionAngle(0.1f);
        currentSpring_ += (CollisionSpring - currentSpring_) *
                          std::clamp(engine::Time::DeltaTime() * 1000.0f, 0.0f, 1.0f);
        SetPositionDrive(currentSpring_, 1.0f);
        SetSlerpDrive(currentSpring_, 1.0f);
    } else {
        currentSpring_ = kFirmSpring;
        joint->SetProjectionDistance(0.0f);
        joint->SetProjectionAngle(0.0f);
        SetPositionDrive(kFirmSpring, 1.0f);
        SetSlerpDrive(9999.0f, 1.0f);
        if (ApplyCorrectiveForce) MoveWithVelocity();
    }

    if (BeingHeldWithTwoHands() && SecondaryLookAtTransform) {
        joint->SetAngularXMotion(engine::ConfigurableJointMotion::Free);
        SetSlerpDrive(2000.0f, 1.0f);
        joint->SetAngularYMotion(engine::ConfigurableJointMotion::Limited);
        joint->SetAngularZMotion(engine::ConfigurableJointMotion::Limited);
        if (TwoHandedRotation == TwoHandedRotationType::LookAtSecondary) UpdateSecondaryLookAt();
    }
}

void Grabbable::UpdateKinematicPhysics() {
    // An object put straight into the hand starts at distance 0: it is there already.
    const float t = grabStartDistance_ > 0.0f
                        ? std::clamp((engine::Time::CurrentTime() - LastGrabTime) * GrabSpeed /
                                         grabStartDistance_,
                                     0.0f, 1.0f)
                        : 1.0f;
    Transform* target = grabTransform();
    if (GrabMechanic == GrabMechanicType::Precise) {
        Grabber* primary = GetPrimaryGrabber();
        MoveToPosition(AtStepEnd(primary, target->Position()));
        MoveToRotation(AtStepEnd(primary, target->Rotation()));
        return;
    }
    const float dt = engine::Time::DeltaTime();
    if (!GetPrimaryGrabber()) {
        MoveToPosition(GetGrabbersAveragedPosition());
        transform().SetLocalRotation(target->LocalRotation());
    } else if (ParentToHands) {
        transform().SetLocalPosition(
            Vector3::Lerp(transform().LocalPosition(), -GrabPositionOffset(), t));
        transform().SetLocalRotation(
            Quaternion::Lerp(transform().LocalRotation(), target->LocalRotation(), dt * 10.0f));
    } else {
        MoveToPosition(Vector3::Lerp(transform().Position(), GetGrabbersAveragedPosition(), t));
        MoveToRotation(Quaternion::Lerp(transform().Rotation(), target->Rotation(), dt * 20.0f));
    }
}

// A weld pressed into what does not move has to give: the kinematic hand and the static wall
// both hold the body with no limit, so the weld drives it into the wall, where it tilts and
// shakes. With the velocity follow on, the weld lets go while the object touches something
// (after the first 0.1 s of the hold) and the follow steers it, gravity off, position and
// rotation, as Velocity does, which yields to contacts; free of contact for 0.1 s and back on
// the hand (where the follow places it exactly), it is welded again at the pose it was taken
// with.
void Grabbable::UpdateFixedJoints() {
    engine::Rigidbody* rb = rigid_.Get();
    if (!rb) return;
    CollisionModeForBody(*rb);
    if (!ApplyCorrectiveForce) return;
    Grabber* primary = GetPrimaryGrabber();
    engine::FixedJoint* joint = primary ? primary->GetComponent<engine::FixedJoint>() : nullptr;
    if (joint) {
        const bool touching = !collisions.empty() || lastNoCollisionSeconds < 0.1f;
        if (touching && engine::Time::CurrentTime() - LastGrabTime > 0.1f) {
            if (joint->Enabled()) {
                joint->SetEnabled(false);
                rb->SetUseGravity(false);
            }
        } else if (!touching && !joint->Enabled() &&
                   Vector3::Distance(transform().Position(), GetGrabbersAveragedPosition()) <=
                       0.002f &&
                   Quaternion::Angle(transform().Rotation(), GetGrabbersAveragedRotation()) <
                       1.0f) {
            joint->SetEnabled(true);
            rb->SetUseGravity(usedGravity_);
        }
    }
    MoveWithVelocity();
    if (joint && !joint->Enabled()) RotateWithVelocity();
}

void Grabbable::UpdateVelocityPhysics() {
    if (engine::ConfigurableJoint* joint = connectedJoint_.Get()) {
        joint->SetXMotion(engine::ConfigurableJointMotion::Free);
        joint->SetYMotion(engine::ConfigurableJointMotion::Free);
        joint->SetZMotion(engine::ConfigurableJointMotion::Free);
        joint->SetAngularXMotion(engine::ConfigurableJointMotion::Free);
        joint->SetAngularYMotion(engine::ConfigurableJointMotion::Free);
        joint->SetAngularZMotion(engine::ConfigurableJointMotion::Free);
    }
    SetPositionDrive(0.0f, 0.5f);
    SetSlerpDrive(5.0f, 0.5f);
    if (engine::Rigidbody* rb = rigid_.Get()) CollisionModeForBody(*rb);
    MoveWithVelocity();
    RotateWithVelocity();
    if (ParentToHands) {
        if (!collisions.empty() || lastNoCollisionSeconds < 0.2f) {
            transform().SetParent(nullptr, true);
        } else if (Grabber* primary = GetPrimaryGrabber()) {
            transform().SetParent(&primary->transform(), true);
        }
    }
}

}  // namespace Vexa
