// Remote grabbing: the object pulls itself to the hand that asked for it, by a straight glide,
// by velocity, or thrown on an arc after a flick of the wrist, and asks the hand to grab it on
// arrival.
#include <cmath>

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace Vexa {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// Starts a pull but moves nothing yet: UpdateRemoteGrab does the moving, one step per call. The
// grab point is set up before the distance is taken, because the distance is measured to the
// hand's position corrected for that point.
void Grabbable::GrabRemoteItem(Grabber* grabbedBy) {
    flyingTo_ = grabbedBy;
    remoteGrabbing_ = true;
    SetupGrabPoint(grabbedBy);
    LastRemoteGrabTime = engine::Time::CurrentTime();
    remoteGrabStartDistance_ =
        Vector3::Distance(transform().Position(),
                          GetGrabberWithGrabPointOffset(grabbedBy, GetClosestGrabPoint(grabbedBy)));
}

// Advances the pull by one step. It may be called with no pull under way, since each handler
// checks remoteGrabbing_ itself; the flick handler also uses such a call to clear its flag.
void Grabbable::UpdateRemoteGrab() {
    switch (RemoteGrabMechanic) {
        case RemoteGrabMechanicType::Linear:
            CheckRemoteGrabLinear();
            break;
        case RemoteGrabMechanicType::Velocity:
            CheckRemoteGrabVelocity();
            break;
        case RemoteGrabMechanicType::Flick:
            CheckRemoteGrabFlick();
            break;
    }
}

// Turns by at most the given number of degrees and never past the target. The slerp fraction is
// the allowed share of the remaining angle: 18 degrees allowed with 90 to go gives 0.2, and
// anything above 1 is cut to 1.
void Grabbable::RotateTowards(const Quaternion& target, float degrees) {
    const Quaternion current = transform().Rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value. Near-equal
    // rotations count as angle zero, and the early return then keeps that zero out of the
    // division.
    const float angle = std::fabs(Quaternion::Dot(current, target)) > 0.999999f
                            ? 0.0f
                            : Quaternion::Angle(current, target);
    if (angle == 0.0f) return;
    MoveToRotation(Quaternion::Slerp(current, target, std::min(1.0f, degrees / angle)));
}

namespace {

// Shared end of the linear and velocity pulls: sets the exact pose, stops the body, then hands
// over. The grab comes last so that the hand takes an object already at rest in its final place.
void Arrive(Grabbable& g, engine::Rigidbody* rb, const Vector3& position,
            const Quaternion& rotation) {
    g.MoveToPosition(position);
    g.MoveToRotation(rotation);
    if (rb && !rb->IsKinematic()) {
        rb->SetVelocity(Vector3::zero);
        rb->SetAngularVelocity(Vector3::zero);
    }
    if (Grabber* hand = g.FlyingToGrabber()) hand->GrabGrabbable(&g);
}

}  // namespace

void Grabbable::CheckRemoteGrabLinear() {
    if (!remoteGrabbing_) return;
    Grabber* hand = flyingTo_.Get();
    engine::Rigidbody* rb = rigid_.Get();
    // Made kinematic so that forces and gravity cannot disturb the glide. The test skips this on
    // later steps, while the body stays kinematic.
    if (rb && !rb->IsKinematic()) {
        rb->SetCollisionDetectionMode(engine::CollisionDetectionMode::Discrete);
        rb->SetIsKinematic(true);
    }
    const Vector3 target = GetGrabberWithGrabPointOffset(hand, GetClosestGrabPoint(hand));
    const Quaternion targetRotation = grabTransform()->Rotation();
    const float d = Vector3::Distance(transform().Position(), target);
    // A start distance of zero would divide by zero in the turn rate, so the current distance
    // stands in and the ratio starts at 1. If that is zero too, the arrival branch runs and
    // nothing is divided.
    if (remoteGrabStartDistance_ <= 0.0f) remoteGrabStartDistance_ = d;
    const float step = engine::Time::FixedDeltaTime();
    if (d > 0.002f) {
        MoveToPosition(Vector3::MoveTowards(transform().Position(), target, GrabSpeed * step));
        // The turn slows as the object nears the hand. With GrabSpeed 15, a step of 0.02 s and
        // half the distance left, it may turn 15 * 360 * 0.5 * 0.02 = 54 degrees.
        RotateTowards(targetRotation, GrabSpeed * 360.0f * (d / remoteGrabStartDistance_) * step);
    } else {
        Arrive(*this, rb, target, targetRotation);
    }
}

void Grabbable::CheckRemoteGrabVelocity() {
    if (!remoteGrabbing_) return;
    Grabber* hand = flyingTo_.Get();
    engine::Rigidbody* rb = rigid_.Get();
    if (rb && rb->UseGravity()) rb->SetUseGravity(false);
    const Vector3 target = GetGrabberWithGrabPointOffset(hand, GetClosestGrabPoint(hand));
    const Quaternion targetRotation = grabTransform()->Rotation();
    const Vector3 position = transform().Position();
    const float step = engine::Time::FixedDeltaTime();
    if (Vector3::Distance(position, target) > 0.0025f) {
        if (rb) {
            const Vector3 desired = (target - position) * MoveVelocityForce * step;
            // The velocity changes by at most 1 per call, so the object speeds up gradually: from
            // rest, with 10 wanted, it gets 1, then 2. The wanted velocity shrinks with the
            // distance left.
            SetRigidVelocity(Vector3::MoveTowards(rb->Velocity(), desired, 1.0f));
        }
        RotateTowards(targetRotation, step * GrabSpeed * 90.0f);
        // RotateTowards does all the turning here, so any spin left in the body is cancelled to
        // keep it from adding to that.
        SetRigidAngularVelocity(Vector3::zero);
    } else {
        Arrive(*this, rb, target, targetRotation);
    }
}

void Grabbable::CheckRemoteGrabFlick() {
    if (!remoteGrabbing_) {
        initiatedFlick_ = false;
        return;
    }
    if (initiatedFlick_ || !flyingTo_ || !input_) return;
    const Vector3 spin = input_->GetControllerAngularVelocity(flyingTo_->HandSide);
    // The object stays where it is until the wrist turns fast enough. Throws are at least 0.1 s
    // apart, so one long flick does not relaunch it on each step.
    if (spin.Magnitude() >= flickSpeedThreshold_ &&
        engine::Time::CurrentTime() - lastFlickTime >= 0.1f)
        InitiateFlick();
}

void Grabbable::InitiateFlick() {
    initiatedFlick_ = true;
    lastFlickTime = engine::Time::CurrentTime();
    if (Grabber* hand = flyingTo_.Get()) {
        const Vector3 from = transform().Position();
        const Vector3 to = hand->transform().Position();
        const float d = Vector3::Distance(from, to);
        // Near objects get a shorter flight: with a travel time of 0.6 s, an object 0.4 m away
        // takes 0.2 s, one 0.8 m away 0.4 s, and one at 1 m or more the full time.
        float flight = flickTravelTime_;
        if (d < 0.5f)
            flight /= 3.0f;
        else if (d < 1.0f)
            flight /= 1.5f;
        SetRigidVelocity(
            GetVelocityToHitTargetByTime(from, to, engine::Physics::Gravity() * 1.1f, flight));
    }
    initiatedFlick_ = false;
}

// Gives the launch velocity that covers the way to the target in the given time, which must be
// above zero. The way is split into a part along gravity and a part across it. For 2 m across, 1 m
// up, gravity 10 and 1 s, the result is 2 across and 10 / 2 + 1 = 6 up.
Vector3 Grabbable::GetVelocityToHitTargetByTime(Vector3 from, Vector3 to, Vector3 gravity,
                                                float time) {
    const Vector3 v = to - from;
    const float g2 = gravity.SqrMagnitude();
    const Vector3 vg = g2 < std::numeric_limits<float>::min()
                           ? Vector3::zero
                           : gravity * (Vector3::Dot(v, gravity) / g2);
    const Vector3 vp = v - vg;
    // The height enters below as a bare length, so its direction is kept here: a target above adds
    // to the upward speed, one below takes from it. With gravity 10 and 1 s, 1 m below needs 5 - 1
    // = 4 up.
    const float sign =
        (vg.SqrMagnitude() == 0.0f || Vector3::Dot(vg, gravity) < 0.0f) ? 1.0f : -1.0f;
    const float vpLength = vp.Magnitude();
    const Vector3 horizontal =
        vpLength <= 0.00001f ? Vector3::zero : vp * (1.0f / vpLength) * (vpLength / time);
    const float gLength = gravity.Magnitude();
    const Vector3 up = gLength <= 0.00001f ? Vector3::zero : gravity * (-1.0f / gLength);
    const float upSpeed = (time * time * gLength / 2.0f + sign * vg.Magnitude()) / time;
    return horizontal + up * upSpeed;
}

}  // namespace Vexa
