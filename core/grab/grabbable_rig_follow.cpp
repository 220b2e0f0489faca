// Riding along with the player rig: just before the rig moves, turns or teleports, a held object
// locks itself to the hand, and just after it is put back at its pose relative to the hand, so
// physics neither drags it behind nor flings it.
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/rig/player_rotation.h"
#include "core/rig/player_teleport.h"
#include "core/rig/smooth_locomotion.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/core/world_local.h"

namespace Vexa {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void Grabbable::SubscribeToMoveEvents() {
    if (!CanBeMoved || subscribedToMoveEvents_ || GrabPhysics == GrabPhysicsType::None) return;
    auto listen = [this](engine::WorldEvent<>& notice, void (Grabbable::*handler)()) {
        moveSubscriptions_.push_back(
            {&notice, notice.Subscribe(this, [this, handler] { (this->*handler)(); })});
    };
    listen(PlayerTeleport::OnBeforeTeleport, &Grabbable::LockGrabbableWithRotation);
    listen(PlayerTeleport::OnAfterTeleport, &Grabbable::UnlockGrabbable);
    listen(PlayerRotation::OnBeforeRotate, &Grabbable::LockGrabbableWithRotation);
    listen(PlayerRotation::OnAfterRotate, &Grabbable::UnlockGrabbable);
    switch (GrabPhysics) {
        case GrabPhysicsType::PhysicsJoint:
        case GrabPhysicsType::Velocity:
            listen(SmoothLocomotion::OnBeforeMove, &Grabbable::LockGrabbable);
            listen(SmoothLocomotion::OnAfterMove, &Grabbable::UnlockGrabbable);
            break;
        case GrabPhysicsType::Kinematic: {
            void (Grabbable::*lock)() = &Grabbable::LockGrabbable;
            if (ParentToHands) lock = &Grabbable::LockGrabbableWithRotation;
            listen(SmoothLocomotion::OnBeforeMove, lock);
        }
            listen(SmoothLocomotion::OnAfterMove, &Grabbable::UnlockGrabbable);
            break;
        case GrabPhysicsType::FixedJoint:  // welded to the hand: moves ride along already
        case GrabPhysicsType::None:
            break;
    }
    subscribedToMoveEvents_ = true;
}

// The handlers kept at subscription are the ones removed: settings changed while held (the grab
// physics, ParentToHands) must not leave a handler behind or remove one that was never added.
void Grabbable::UnsubscribeFromMoveEvents() {
    if (!subscribedToMoveEvents_) return;
    engine::World* world = engine::detail::WorldOf(this);
    for (const MoveSubscription& s : moveSubscriptions_) {
        if (world) {
            s.notice->In(*world).Unsubscribe(s.id);
        } else {
            s.notice->Unsubscribe(s.id);
        }
    }
    moveSubscriptions_.clear();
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
