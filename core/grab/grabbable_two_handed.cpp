// Holding with two hands: a second hand on the same object (DualGrab) or on a fore-grip
// (SecondaryGrabbable), the blended target pose, and what the other hand does when the primary
// one lets go.
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"

namespace Vexa {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

bool Grabbable::BeingHeldWithTwoHands() const {
    if (HeldByGrabbers().size() > 1 && SecondaryGrabBehavior == OtherGrabBehavior::DualGrab)
        return true;
    return BeingHeld && SecondaryGrabbable && SecondaryGrabbable->BeingHeld;
}

void Grabbable::SetSecondaryGrabbable(Grabbable* grabbable) {
    SecondaryGrabbable = grabbable;
}

void Grabbable::SecondHandGrab(Grabber* grabber) {
    if (!grabber) return;
    secondaryGrabPoint_ = GetClosestGrabPoint(grabber);
    if (!heldByGrabbers_) heldByGrabbers_.emplace();
    if (std::find(heldByGrabbers_->begin(), heldByGrabbers_->end(),
                  engine::Ref<Grabber>(grabber)) == heldByGrabbers_->end())
        heldByGrabbers_->emplace_back(grabber);
    Transform* target = grabTransformSecondary();
    target->SetParent(&grabber->transform(), true);
    if (GrabMechanic == GrabMechanicType::Precise)
        target->SetPositionAndRotation(transform().Position(), transform().Rotation());
    CheckParentHandModel(grabber);
    if (GrabMechanic == GrabMechanicType::Precise && SnapHandModel && secondaryGrabPoint_ &&
        grabber->HandsGraphics) {
        Transform& hand = *grabber->HandsGraphics;
        hand.SetParent(secondaryGrabPoint_.Get(), true);
        hand.SetLocalPosition(grabber->handsGraphicsGrabberOffset());
        hand.SetLocalEulerAngles(grabber->handsGraphicsGrabberOffsetRotation());
    }
}

void Grabbable::TransferToRemainingHand() {
    Grabber* remaining = (*heldByGrabbers_)[0].Get();
    if (!remaining) return;
    // The hand model's pose relative to the object, read by parenting it there for a moment.
    Transform* hand = remaining->HandsGraphics.Get();
    Vector3 localPosition;
    Vector3 localEuler;
    if (hand) {
        Transform* oldParent = hand->Parent();
        hand->SetParent(&transform(), true);
        localPosition = hand->LocalPosition();
        localEuler = hand->LocalEulerAngles();
        hand->SetParent(oldParent, true);
    }
    DropItem(remaining);
    remaining->GrabGrabbable(this);
    if (hand && ParentHandModel && GrabMechanic == GrabMechanicType::Precise) {
        Transform* oldParent = hand->Parent();
        hand->SetParent(&transform(), true);
        hand->SetLocalPosition(localPosition);
        hand->SetLocalEulerAngles(localEuler);
        hand->SetParent(oldParent, true);
    }
}

Vector3 Grabbable::GetGrabbersAveragedPosition() {
    const Vector3 a = GetGrabberVector3(GetPrimaryGrabber(), false);
    if (SecondaryGrabBehavior != OtherGrabBehavior::DualGrab ||
        TwoHandedPosition != TwoHandedPositionType::Lerp)
        return a;
    Vector3 b;
    if (SecondaryGrabbable && SecondaryGrabbable->BeingHeld) {
        b = SecondaryGrabbable->GetGrabberVector3(SecondaryGrabbable->GetPrimaryGrabber(), false);
    } else if (HeldByGrabbers().size() >= 2) {
        b = GetGrabberVector3(HeldByGrabbers()[1].Get(), true);
    } else {
        return a;
    }
    return a + (b - a) * std::clamp(TwoHandedPostionLerpAmount, 0.0f, 1.0f);
}

Quaternion Grabbable::GetGrabbersAveragedRotation() {
    Grabber* primary = GetPrimaryGrabber();
    const Quaternion a = GetGrabberQuaternion(primary, false);
    const bool dual = SecondaryGrabBehavior == OtherGrabBehavior::DualGrab;
    const bool heldSecondary = SecondaryGrabbable && SecondaryGrabbable->BeingHeld;
    if (TwoHandedRotation == TwoHandedRotationType::Slerp ||
        (TwoHandedRotation == TwoHandedRotationType::Lerp && dual)) {
        Quaternion b;
        if (heldSecondary) {
            b = SecondaryGrabbable->GetGrabberQuaternion(SecondaryGrabbable->GetPrimaryGrabber(),
                                                         false);
        } else if (HeldByGrabbers().size() >= 2) {
            b = GetGrabberQuaternion(HeldByGrabbers()[1].Get(), true);
        } else {
            return a;
        }
        const float t = std::clamp(TwoHandedRotationLerpAmount, 0.0f, 1.0f);
        return TwoHandedRotation == TwoHandedRotationType::Slerp ? Quaternion::Slerp(a, b, t)
                                                                 : Quaternion::Lerp(a, b, t);
    }
    if (dual && TwoHandedRotation == TwoHandedRotationType::LookAtSecondary && heldSecondary &&
        primary) {
        const Vector3 b = GetGrabberVector3(SecondaryGrabbable->GetPrimaryGrabber(), false);
        const Vector3 c = GetGrabberVector3(primary, false);
        const Vector3 direction = b - c;
        const Transform& hand = primary->transform();
        if (TwoHandedLookVector == TwoHandedLookDirection::Vertical) {
            return Quaternion::LookRotation(direction, -hand.Right()) *
                   Quaternion::AngleAxis(90.0f, Vector3::right) *
                   Quaternion::AngleAxis(180.0f, Vector3::forward) *
                   Quaternion::AngleAxis(-90.0f, Vector3::up);
        }
        return Quaternion::LookRotation(direction, -hand.Up()) *
               Quaternion::AngleAxis(180.0f, Vector3::up) *
               Quaternion::AngleAxis(180.0f, Vector3::forward);
    }
    return a;
}

void Grabbable::UpdateSecondaryLookAt() {
    Grabber* primary = GetPrimaryGrabber();
    if (BeingHeldWithTwoHands() && SecondaryGrabbable && !SecondaryLookAtTransform && primary) {
        Grabber* second = SecondaryGrabbable->GetPrimaryGrabber();
        if (second) {
            auto* go = engine::GameObject::Create("LookAtTransformTemp");
            Transform& t = go->transform();
            t.SetPosition(SecondaryGrabbable->GrabMechanic == GrabMechanicType::Precise
                              ? second->transform().Position()
                              : SecondaryGrabbable->transform().Position());
            t.SetParent(&primary->transform(), true);
            t.SetLocalEulerAngles(Vector3::zero);
            t.SetLocalPosition(Vector3(0.0f, 0.0f, t.LocalPosition().z));
            t.SetParent(&second->transform(), true);
            SecondaryLookAtTransform = &t;
        }
    }
    if (SecondaryGrabbable && !SecondaryGrabbable->BeingHeld && SecondaryLookAtTransform)
        ClearSecondaryLookAt();
    if (!primary) return;
    if (!SecondaryLookAtTransform) {
        ApplyGrabberRotationOffset(primary, GrabRotationOffset(), false);
        return;
    }
    Transform& hand = primary->transform();
    const float roll = hand.LocalEulerAngles().z;
    const Quaternion look =
        Quaternion::LookRotation(SecondaryLookAtTransform->Position() - hand.Position());
    hand.SetRotation(
        Quaternion::Slerp(hand.Rotation(), look, engine::Time::DeltaTime() * SecondHandLookSpeed));
    const Vector3 e = hand.LocalEulerAngles();
    hand.SetLocalEulerAngles(Vector3(e.x, e.y, roll));
}

void Grabbable::ClearSecondaryLookAt() {
    if (Transform* t = SecondaryLookAtTransform.Get(); t && t->Name() == "LookAtTransformTemp")
        engine::Object::Destroy(&t->gameObject());
    SecondaryLookAtTransform.Reset();
}

}  // namespace Vexa
