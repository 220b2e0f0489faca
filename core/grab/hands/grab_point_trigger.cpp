#include "core/grab/hands/grab_point_trigger.h"

#include "core/grab/grab_point.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

void GrabPointTrigger::Start() {
    // Keeps a repeated Start from building a second dummy while the first still exists.
    if (dummyGrabbable_) return;
    engine::GameObject* dummy = engine::GameObject::Create("Dummy Grabbable");
    dummy->transform().SetParent(&transform(), false);
    dummy->transform().SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
    auto* grabbable = dummy->AddComponent<Grabbable>();
    // The trigger holds the hand, not the grab lifecycle: the dummy's own frame would find no
    // holder and let go at once, and volumes chained on it would read it as free. Its callbacks
    // stay off; what it carries (pose, grab points, held flag) is all that is read of it.
    grabbable->SetEnabled(false);
    for (const auto& point : GrabPoints) {
        // Empty slots are dropped, so the dummy's list can be shorter than this one and indices
        // need not match. It stores transforms, which ClosestPointFor turns back into grab points.
        if (point) grabbable->GrabPoints.emplace_back(&point->transform());
    }
    grabbable->GrabMechanic = GrabMechanicType::Snap;
    grabbable->ParentHandModel = false;
    grabbable->CanBeDropped = false;
    // Update asks the grabber about input for the dummy, not for GrabObject, so the dummy has to
    // carry the same button and grab type for that answer to fit the real object.
    if (GrabObject) {
        grabbable->GrabButton = GrabObject->GrabButton;
        grabbable->Grabtype = GrabObject->Grabtype;
    }
    dummyGrabbable_ = grabbable;
}

// Leaves the choice to the dummy, which holds the point transforms. Gives null before Start has
// built the dummy, or when the dummy finds no point; callers then hold nothing or keep the point
// they have.
GrabPoint* GrabPointTrigger::ClosestPointFor(Grabber* grabber) const {
    Transform* closest = dummyGrabbable_ ? dummyGrabbable_->GetClosestGrabPoint(grabber) : nullptr;
    return closest ? closest->GetComponent<GrabPoint>() : nullptr;
}

bool GrabPointTrigger::MayHold() const {
    if (OtherGrabbableMustBeHeld && !OtherGrabbableMustBeHeld->BeingHeld) return false;
    return IsActiveAndEnabled() && dummyGrabbable_;
}

void GrabPointTrigger::OnTriggerEnter(engine::Collider& other) {
    // The first hand to be accepted keeps the volume: a second one entering while it is inside is
    // not remembered, so it must leave and enter again to be considered.
    if (grabberInTrigger_ || !MayHold()) return;
    Grabber* grabber = other.GetComponent<Grabber>();
    if (!grabber || heldGrabber_) return;
    // A hand that comes in holding something is remembered, so that it is taken once it lets go
    // inside the volume.
    grabberInTrigger_ = grabber;
    if (grabber->HoldingItem()) return;
    currentGrabPoint_ = ClosestPointFor(grabber);
    if (currentGrabPoint_) {
        dummyGrabbable_->ActiveGrabPoint = currentGrabPoint_;
        HoldGrabber(grabber);
    }
}

// Callers must have a dummy and have set currentGrabPoint_ first. heldGrabber_ is set before
// UpdateGrabPoint runs, because that method reaches the hand model through it.
void GrabPointTrigger::HoldGrabber(Grabber* grabber) {
    heldGrabber_ = grabber;
    dummyGrabbable_->CanBeDropped = false;
    dummyGrabbable_->BeingHeld = true;
    grabber->HeldGrabbable = dummyGrabbable_;
    UpdateGrabPoint(currentGrabPoint_.Get());
}

// Copies the point's pose to the dummy and moves the hand model under the point. A null point only
// clears the current one and leaves pose and model alone.
void GrabPointTrigger::UpdateGrabPoint(GrabPoint* point) {
    currentGrabPoint_ = point;
    if (!point || !dummyGrabbable_) return;
    dummyGrabbable_->handPoseType = point->handPoseType;
    dummyGrabbable_->SelectedHandPose = point->SelectedHandPose;
    Grabber* grabber = heldGrabber_.Get();
    Transform* graphics = grabber ? grabber->HandsGraphics.Get() : nullptr;
    // With None the pose has already been applied above; only the model stays where it is.
    if (!graphics || MoveInStyle == MoveStyle::None) return;
    // Reparenting comes first, since the local position and angles set afterwards are meant
    // relative to the grab point. For Lerp, Update eases them over the following frames.
    graphics->SetParent(&point->transform());
    if (MoveInStyle == MoveStyle::Instant) {
        graphics->SetLocalPosition(grabber->handsGraphicsGrabberOffset());
        graphics->SetLocalEulerAngles(Vector3::zero);
    }
}

void GrabPointTrigger::Update() {
    if (Grabber* grabber = heldGrabber_.Get()) {
        if (OtherGrabbableMustBeHeld && !OtherGrabbableMustBeHeld->BeingHeld) {
            ReleaseGrabber();
            // Leaving here keeps the code at the end from considering the hand in the same frame.
            return;
        }
        if (LiveUpdateNearestGrabPoint) {
            GrabPoint* nearest = ClosestPointFor(grabber);
            // Acting only on a change of point avoids reparenting the model, and in Instant style
            // resetting it, on every frame. If no nearest point is found the current one stays.
            if (nearest && nearest != currentGrabPoint_.Get()) UpdateGrabPoint(nearest);
        }
        if (MoveInStyle == MoveStyle::Lerp && grabber->HandsGraphics) {
            Transform& graphics = *grabber->HandsGraphics;
            // The share of the remaining way covered this frame. At the default speed of 20 and a
            // frame of 0.01 s it is 0.2, so a gap of 10 cm shrinks to 8 cm, then 6.4 cm; from 0.05
            // s upwards the position arrives in one step.
            const float rate = engine::Time::DeltaTime() * HandSpeed;
            graphics.SetLocalPosition(Vector3::Lerp(graphics.LocalPosition(),
                                                    grabber->handsGraphicsGrabberOffset(),
                                                    engine::Mathf::Clamp01(rate)));
            graphics.SetLocalRotation(
                Quaternion::Slerp(graphics.LocalRotation(), Quaternion::identity, rate));
        }
        if (GrabObject && grabber->GetInputDownForGrabbable(dummyGrabbable_.Get())) {
            // The release must come before the grab: it sets the hand's HeldGrabbable to null,
            // which would wipe out a grab made earlier.
            ReleaseGrabber();
            grabber->GrabGrabbable(GrabObject.Get());
        }
    }
    // A hand that let go of something inside the volume is taken again, on the terms a hand
    // coming in is taken on.
    Grabber* inside = grabberInTrigger_.Get();
    if (inside && !inside->HoldingItem() && !heldGrabber_ && MayHold()) {
        // The point from the last hold is kept as a starting value; with
        // LiveUpdateNearestGrabPoint on, the next frame's check moves the hand to a nearer one.
        if (!currentGrabPoint_) currentGrabPoint_ = ClosestPointFor(inside);
        if (currentGrabPoint_) {
            dummyGrabbable_->ActiveGrabPoint = currentGrabPoint_;
            HoldGrabber(inside);
        }
    }
}

void GrabPointTrigger::OnTriggerExit(engine::Collider& other) {
    Grabber* grabber = other.GetComponent<Grabber>();
    if (!grabber) return;
    // Forgetting the hand as well as releasing it stops Update from taking it again after it has
    // left.
    if (grabber == grabberInTrigger_.Get()) grabberInTrigger_ = nullptr;
    if (grabber == heldGrabber_.Get()) ReleaseGrabber();
}

// Does not forget that the hand is inside, so when called from elsewhere the hand can be taken
// again by the next Update. Leaving the volume is what ends that.
void GrabPointTrigger::ReleaseGrabber() {
    Grabber* grabber = heldGrabber_.Get();
    if (grabber) {
        if (dummyGrabbable_) {
            dummyGrabbable_->CanBeDropped = true;
            dummyGrabbable_->BeingHeld = false;
        }
        grabber->HeldGrabbable = nullptr;
        // Instant and Lerp share the same reset on the way out; None leaves the model under the
        // grab point.
        if (MoveOutStyle == MoveStyle::Instant || MoveOutStyle == MoveStyle::Lerp) {
            grabber->ResetHandGraphics();
        }
    }
    // Cleared even when the grabber itself no longer exists, so that the volume is free for
    // another hand.
    heldGrabber_ = nullptr;
}

void TolvarGrabpointUpdater::Start() {
    const auto move = [](Transform& t, const Vector3& priorPosition, const Vector3& newPosition,
                         const Vector3& priorRotation, const Vector3& newRotation) {
        // With the default left offsets, (0.024, 0.051, 0.001) minus (0.006, 0, -0.04) shifts a
        // point by (0.018, 0.051, 0.041) in its parent's space.
        t.SetLocalPosition(t.LocalPosition() + (priorPosition - newPosition));
        t.SetLocalRotation(t.LocalRotation() * Quaternion::Euler(priorRotation) *
                           Quaternion::Inverse(Quaternion::Euler(newRotation)));
    };
    for (GrabPoint* point : GetComponentsInChildren<GrabPoint>()) {
        // A point valid for both hands takes the right-hand offsets and is moved once; a point
        // valid for neither stays put.
        if (point->RightHandIsValid) {
            move(point->transform(), PriorModelOffsetRightPosition, NewModelOffsetRightPosition,
                 PriorModelOffsetRightRotation, NewModelOffsetRightRotation);
        } else if (point->LeftHandIsValid) {
            move(point->transform(), PriorModelOffsetLeftPosition, NewModelOffsetLeftPosition,
                 PriorModelOffsetLeftRotation, NewModelOffsetLeftRotation);
        }
    }
}

void HandleHelper::Start() {
    grabbable_ = GetComponent<Grabbable>();
    if (grabbable_) grabbable_->CanBeSnappedToSnapZone = false;
    rigid_ = GetComponent<engine::Rigidbody>();
    collider_ = GetComponent<engine::Collider>();
    if (collider_ && ParentRigid) {
        if (auto* parentCollider = ParentRigid->GetComponent<engine::Collider>()) {
            // The handle sits on its parent body, so contacts between the two would push them
            // against each other.
            engine::Physics::IgnoreCollision(collider_.Get(), parentCollider);
        }
    }
}

// While held, checks the distance and records the turn; after release, runs the reset once.
// releaseHandled_ starts false, so the reset also runs before the first grab.
void HandleHelper::FixedUpdate() {
    Grabbable* grabbable = grabbable_.Get();
    if (!grabbable) return;
    if (grabbable->BeingHeld) {
        releaseHandled_ = false;
        // A BreakDistance of zero or less turns the distance check off.
        if (grabbable->BreakDistance > 0.0f && HandleTransform &&
            Vector3::Distance(transform().Position(), HandleTransform->Position()) >
                grabbable->BreakDistance) {
            if (Grabber* hand = grabbable->GetPrimaryGrabber())
                grabbable->DropItem(hand, false, false);
        }
        // Stored negated and refreshed on each held step, so the release below uses the last
        // value: a handle turning at 0.5 about an axis gives -0.5 here and -10 for the parent
        // after the factor of 20.
        if (rigid_) lastAngularVelocity_ = rigid_->AngularVelocity() * -1.0f;
        return;
    }
    if (releaseHandled_) return;
    // Zero local pose and unit scale put the handle back at its parent's origin; its own
    // velocities are then cleared so that it does not drift off again.
    transform().SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
    transform().SetLocalScale(Vector3::one);
    if (rigid_ && !rigid_->IsKinematic()) {
        rigid_->SetVelocity(Vector3::zero);
        rigid_->SetAngularVelocity(Vector3::zero);
    }
    if (ParentRigid && !ParentRigid->IsKinematic()) {
        ParentRigid->SetAngularVelocity(lastAngularVelocity_ * 20.0f);
    }
    if (collider_) collider_->SetEnabled(true);
    StartRoutine(EnableColliderLater());
    releaseHandled_ = true;
}

engine::Routine HandleHelper::EnableColliderLater() {
    co_await engine::WaitForSeconds(1.0f);
    if (collider_) collider_->SetEnabled(true);
}

// Whatever the handle touches is ignored from then on, so a contact affects it at most briefly.
void HandleHelper::OnCollisionEnter(const engine::Collision& collision) {
    if (collider_ && collision.collider) {
        engine::Physics::IgnoreCollision(collider_.Get(), collision.collider.Get());
    }
}

// The dummy and the current hand are left unregistered, being state that Start and the callbacks
// build up at run time.
VEXA_COMPONENT(GrabPointTrigger, engine::Behaviour) {
    type.Field("MoveInStyle", &GrabPointTrigger::MoveInStyle)
        .Doc("", "how the hand graphics move onto the grab point")
        .Field("MoveOutStyle", &GrabPointTrigger::MoveOutStyle)
        .Doc("", "how the hand graphics move back when it is left")
        .Field("HandSpeed", &GrabPointTrigger::HandSpeed)
        .Doc("1/s", "easing rate of the Lerp moves")
        .Field("LiveUpdateNearestGrabPoint", &GrabPointTrigger::LiveUpdateNearestGrabPoint)
        .Doc("", "pick the nearest grab point every frame, not only at entry")
        .Field("GrabObject", &GrabPointTrigger::GrabObject)
        .Doc("", "taken by the hand when its grab input goes down; optional")
        .Field("OtherGrabbableMustBeHeld", &GrabPointTrigger::OtherGrabbableMustBeHeld)
        .Doc("", "the volume acts only while this one is held; optional")
        .Field("GrabPoints", &GrabPointTrigger::GrabPoints)
        .Doc("", "the grab points the hand may go to")
        .Operation("ReleaseGrabber", &GrabPointTrigger::ReleaseGrabber);
}

VEXA_COMPONENT(TolvarGrabpointUpdater, engine::Behaviour) {
    type.Field("PriorModelOffsetRightPosition",
               &TolvarGrabpointUpdater::PriorModelOffsetRightPosition)
        .Doc("m", "the right hand model's old position offset")
        .Field("NewModelOffsetRightPosition", &TolvarGrabpointUpdater::NewModelOffsetRightPosition)
        .Doc("m", "the right hand model's new position offset")
        .Field("PriorModelOffsetRightRotation",
               &TolvarGrabpointUpdater::PriorModelOffsetRightRotation)
        .Doc("deg", "the right hand model's old rotation offset")
        .Field("NewModelOffsetRightRotation", &TolvarGrabpointUpdater::NewModelOffsetRightRotation)
        .Doc("deg", "the right hand model's new rotation offset")
        .Field("PriorModelOffsetLeftPosition",
               &TolvarGrabpointUpdater::PriorModelOffsetLeftPosition)
        .Doc("m", "the left hand model's old position offset")
        .Field("NewModelOffsetLeftPosition", &TolvarGrabpointUpdater::NewModelOffsetLeftPosition)
        .Doc("m", "the left hand model's new position offset")
        .Field("PriorModelOffsetLeftRotation",
               &TolvarGrabpointUpdater::PriorModelOffsetLeftRotation)
        .Doc("deg", "the left hand model's old rotation offset")
        .Field("NewModelOffsetLeftRotation", &TolvarGrabpointUpdater::NewModelOffsetLeftRotation)
        .Doc("deg", "the left hand model's new rotation offset");
}

VEXA_COMPONENT(HandleHelper, engine::Behaviour) {
    type.Field("ParentRigid", &HandleHelper::ParentRigid)
        .Doc("", "the body the handle belongs to")
        .Field("HandleTransform", &HandleHelper::HandleTransform)
        .Doc("", "the handle's transform");
}

}  // namespace Vexa
