// Where the object sits in the hand: the grab point chosen at a grab, the grab transform placed
// under the hand as the target pose, and the hand model put on the object.
#include <cmath>

#include "core/grab/grab_point.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace Vexa {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

Transform* Grabbable::GetClosestGrabPoint(Grabber* grabber) {
    // Mirrored points are added at the first left-hand query, before the list is tested and
    // searched, so that query can already pick one.
    if (grabber && grabber->HandSide == ControllerHandSide::Left && !didSetupInvertedGrabPoints_)
        SetupInvertedGrabPoints();
    if (GrabPoints.empty() || !grabber) return nullptr;

    float bestDistance = 9999.0f;
    float bestAngle = 360.0f;
    Transform* result = nullptr;
    const Vector3 hand = grabber->transform().Position();
    const Quaternion handRotation = grabber->transform().Rotation();
    for (const auto& ref : GrabPoints) {
        Transform* point = ref.Get();
        if (!point) continue;
        const float d = Vector3::Distance(point->Position(), hand);
        if (d > bestDistance) continue;
        GrabPoint* gp = point->GetComponent<GrabPoint>();
        // A point without a GrabPoint has no hand or angle limits: distance alone decides, and
        // bestAngle stays as it was.
        if (!gp) {
            result = point;
            bestDistance = d;
            continue;
        }
        const bool allowed = grabber->HandSide == ControllerHandSide::Right  ? gp->RightHandIsValid
                             : grabber->HandSide == ControllerHandSide::Left ? gp->LeftHandIsValid
                                                                             : true;
        if (!allowed) continue;
        const Quaternion pointRotation = point->Rotation();
        // Rotations less than about 0.16 degrees apart count as equal, so a limit of 0 can still
        // be met. The absolute value is needed because q and -q are the same rotation.
        const float angle = std::fabs(Quaternion::Dot(handRotation, pointRotation)) > 0.999999f
                                ? 0.0f
                                : Quaternion::Angle(handRotation, pointRotation);
        // A nearer point must also be turned no further from the hand than the best so far, unless
        // its limit is 360. After a point at 0.10 m and 10 degrees, one at 0.05 m and 30 degrees
        // with a limit of 45 is passed over; with a limit of 360 it is taken.
        if (angle <= gp->MaxDegreeDifferenceAllowed &&
            (angle <= bestAngle || gp->MaxDegreeDifferenceAllowed == 360.0f)) {
            result = point;
            bestDistance = d;
            bestAngle = angle;
        }
    }
    return result;
}

void Grabbable::SetupInvertedGrabPoints() {
    // The count is fixed before the loop because mirrored points are appended to the same list and
    // must not be visited themselves.
    const std::size_t count = GrabPoints.size();
    for (std::size_t i = 0; i < count; ++i) {
        Transform* point = GrabPoints[i].Get();
        GrabPoint* gp = point ? point->GetComponent<GrabPoint>() : nullptr;
        if (!gp || !gp->InvertLeftHand || !gp->LeftHandIsValid || !gp->RightHandIsValid) continue;
        if (GrabPoint* mirrored = gp->SetupMirroredGrabPoint())
            GrabPoints.emplace_back(&mirrored->transform());
    }
    didSetupInvertedGrabPoints_ = true;
}

// The point is chosen first, since the choice reads the grabber's rotation and the offset below
// changes it. A null grabber clears the primary, secondary and active points and leaves the
// transforms alone.
void Grabbable::SetupGrabPoint(Grabber* grabber) {
    primaryGrabPoint_ = GetClosestGrabPoint(grabber);
    secondaryGrabPoint_.Reset();
    ActiveGrabPoint = primaryGrabPoint_ ? primaryGrabPoint_->GetComponent<GrabPoint>() : nullptr;
    if (!grabber) return;
    Transform* target = grabTransform();
    target->SetParent(&grabber->transform(), true);
    ApplyGrabberRotationOffset(grabber, GrabRotationOffset(), false);
    // Placed after the grabber was turned, as the target is its child and would be carried along.
    // Precise takes the object's present pose, so the object keeps its place relative to the hand.
    if (GrabMechanic == GrabMechanicType::Precise) {
        target->SetPositionAndRotation(transform().Position(), transform().Rotation());
    } else {
        target->SetLocalEulerAngles(Vector3::zero);
        // Negated because the target is the object's pose seen from the hand: an offset of (0, 0,
        // 0.1) puts it at (0, 0, -0.1).
        target->SetLocalPosition(-GrabPositionOffset());
    }
}

void Grabbable::ApplyGrabberRotationOffset(Grabber* grabber, Vector3 euler, bool smooth) {
    if (!grabber) return;
    Transform& t = grabber->transform();
    const Quaternion target = Quaternion::Inverse(Quaternion::Euler(euler));
    // The blend factor grows with the frame time: a 0.01 s frame covers 0.2 of the remaining turn,
    // and the factor reaches 1 at 0.05 s.
    if (smooth)
        t.SetLocalRotation(
            Quaternion::Slerp(t.LocalRotation(), target, engine::Time::DeltaTime() * 20.0f));
    else
        t.SetLocalRotation(target);
}

Vector3 Grabbable::GetGrabberWithGrabPointOffset(Grabber* grabber, Transform* grabPoint) {
    if (!grabber) return Vector3::zero;
    const Vector3 hand = grabber->transform().Position();
    if (!grabPoint) return hand;
    // Where the object's origin must be for the grab point to meet the hand at the present
    // orientation. With the hand at x = 1, the object at 0 and the point at 0.2, the result is
    // 0.8.
    return hand - (grabPoint->Position() - transform().Position());
}

Quaternion Grabbable::GetGrabberWithOffsetWorldRotation(Grabber* grabber) {
    return grabber ? grabber->transform().Rotation() : Quaternion::identity;
}

Vector3 Grabbable::GetGrabberVector3(Grabber* grabber, bool secondary) {
    if (GrabMechanic == GrabMechanicType::Snap)
        return GetGrabberWithGrabPointOffset(
            grabber, secondary ? secondaryGrabPoint_.Get() : primaryGrabPoint_.Get());
    return secondary ? grabTransformSecondary()->Position() : grabTransform()->Position();
}

Quaternion Grabbable::GetGrabberQuaternion(Grabber* grabber, bool secondary) {
    // In Snap both hands' rotations come from the grabber passed in, so the secondary flag has no
    // effect here.
    if (GrabMechanic == GrabMechanicType::Snap) return GetGrabberWithOffsetWorldRotation(grabber);
    return secondary ? grabTransformSecondary()->Rotation() : grabTransform()->Rotation();
}

Transform* Grabbable::GetGrabPoint() const {
    return primaryGrabPoint_.Get();
}

Vector3 Grabbable::GetGrabPointPosition() const {
    return primaryGrabPoint_ ? primaryGrabPoint_->Position() : transform().Position();
}

Quaternion Grabbable::GetGrabTransformRotation() {
    return grabTransform()->Rotation();
}

void Grabbable::CheckParentHandModel(Grabber* grabber) {
    if (!ParentHandModel || !grabber) return;
    if (GrabMechanic == GrabMechanicType::Precise) {
        parentHandGraphics(grabber);
        return;
    }
    const float d = Vector3::Distance(grabber->transform().Position(), GetGrabPointPosition());
    bool parent = false;
    // An object that cannot move never comes to the hand, so the hand model goes over to it from
    // up to 0.1 m away.
    if (!CanBeMoved) {
        parent = d < 0.1f;
    } else {
        // Within 1 mm the model is parented at once; within 2 cm only when the last remote grab is
        // at least 0.5 s old. At 1 cm, 0.3 s after a remote grab, it still waits.
        parent =
            d < 0.001f || (d < 0.02f && engine::Time::CurrentTime() - LastRemoteGrabTime >= 0.5f);
    }
    if (!parent) return;
    // This has to precede RestoreHandModelOffset, which returns early until didParentHands_ is set
    // and writes its offsets relative to the new parent.
    parentHandGraphics(grabber);
    RestoreHandModelOffset(grabber);
}

void Grabbable::parentHandGraphics(Grabber* g) {
    if (!g) return;
    if (Transform* hand = g->HandsGraphics.Get())
        hand->SetParent(primaryGrabPoint_ ? primaryGrabPoint_.Get() : &transform(), true);
    didParentHands_ = true;
}

void Grabbable::RestoreHandModelOffset(Grabber* grabber) {
    if (!ParentHandModel || !didParentHands_ || GrabMechanic != GrabMechanicType::Snap || !grabber)
        return;
    if (Transform* hand = grabber->HandsGraphics.Get()) {
        hand->SetLocalPosition(grabber->handsGraphicsGrabberOffset());
        hand->SetLocalEulerAngles(grabber->handsGraphicsGrabberOffsetRotation());
    }
}

}  // namespace Vexa
