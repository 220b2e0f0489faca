// Holding with two hands: a second hand on the same object (DualGrab) or on a fore-grip
// (SecondaryGrabbable), the blended target pose, and what the other hand does when the primary
// one lets go.
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/rigidbody.h"

namespace Vexa {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// The move a grabber's kinematic hand body makes in the coming step, applied to a pose held on
// the hand; nothing for a hand at rest, a dynamic one or no hand.
struct HandMove {
    // With atStepEnd false, or any of these early returns, turn stays the identity, so a caller
    // can apply the result without asking whether the hand moves.
    explicit HandMove(Grabber* grabber, bool atStepEnd) {
        if (!atStepEnd || !grabber) return;
        const auto* body = grabber->GetComponent<engine::Rigidbody>();
        if (!body || !body->IsKinematic() || !body->HasPendingMove()) return;
        from = body->Position();
        to = body->PendingPosition();
        // The turn is taken in world space, the pending rotation times the inverse of the current
        // one, which is why both operators put it on the left of what they move.
        turn = body->PendingRotation() * Quaternion::Inverse(body->Rotation());
    }
    // Swings the point about the body's current position, then carries it to the pending one. With
    // from (0, 1, 0), to (0, 1, 0.1) and a half turn about up, p (0.2, 1, 0) ends at (-0.2, 1,
    // 0.1).
    Vector3 operator()(const Vector3& p) const { return to + turn * (p - from); }
    Quaternion operator()(const Quaternion& q) const { return turn * q; }

    Vector3 from, to;
    Quaternion turn = Quaternion::identity;
};

}  // namespace

Vector3 Grabbable::AtStepEnd(Grabber* grabber, const Vector3& position) const {
    return HandMove(grabber, true)(position);
}

Quaternion Grabbable::AtStepEnd(Grabber* grabber, const Quaternion& rotation) const {
    return HandMove(grabber, true)(rotation);
}

// Two grabbers in this object's own list count only under DualGrab. A held fore-grip counts under
// any SecondaryGrabBehavior, as long as this object is held too.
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
    // Adding the same hand twice would make the list's size reach two with one hand, and the size
    // is what the two-handed tests go by.
    if (std::find(heldByGrabbers_->begin(), heldByGrabbers_->end(),
                  engine::Ref<Grabber>(grabber)) == heldByGrabbers_->end())
        heldByGrabbers_->emplace_back(grabber);
    Transform* target = grabTransformSecondary();
    // The target hangs on the second hand and so follows it. For a Precise grab it is set to the
    // object's present pose, so the hand carries the pose the object had at the moment of the
    // grab.
    target->SetParent(&grabber->transform(), true);
    if (GrabMechanic == GrabMechanicType::Precise)
        target->SetPositionAndRotation(transform().Position(), transform().Rotation());
    CheckParentHandModel(grabber);
    if (GrabMechanic == GrabMechanicType::Precise && SnapHandModel && secondaryGrabPoint_ &&
        grabber->HandsGraphics) {
        Transform& hand = *grabber->HandsGraphics;
        // The local pose set below replaces the world pose kept here, so the model ends at the
        // grabber's stored offset from the grab point.
        hand.SetParent(secondaryGrabPoint_.Get(), true);
        hand.SetLocalPosition(grabber->handsGraphicsGrabberOffset());
        hand.SetLocalEulerAngles(grabber->handsGraphicsGrabberOffsetRotation());
    }
}

// Hands the object over as a drop followed by a fresh grab by the remaining hand. The hand model's
// pose on the object is saved before the drop and put back after the grab, since both may move the
// model.
void Grabbable::TransferToRemainingHand() {
    // With a fore-grip the other hand is not in this object's list but on the fore-grip: it lets
    // go of that and takes this object instead.
    Grabber* remaining = RemainingHolder();
    Grabbable* foreGrip = nullptr;
    // The object's own list comes first; the fore-grip is asked only when that gives nobody.
    if (!remaining && SecondaryGrabbable && SecondaryGrabbable->BeingHeld) {
        foreGrip = SecondaryGrabbable.Get();
        remaining = foreGrip->GetPrimaryGrabber();
    }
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
        // The old parent goes back before the drop, so the drop and the grab find the hand
        // hierarchy as it was.
        hand->SetParent(oldParent, true);
    }
    if (foreGrip) {
        foreGrip->DropItem(remaining, false, false);
        BeingHeld = false;  // nobody holds this object now; the grab below is a first grab
    } else {
        DropItem(remaining);
    }
    remaining->GrabGrabbable(this);
    // The saved pose is relative to the object, so it is applied under the object and the model
    // then returns to its parent with its world pose kept.
    if (hand && ParentHandModel && GrabMechanic == GrabMechanicType::Precise) {
        Transform* oldParent = hand->Parent();
        hand->SetParent(&transform(), true);
        hand->SetLocalPosition(localPosition);
        hand->SetLocalEulerAngles(localEuler);
        hand->SetParent(oldParent, true);
    }
}

// Gives the primary hand's grab point, or a blend towards the second hand's when both DualGrab and
// Lerp are set. Each point is first moved by its own hand's pending move, because the two hands
// can move differently within one step.
Vector3 Grabbable::GetGrabbersAveragedPosition(bool atStepEnd) {
    Grabber* primary = GetPrimaryGrabber();
    const Vector3 a = HandMove(primary, atStepEnd)(GetGrabberVector3(primary, false));
    if (SecondaryGrabBehavior != OtherGrabBehavior::DualGrab ||
        TwoHandedPosition != TwoHandedPositionType::Lerp)
        return a;
    Vector3 b;
    // A held fore-grip takes precedence over a second grabber in this object's list.
    if (SecondaryGrabbable && SecondaryGrabbable->BeingHeld) {
        Grabber* other = SecondaryGrabbable->GetPrimaryGrabber();
        b = HandMove(other, atStepEnd)(SecondaryGrabbable->GetGrabberVector3(other, false));
    } else if (HeldByGrabbers().size() >= 2) {
        Grabber* other = HeldByGrabbers()[1].Get();
        b = HandMove(other, atStepEnd)(GetGrabberVector3(other, true));
    } else {
        return a;
    }
    // An amount of 0 stays at the primary hand, 1 reaches the second. With a.x = 0 and b.x = 1, an
    // amount of 0.25 gives 0.25, and 1.5 is clamped to 1.
    return a + (b - a) * std::clamp(TwoHandedPostionLerpAmount, 0.0f, 1.0f);
}

Quaternion Grabbable::GetGrabbersAveragedRotation(bool atStepEnd) {
    Grabber* primary = GetPrimaryGrabber();
    const HandMove primaryMove(primary, atStepEnd);
    const Quaternion a = primaryMove(GetGrabberQuaternion(primary, false));
    const bool dual = SecondaryGrabBehavior == OtherGrabBehavior::DualGrab;
    const bool heldSecondary = SecondaryGrabbable && SecondaryGrabbable->BeingHeld;
    // Slerp blends under any SecondaryGrabBehavior, while Lerp needs DualGrab. Every case that
    // finds no second hand falls back to the primary hand's rotation.
    if (TwoHandedRotation == TwoHandedRotationType::Slerp ||
        (TwoHandedRotation == TwoHandedRotationType::Lerp && dual)) {
        Quaternion b;
        if (heldSecondary) {
            Grabber* other = SecondaryGrabbable->GetPrimaryGrabber();
            b = HandMove(other, atStepEnd)(SecondaryGrabbable->GetGrabberQuaternion(other, false));
        } else if (HeldByGrabbers().size() >= 2) {
            Grabber* other = HeldByGrabbers()[1].Get();
            b = HandMove(other, atStepEnd)(GetGrabberQuaternion(other, true));
        } else {
            return a;
        }
        const float t = std::clamp(TwoHandedRotationLerpAmount, 0.0f, 1.0f);
        return TwoHandedRotation == TwoHandedRotationType::Slerp ? Quaternion::Slerp(a, b, t)
                                                                 : Quaternion::Lerp(a, b, t);
    }
    if (dual && TwoHandedRotation == TwoHandedRotationType::LookAtSecondary && heldSecondary &&
        primary) {
        Grabber* other = SecondaryGrabbable->GetPrimaryGrabber();
        const Vector3 b = HandMove(other, atStepEnd)(GetGrabberVector3(other, false));
        const Vector3 c = primaryMove(GetGrabberVector3(primary, false));
        // Runs from the primary hand's point to the second's. The primary hand's own axes serve as
        // the up hint below, so twisting that wrist still rolls the object about this line.
        const Vector3 direction = b - c;
        const Quaternion hand = primaryMove(primary->transform().Rotation());
        if (TwoHandedLookVector == TwoHandedLookDirection::Vertical) {
            // The three turns act in the object's own frame, the last one first. Its up axis stays
            // put under the turn about up, flips to down, tips to back, and so ends along the line
            // from the second hand to the primary.
            return Quaternion::LookRotation(direction, -(hand * Vector3::right)) *
                   Quaternion::AngleAxis(90.0f, Vector3::right) *
                   Quaternion::AngleAxis(180.0f, Vector3::forward) *
                   Quaternion::AngleAxis(-90.0f, Vector3::up);
        }
        // Here the object's forward axis takes that line instead: the turn about forward leaves
        // it, the half turn about up reverses it. Its up axis is flipped once, which cancels the
        // minus on the hint and follows the hand's up.
        return Quaternion::LookRotation(direction, -(hand * Vector3::up)) *
               Quaternion::AngleAxis(180.0f, Vector3::up) *
               Quaternion::AngleAxis(180.0f, Vector3::forward);
    }
    return a;
}

// Turns the primary hand towards a target carried by the second hand. The target is made once,
// when both hands are on, and goes when the fore-grip is let go.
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
            // Dropping x and y puts the target on the primary hand's forward axis at the second
            // hand's depth: (0.1, -0.05, 0.4) becomes (0, 0, 0.4). The aim therefore starts where
            // the hand already points, with no jump, and only later movement of the second hand
            // turns it.
            t.SetLocalPosition(Vector3(0.0f, 0.0f, t.LocalPosition().z));
            t.SetParent(&second->transform(), true);
            SecondaryLookAtTransform = &t;
        }
    }
    // Stands before the test for a primary hand, so the target is cleared even when nobody holds
    // this object any more.
    if (SecondaryGrabbable && !SecondaryGrabbable->BeingHeld && SecondaryLookAtTransform)
        ClearSecondaryLookAt();
    if (!primary) return;
    if (!SecondaryLookAtTransform) {
        ApplyGrabberRotationOffset(primary, GrabRotationOffset(), false);
        return;
    }
    Transform& hand = primary->transform();
    // The look rotation is built without an up hint and would level the hand, so the roll is saved
    // here and written back after the turn.
    const float roll = hand.LocalEulerAngles().z;
    const Quaternion look =
        Quaternion::LookRotation(SecondaryLookAtTransform->Position() - hand.Position());
    // Covers a share of the remaining angle each call: a 0.01 s frame at speed 40 goes 0.4 of the
    // way.
    hand.SetRotation(
        Quaternion::Slerp(hand.Rotation(), look, engine::Time::DeltaTime() * SecondHandLookSpeed));
    const Vector3 e = hand.LocalEulerAngles();
    hand.SetLocalEulerAngles(Vector3(e.x, e.y, roll));
}

void Grabbable::ClearSecondaryLookAt() {
    // Only a target bearing the name given in UpdateSecondaryLookAt is destroyed. Any other
    // transform set here belongs to someone else and is merely let go.
    if (Transform* t = SecondaryLookAtTransform.Get(); t && t->Name() == "LookAtTransformTemp")
        engine::Object::Destroy(&t->gameObject());
    SecondaryLookAtTransform.Reset();
}

}  // namespace Vexa
