// Riding along with the player rig: just before the rig moves, turns or teleports, a held object
// locks itself to the hand, and just after it is put back at its pose relative to the hand, so
// physics neither drags it behind nor flings it.
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/core/game_object.h"

namespace Vexa {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

// The rig's before- and after-move notices are raised by the locomotion components, which this
// library does not have yet: the subscription is bookkept here so that a grab subscribes once and
// a drop ends it, and the handlers below are what the notices will call.
void Grabbable::SubscribeToMoveEvents() {
    if (!CanBeMoved || subscribedToMoveEvents_ || GrabPhysics == GrabPhysicsType::None) return;
    subscribedToMoveEvents_ = true;
}

void Grabbable::UnsubscribeFromMoveEvents() {
    if (!subscribedToMoveEvents_) return;
    lockRequests_ = 0;
    subscribedToMoveEvents_ = false;
}

void Grabbable::LockGrabbable() {
    LockGrabbable(true, false, false);
}

void Grabbable::LockGrabbableWithRotation() {
    LockGrabbable(true, true, true);
}

void Grabbable::LockGrabbable(bool lockPosition, bool lockRotation, bool overridePriorLock) {
    Grabber* hand = cachedPrimaryGrabber_.Get();
    if (!BeingHeld || !hand || (!overridePriorLock && lockRequested_)) return;
    lockPosition_ = lockPosition;
    lockRotation_ = lockRotation;
    Transform& handTransform = hand->transform();
    if (lockPosition && lockRotation) {
        lockedLocalPosition_ = handTransform.InverseTransformPoint(transform().Position());
        parentBeforeLock_ = transform().Parent();
        transform().SetParent(&handTransform, true);
    } else if (lockPosition) {
        lockedLocalPosition_ = handTransform.InverseTransformPoint(transform().Position());
    } else if (lockRotation) {
        lockedRotationOffset_ =
            Quaternion::FromToRotation(transform().Forward(), handTransform.Forward());
    }
    lockRequested_ = true;
}

void Grabbable::UnlockGrabbable() {
    Grabber* hand = cachedPrimaryGrabber_.Get();
    if (!BeingHeld || !lockRequested_ || !hand) return;
    Transform& handTransform = hand->transform();
    const Vector3 target = handTransform.TransformPoint(lockedLocalPosition_);
    if (lockPosition_ && lockRotation_) {
        if (Vector3::Distance(transform().Position(), target) > 0.001f)
            transform().SetPosition(target);
        if (transform().Parent() != parentBeforeLock_.Get())
            transform().SetParent(parentBeforeLock_.Get(), true);
        lockRequested_ = false;
        return;
    }
    if (lockPosition_) {
        if (Vector3::Distance(transform().Position(), target) > 0.0005f)
            transform().SetPosition(target);
    } else if (lockRotation_) {
        transform().SetRotation(handTransform.Rotation() * lockedRotationOffset_);
    }
    lockRequested_ = false;
}

void Grabbable::RequestLockGrabbable() {
    if (RecentlyCollided()) return;
    Grabber* hand = cachedPrimaryGrabber_.Get();
    const bool first = lockRequests_ == 0;
    ++lockRequests_;
    if (!hand) return;
    Transform& handTransform = hand->transform();
    if (first) parentBeforeLock_ = transform().Parent();
    if (transform().Parent() != &handTransform) transform().SetParent(&handTransform, true);
    lockedLocalPosition_ = handTransform.InverseTransformPoint(transform().Position());
}

void Grabbable::RequestUnlockGrabbable() {
    if (!RecentlyCollided()) ResetLockResets();
}

void Grabbable::ResetLockResets() {
    if (lockRequests_ <= 0) return;
    if (transform().Parent() != parentBeforeLock_.Get())
        transform().SetParent(parentBeforeLock_.Get(), true);
    lockRequests_ = 0;
}

}  // namespace Vexa
