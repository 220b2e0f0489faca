/*
 * Lets hands take, hold, share, pass on and throw an object. Awake saves the body settings, parent
 * and hand pose; a grab changes them, and a drop uses the saved values to undo that. GrabItem
 * picks the role of the hand, sets up the chosen physics and tells the add-ons; Update then
 * watches the hold and forwards input, while FixedUpdate moves the object. DropItem undoes the
 * hold in a fixed order and throws last. The list of holding hands is the shared state behind
 * this, and BeingHeld is brought back in line with it at the end of a drop.
 */
#include "core/grab/grabbable.h"

#include <cmath>

#include "core/grab/grab_point.h"
#include "core/grab/grabbable_child.h"
#include "core/grab/grabbable_events.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "core/rig/vexa_player_controller.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

// A Doc text describes the Field before it, and its first argument carries a unit, such as m for
// distances and s for time stamps. The Operation entries at the end publish methods that take part
// in no grab by themselves.
VEXA_COMPONENT(Grabbable, engine::Behaviour) {
    type.Field("GrabButton", &Grabbable::GrabButton)
        .Doc("", "which control grabs this object (resolved by the grabber)")
        .Field("Grabtype", &Grabbable::Grabtype)
        .Doc("", "hold while the button is down, or toggle (resolved by the grabber)")
        .Field("GrabPhysics", &Grabbable::GrabPhysics)
        .Doc("", "how the held object follows the hand")
        .Field("GrabMechanic", &Grabbable::GrabMechanic)
        .Doc("",
             "snap: the grab point is brought to the hand; Precise: the object keeps its pose "
             "relative to the hand as grabbed")
        .Field("GrabSpeed", &Grabbable::GrabSpeed)
        .Doc("", "speed of kinematic pull-in and of remote pulls")
        .Field("RemoteGrabbable", &Grabbable::RemoteGrabbable)
        .Doc("", "may be grabbed from a distance (read by the detection volumes)")
        .Field("RemoteGrabMechanic", &Grabbable::RemoteGrabMechanic)
        .Doc("", "how a remote grab travels")
        .Field("RemoteGrabDistance", &Grabbable::RemoteGrabDistance)
        .Doc("m",
             "greatest distance for a remote grab (read by the detection volumes and the grab "
             "rings)")
        .Field("CanDropMidGrab", &Grabbable::CanDropMidGrab)
        .Doc("", "a release input cancels a remote grab under way (read by the grabber)")
        .Field("ThrowForceMultiplier", &Grabbable::ThrowForceMultiplier)
        .Doc("", "factor on the linear velocity given on release")
        .Field("ThrowForceMultiplierAngular", &Grabbable::ThrowForceMultiplierAngular)
        .Doc("",
             "carried in scene data; no operation reads it (the release gives the angular velocity "
             "unscaled)")
        .Field("BreakDistance", &Grabbable::BreakDistance)
        .Doc("m", "when above 0, a hand farther than this from the grab position drops the object")
        .Field("HideHandGraphics", &Grabbable::HideHandGraphics)
        .Doc("", "hide the hand model while holding")
        .Field("ParentToHands", &Grabbable::ParentToHands)
        .Doc("", "parent the object to the hand while held (Kinematic and Velocity physics)")
        .Field("ParentHandModel", &Grabbable::ParentHandModel)
        .Doc("", "parent the hand model to the object once the hand reaches it")
        .Field("SnapHandModel", &Grabbable::SnapHandModel)
        .Doc("", "with Precise, snap the hand model onto the grab point")
        .Field("CanBeDropped", &Grabbable::CanBeDropped)
        .Doc("", "the holding hand may let go by input (read by the grabber)")
        .Field("CanBeSnappedToSnapZone", &Grabbable::CanBeSnappedToSnapZone)
        .Doc("", "snap zones may take it (read by snap zones)")
        .Field("ForceDisableKinematicOnDrop", &Grabbable::ForceDisableKinematicOnDrop)
        .Doc("", "on drop, make the rigid body non-kinematic and lift a freeze-all constraint")
        .Field("InstantMovement", &Grabbable::InstantMovement)
        .Doc("",
             "with Velocity physics and no contact for 0.5 s, turn by direct rotation steps "
             "instead of angular velocity")
        .Field("MakeChildCollidersGrabbable", &Grabbable::MakeChildCollidersGrabbable)
        .Doc("", "at creation, give every child collider a GrabbableChild link")
        .Field("handPoseType", &Grabbable::handPoseType)
        .Doc("", "kind of hand pose while held (used by the hand controller)")
        .Field("SelectedHandPose", &Grabbable::SelectedHandPose)
        .Doc("", "pose asset when handPoseType is HandPose")
        .Field("CustomHandPose", &Grabbable::CustomHandPose)
        .Doc("", "pose identifier when handPoseType is AnimatorID")
        .Field("SecondaryGrabBehavior", &Grabbable::SecondaryGrabBehavior)
        .Doc("", "what a second hand does while the object is held")
        .Field("TwoHandedPosition", &Grabbable::TwoHandedPosition)
        .Doc("", "how a second hand moves the held position (Lerp or None)")
        .Field("TwoHandedPostionLerpAmount", &Grabbable::TwoHandedPostionLerpAmount)
        .Doc("",
             "0 keeps the primary hand's point, 1 takes the second hand's; clamped to 0..1 (the "
             "name is spelled this way)")
        .Field("TwoHandedRotation", &Grabbable::TwoHandedRotation)
        .Doc("", "how a second hand turns the object (Lerp, Slerp, LookAtSecondary, None)")
        .Field("TwoHandedRotationLerpAmount", &Grabbable::TwoHandedRotationLerpAmount)
        .Doc("", "share of the second hand's rotation, clamped to 0..1")
        .Field("TwoHandedDropBehavior", &Grabbable::TwoHandedDropBehavior)
        .Doc("", "what happens to the other hand when the primary hand lets go")
        .Field("TwoHandedLookVector", &Grabbable::TwoHandedLookVector)
        .Doc("", "the plane the look-at rotation keeps (Horizontal or Vertical)")
        .Field("SecondHandLookSpeed", &Grabbable::SecondHandLookSpeed)
        .Doc("", "turn speed toward the second hand")
        .Field("SecondaryGrabbable", &Grabbable::SecondaryGrabbable)
        .Doc("", "a second object (for example a fore-grip) whose holder steers this one")
        .Field("OtherGrabbableMustBeGrabbed", &Grabbable::OtherGrabbableMustBeGrabbed)
        .Doc("", "this object may be grabbed only while that one is held")
        .Field("CollisionSpring", &Grabbable::CollisionSpring)
        .Doc("", "joint spring while the held object collides")
        .Field("CollisionSlerp", &Grabbable::CollisionSlerp)
        .Doc("", "carried in scene data; no operation reads it")
        .Field("CollisionLinearMotionX", &Grabbable::CollisionLinearMotionX)
        .Doc("", "linear motions of the grab joint")
        .Field("CollisionLinearMotionY", &Grabbable::CollisionLinearMotionY)
        .Doc("", "linear motions of the grab joint while colliding")
        .Field("CollisionLinearMotionZ", &Grabbable::CollisionLinearMotionZ)
        .Doc("", "linear motions of the grab joint while colliding")
        .Field("CollisionAngularMotionX", &Grabbable::CollisionAngularMotionX)
        .Doc("", "angular motions of the grab joint")
        .Field("CollisionAngularMotionY", &Grabbable::CollisionAngularMotionY)
        .Doc("", "angular motions of the grab joint while colliding")
        .Field("CollisionAngularMotionZ", &Grabbable::CollisionAngularMotionZ)
        .Doc("", "angular motions of the grab joint while colliding")
        .Field("ApplyCorrectiveForce", &Grabbable::ApplyCorrectiveForce)
        .Doc("", "joint physics also pushes the body toward the hand by velocity")
        .Field("MoveVelocityForce", &Grabbable::MoveVelocityForce)
        .Doc("", "gain of the velocity follow")
        .Field("MoveAngularVelocityForce", &Grabbable::MoveAngularVelocityForce)
        .Doc("", "gain of the angular-velocity follow")
        .Field("LastGrabTime", &Grabbable::LastGrabTime)
        .Doc("s", "public time stamps (engine time, seconds) written by grab, remote grab and drop")
        .Field("LastRemoteGrabTime", &Grabbable::LastRemoteGrabTime)
        .Doc("s", "public time stamps (engine time, seconds) written by grab, remote grab and drop")
        .Field("LastDropTime", &Grabbable::LastDropTime)
        .Doc("s", "public time stamps (engine time, seconds) written by grab, remote grab and drop")
        .Field("AddControllerVelocityOnDrop", &Grabbable::AddControllerVelocityOnDrop)
        .Doc("", "throw with the hand's velocity when dropped")
        .Field("collisions", &Grabbable::collisions)
        .Doc("", "colliders the held object currently touches")
        .Field("ActiveGrabPoint", &Grabbable::ActiveGrabPoint)
        .Doc("", "grab point component of the current primary grab point")
        .Field("SecondaryLookOffset", &Grabbable::SecondaryLookOffset)
        .Doc("", "carried in scene data; no operation reads it")
        .Field("SecondaryLookAtTransform", &Grabbable::SecondaryLookAtTransform)
        .Doc("", "look-at target of the two-handed LookAtSecondary rotation")
        .Field("LocalOffsetTransform", &Grabbable::LocalOffsetTransform)
        .Doc("", "carried in scene data; no operation reads it")
        .Field("GrabPoints", &Grabbable::GrabPoints)
        .Doc("", "the object's grab points")
        .Field("UseCustomInspector", &Grabbable::UseCustomInspector)
        .Doc("", "editor presentation only")
        .Field("lastFlickTime", &Grabbable::lastFlickTime)
        .Doc("", "time of the last remote flick")
        .Field("FlickForce", &Grabbable::FlickForce)
        .Doc("", "carried in scene data; no operation reads it")
        .Operation("ResetParent", &Grabbable::ResetParent)
        .Operation("ResetScale", &Grabbable::ResetScale)
        .Operation("RequestLockGrabbable", &Grabbable::RequestLockGrabbable)
        .Operation("RequestUnlockGrabbable", &Grabbable::RequestUnlockGrabbable)
        .Operation("RequestSpringTime", &Grabbable::RequestSpringTime)
        .Operation("DestroyRigidbody", &Grabbable::DestroyRigidbody)
        .Operation("RebuildRigidbody", &Grabbable::RebuildRigidbody);
}

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// HeldByGrabbers returns a reference, so the empty answer needs a list that outlives the call.
const std::vector<engine::Ref<Grabber>> kNoGrabbers;

// False as soon as one component is NaN or infinite; Release uses it to refuse a throw.
bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

}  // namespace

Grabbable::Grabbable() = default;
Grabbable::~Grabbable() = default;

// --- published state ---

const std::vector<engine::Ref<Grabber>>& Grabbable::HeldByGrabbers() const {
    // The list does not exist until the first grab or removal creates it; callers see an empty
    // list in both cases.
    return heldByGrabbers_ ? *heldByGrabbers_ : kNoGrabbers;
}

bool Grabbable::RecentlyCollided() const {
    // FixedUpdate empties the contact list at each step while held, so the list alone would
    // flicker. The time stamp bridges the gaps: a contact last stamped at 12.00 s still counts
    // until 12.10 s.
    return engine::Time::CurrentTime() - lastCollisionSeconds <= 0.1f || !collisions.empty();
}

Vector3 Grabbable::GrabPositionOffset() const {
    // The offset is measured in the space of the grab point's own parent, so it is an offset from
    // this object only when the point is its direct child.
    return primaryGrabPoint_ ? primaryGrabPoint_->LocalPosition() : Vector3::zero;
}

Vector3 Grabbable::GrabRotationOffset() const {
    return primaryGrabPoint_ ? primaryGrabPoint_->LocalEulerAngles() : Vector3::zero;
}

// Created on first use as a child of this object at its origin, and made again if the reference
// has become empty. Callers may therefore move it freely without a null check, but should fetch it
// through here.
Transform* Grabbable::grabTransform() {
    if (!grabTransform_) {
        auto* go = engine::GameObject::Create("Grab Transform " + gameObject().Name());
        go->transform().SetParent(&transform(), false);
        go->transform().SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
        grabTransform_ = &go->transform();
    }
    return grabTransform_.Get();
}

// The second hand's counterpart of grabTransform, made in the same lazy way, so an object that is
// never held by two hands never gets this child.
Transform* Grabbable::grabTransformSecondary() {
    if (!grabTransformSecondary_) {
        auto* go = engine::GameObject::Create("Grab Transform Secondary");
        go->transform().SetParent(&transform(), false);
        go->transform().SetLocalPosition(Vector3::zero);
        grabTransformSecondary_ = &go->transform();
    }
    return grabTransformSecondary_.Get();
}

engine::Rigidbody* Grabbable::Rigid() const {
    return rigid_.Get();
}

// --- lifecycle ---

void Grabbable::Awake() {
    // This is a collider on the object itself; IsValidCollision uses it when it has no contact
    // list to tell which collider touched.
    col_ = GetComponent<engine::Collider>();
    // Has to come before the next call, which reads its values from the body found here.
    UpdateRigidbodyReference();
    SetInitialRigidbodyProperties();
    input_ = InputBridge::Instance();
    events_.clear();
    for (auto* e : GetComponents<GrabbableEvents>()) events_.emplace_back(e);
    collisions.clear();
    // Room for what a held object usually presses against, taken now rather than mid-fight.
    collisions.reserve(8);
    // ResetParent puts the object back under this parent on a drop. Code that moves the object
    // elsewhere for good must call UpdateOriginalParent, or the next drop undoes the move.
    originalParent_ = transform().Parent();
    validGrabbers_.clear();
    OriginalScale = transform().Parent() ? transform().LossyScale() : transform().LocalScale();
    // A grab point overwrites these three pose settings during a hold. The saved values come back
    // on release, or on a grab that finds no grab point.
    initialHandPose_ = SelectedHandPose;
    initialCustomHandPose_ = CustomHandPose;
    initialHandPoseType_ = handPoseType;
    // Asks for a body on this very object, not rigid_, which may belong to the parent. A joint of
    // its own also rules it out.
    CanBeMoved =
        GetComponent<engine::Rigidbody>() != nullptr && GetComponent<engine::Joint>() == nullptr;
    if (MakeChildCollidersGrabbable) {
        for (engine::Collider* c : GetComponentsInChildren<engine::Collider>(true)) {
            engine::GameObject& owner = c->gameObject();
            // Skips objects that can already be grabbed, this one included. A child with two
            // colliders gets one link, because the first pass adds it and the second finds it.
            if (owner.GetComponent<Grabbable>() || owner.GetComponent<GrabbableChild>()) continue;
            owner.AddComponent<GrabbableChild>()->ParentGrabbable = this;
        }
    }
}

void Grabbable::OnDestroy() {
    // An object that goes away in a hand is let go without a throw and without a change of parent.
    // At application exit even that is skipped, as the hands may be going down too.
    if (BeingHeld && !quitting_) DropItem(false, false);
}

void Grabbable::OnApplicationQuit() {
    quitting_ = true;
}

void Grabbable::UpdateRigidbodyReference() {
    // Looks on the object first and then one level up, no further. A part without its own body is
    // thus held by its direct parent's body, and the settings saved and restored are that body's.
    rigid_ = GetComponent<engine::Rigidbody>();
    if (!rigid_ && transform().Parent())
        rigid_ = transform().Parent()->GetComponent<engine::Rigidbody>();
}

void Grabbable::SetInitialRigidbodyProperties() {
    engine::Rigidbody* rb = rigid_.Get();
    // Without a body nothing is recorded, and the saved fields keep the values they had.
    if (!rb) return;
    initialMass_ = rb->Mass();
    initialDrag_ = rb->Drag();
    initialAngularDrag_ = rb->AngularDrag();
    usedGravity_ = rb->UseGravity();
    initialInterpolation_ = rb->Interpolation();
    initialCollisionMode_ = rb->CollisionDetectionMode();
    // This is the state to return to, not simply the state found: a kinematic body with
    // ForceDisableKinematicOnDrop on is saved as false, so ResetGrabbing and DropItem both make it
    // dynamic.
    wasKinematic_ = rb->IsKinematic() && !ForceDisableKinematicOnDrop;
    // RebuildRigidbody sets the same cap on a new body; change the two together.
    rb->SetMaxAngularVelocity(25.0f);
}

// --- eligibility ---

bool Grabbable::IsGrabbable() {
    // The checks run from the object's own state to its holder and last to the object it depends
    // on; the first refusal decides.
    if (!IsActiveAndEnabled()) return false;
    // On its way to a hand already: that hand takes it on arrival, no other may snatch it.
    if (remoteGrabbing_ && flyingTo_) return false;
    // Being held is no refusal in itself. With SwapHands a second hand may take the object over,
    // and with DualGrab it may join, unless SecondaryGrabbable is set: then the second hand is
    // meant for that other object, such as a fore-grip.
    if (BeingHeld) {
        if (SecondaryGrabBehavior == OtherGrabBehavior::None) return false;
        if (SecondaryGrabBehavior == OtherGrabBehavior::DualGrab && SecondaryGrabbable)
            return false;
    }
    // Reached by a free object and by one that a second hand may take, so the dependency holds for
    // both.
    if (OtherGrabbableMustBeGrabbed) return OtherGrabbableMustBeGrabbed->BeingHeld;
    return true;
}

// --- grab ---

void Grabbable::GrabItem(Grabber* grabbedBy) {
    // Decides the role of the hand. A free object gets a primary hand, DualGrab adds a second one,
    // and otherwise the present holder is made to let go first, without a throw but with the
    // parent restored.
    bool primary = false;
    if (!BeingHeld) {
        primary = true;
    } else if (SecondaryGrabBehavior == OtherGrabBehavior::DualGrab) {
        primary = false;
    } else {
        DropItem(false, true);
        // The drop may leave a hand in the list, for example after a transfer. The object then
        // still counts as held, and the new hand goes straight to FinishGrab without being listed.
        primary = !BeingHeld;
        if (!primary) {
            FinishGrab(grabbedBy);
            return;
        }
    }

    // Set before the set-up and before OnGrab, so that code called from here on sees the object as
    // held.
    BeingHeld = true;
    LastGrabTime = engine::Time::CurrentTime();

    // A second hand leaves before the pose, physics and OnGrab steps below, which belong to the
    // primary grab. Running them again would reset the body and set up the hold anew in the middle
    // of it.
    if (!primary) {
        SecondHandGrab(grabbedBy);
        FinishGrab(grabbedBy);
        return;
    }

    // Must precede the physics set-up: it ends a remote pull and puts the kinematic flag and
    // gravity back, which would undo the set-up if it came later.
    ResetGrabbing();
    // The pose choice, the physics set-up and the snapping of the hand model below all depend on
    // the grab point, so it is settled first.
    SetupGrabPoint(grabbedBy);
    // A grab point brings its own hand pose. Without one the saved pose is put back, so that
    // nothing remains from a point used earlier.
    if (primaryGrabPoint_ && ActiveGrabPoint) {
        CustomHandPose = ActiveGrabPoint->HandPose;
        SelectedHandPose = ActiveGrabPoint->SelectedHandPose;
        handPoseType = ActiveGrabPoint->handPoseType;
    } else {
        SelectedHandPose = initialHandPose_;
        CustomHandPose = initialCustomHandPose_;
        handPoseType = initialHandPoseType_;
    }
    // The list is created on the first grab and kept afterwards, empty between holds. A hand is
    // entered once, and a null grabber not at all, so StillHeldBy ends such a grab after OnGrab.
    if (!heldByGrabbers_) heldByGrabbers_.emplace();
    if (grabbedBy && std::find(heldByGrabbers_->begin(), heldByGrabbers_->end(),
                               engine::Ref<Grabber>(grabbedBy)) == heldByGrabbers_->end())
        heldByGrabbers_->emplace_back(grabbedBy);

    // An arrow stuck in a target comes loose when taken.
    for (const auto& c : gameObject().Components()) {
        // The component is recognised by its registered type name. The joint removed is the one on
        // this object; the joint of a FixedJoint grab sits on the hand, where DropItem looks for
        // it.
        if (c->Alive() && c->Type() && c->Type()->name == "Projectile") {
            if (auto* fixed = GetComponent<engine::FixedJoint>()) engine::Object::Destroy(fixed);
            break;
        }
    }

    // Each mode set up here has its counterpart in FixedUpdate, so a new mode needs a case in
    // both. None leaves the object where it is and does not make it follow.
    switch (GrabPhysics) {
        case GrabPhysicsType::PhysicsJoint:
            SetupPhysicsJointGrab(grabbedBy, GrabMechanic);
            break;
        case GrabPhysicsType::Kinematic:
            SetupKinematicGrab(grabbedBy, GrabMechanic);
            break;
        case GrabPhysicsType::FixedJoint:
            SetupFixedJointGrab(grabbedBy, GrabMechanic);
            break;
        case GrabPhysicsType::Velocity:
            SetupVelocityGrab(grabbedBy, GrabMechanic);
            break;
        case GrabPhysicsType::None:
            break;
    }

    // Removes the speed the object had before the grab, so that it does not pull against the new
    // hold. Kinematic bodies are left out, as they are not driven by velocity.
    if (engine::Rigidbody* rb = rigid_.Get(); rb && !rb->IsKinematic()) {
        rb->SetVelocity(Vector3::zero);
        rb->SetAngularVelocity(Vector3::zero);
    }

    // Add-ons are reached by index and looked up afresh each time, because OnGrab may run foreign
    // code that destroys one of them while the loop is under way.
    for (std::size_t i = 0; i < events_.size(); ++i) {
        if (GrabbableEvents* e = events_[i].Get()) e->OnGrab(grabbedBy);
    }

    // An add-on may have let go of the object in its OnGrab: the rest of the grab would put the
    // hand model on an object nobody holds and leave the rig subscription behind.
    if (!StillHeldBy(grabbedBy)) return;

    CheckParentHandModel(grabbedBy);
    if (GrabMechanic == GrabMechanicType::Precise && SnapHandModel && primaryGrabPoint_ &&
        grabbedBy && grabbedBy->HandsGraphics) {
        Transform& hand = *grabbedBy->HandsGraphics;
        // The parent is changed first, since the two lines below set a pose local to it. The model
        // then sits at the grab point with the same offset that it has on the hand.
        hand.SetParent(primaryGrabPoint_.Get(), true);
        hand.SetLocalPosition(grabbedBy->handsGraphicsGrabberOffset());
        hand.SetLocalEulerAngles(grabbedBy->handsGraphicsGrabberOffsetRotation());
    }
    // Paired with UnsubscribeFromMoveEvents in the primary branch of DropItem, so it may run only
    // once the hold is known to have survived OnGrab.
    SubscribeToMoveEvents();
    FinishGrab(grabbedBy);
}

// Returns the first hand in the list that still exists, without asking what it holds, unlike
// GetPrimaryGrabber. DropItem calls it after taking the primary hand out, so what it finds is the
// other one.
Grabber* Grabbable::RemainingHolder() const {
    if (!heldByGrabbers_) return nullptr;
    for (const auto& ref : *heldByGrabbers_) {
        if (ref) return ref.Get();
    }
    return nullptr;
}

// Needs both the flag and the list entry: after a handler has passed the object to another hand,
// BeingHeld is true but the first hand is no longer listed.
bool Grabbable::StillHeldBy(Grabber* grabber) const {
    if (!BeingHeld || !heldByGrabbers_ || !grabber) return false;
    return std::find(heldByGrabbers_->begin(), heldByGrabbers_->end(),
                     engine::Ref<Grabber>(grabber)) != heldByGrabbers_->end();
}

void Grabbable::FinishGrab(Grabber* grabbedBy) {
    if (HideHandGraphics && grabbedBy) grabbedBy->HideHandGraphics();
    // Measured last, after the set-up may have moved things. A hand that ends up 0.3 m from the
    // grab point records 0.3, and a missing hand records 0.
    grabStartDistance_ =
        grabbedBy ? Vector3::Distance(GetGrabPointPosition(), grabbedBy->transform().Position())
                  : 0.0f;
}

// Ends a remote pull and clears leftovers of an earlier hold, but leaves BeingHeld and the list of
// hands alone. GrabItem relies on that, having set the flag just before.
void Grabbable::ResetGrabbing() {
    engine::Rigidbody* rb = rigid_.Get();
    if (rb) rb->SetIsKinematic(wasKinematic_);
    // A velocity pull that ends without a grab (cancelled, timed out) would leave the object
    // hovering where it stopped; an arriving one is set up by its grab physics right after.
    if (remoteGravityOff_) {
        // Gravity is touched just when the pull had switched it off. Clearing the mark afterwards
        // keeps a later call from overriding gravity set by someone else.
        if (rb) rb->SetUseGravity(usedGravity_);
        remoteGravityOff_ = false;
    }
    flyingTo_.Reset();
    remoteGrabbing_ = false;
    collisions.clear();
}

// --- drop ---

void Grabbable::DropItem(Grabber* droppedBy, bool addControllerVelocity, bool resetParent) {
    // No list means that no hand was ever entered, so there is nothing to undo except the flag.
    if (!heldByGrabbers_) {
        BeingHeld = false;
        return;
    }
    // Three cases follow: the primary hand ends or passes on the hold, a second hand just leaves,
    // and a lone hand that is not the primary changes nothing but the final flag.
    if (droppedBy && droppedBy == GetPrimaryGrabber()) {
        // Read now, because the primary hand is taken out of the list further down and the count
        // would then be one short.
        const bool twoHanded = BeingHeldWithTwoHands();
        if (resetParent) ResetParent();
        // The joint is kept for the next grab and merely loses its connection, whereas the
        // FixedJoint on the hand below is destroyed.
        if (engine::ConfigurableJoint* joint = connectedJoint_.Get()) {
            joint->SetAnchor(Vector3::zero);
            joint->SetConnectedBody(nullptr);
        }
        if (GrabPhysics == GrabPhysicsType::FixedJoint) {
            if (auto* fixed = droppedBy->GetComponent<engine::FixedJoint>())
                engine::Object::Destroy(fixed);
        }
        droppedBy->DidDrop();
        UnsubscribeFromMoveEvents();
        // The grab point goes before a possible transfer, so that the remaining hand does not
        // inherit the point chosen for the hand that left.
        primaryGrabPoint_.Reset();
        ClearSecondaryLookAt();
        RemoveGrabber(droppedBy);
        // Lets Update parent the hand model again during the next hold.
        didParentHands_ = false;

        if (twoHanded) {
            if (TwoHandedDropBehavior == TwoHandedDropMechanic::Transfer) {
                // The hold goes on in the other hand, so this returns before the body is restored,
                // before OnRelease and before the throw. The flag is still taken from the list, in
                // case no hand could take over.
                TransferToRemainingHand();
                BeingHeld = !heldByGrabbers_->empty();
                return;
            }
            if (TwoHandedDropBehavior == TwoHandedDropMechanic::Drop) {
                // A held secondary object is dropped in its own right, without a throw. The hand
                // on this object is looked for only when there is no such object.
                if (SecondaryGrabbable && SecondaryGrabbable->BeingHeld) {
                    SecondaryGrabbable->DropItem(false, false);
                } else if (Grabber* other = RemainingHolder()) {
                    // The other hand lets go with it, but the release below stays the one of
                    // the hand that let go first: one OnRelease, thrown with that hand's speed.
                    other->DidDrop();
                    RemoveGrabber(other);
                    secondaryGrabPoint_.Reset();
                }
            }
        }

        // Cleared before OnRelease, so that add-ons see a free object and a fresh drop time.
        BeingHeld = false;
        LastDropTime = engine::Time::CurrentTime();

        engine::Rigidbody* rb = rigid_.Get();
        // Restores what was saved in Awake. It has to come before the throw, because
        // SetRigidVelocity ignores a body that is still kinematic.
        if (rb && GrabPhysics != GrabPhysicsType::None) {
            rb->SetIsKinematic(wasKinematic_);
            rb->SetUseGravity(usedGravity_);
            rb->SetInterpolation(initialInterpolation_);
            rb->SetCollisionDetectionMode(initialCollisionMode_);
        }
        // Comes after the restore so that it has the last word, and also applies to physics None.
        // A body frozen on some axes keeps its constraints; only the complete freeze is lifted.
        if (rb && ForceDisableKinematicOnDrop) {
            rb->SetIsKinematic(false);
            if (rb->Constraints() == engine::RigidbodyConstraints::FreezeAll)
                rb->SetConstraints(engine::RigidbodyConstraints::None);
        }

        for (std::size_t i = 0; i < events_.size(); ++i) {
            if (GrabbableEvents* e = events_[i].Get()) e->OnRelease();
        }

        // Put back after OnRelease, so add-ons can still read the pose that was used during the
        // hold.
        SelectedHandPose = initialHandPose_;
        CustomHandPose = initialCustomHandPose_;
        handPoseType = initialHandPoseType_;

        // The throw comes last, on a body that has its normal settings again. It needs the
        // caller's consent as well as the object's own setting.
        if (rb && addControllerVelocity && AddControllerVelocityOnDrop &&
            GrabPhysics != GrabPhysicsType::None) {
            Vector3 velocity = droppedBy->GetGrabberAveragedVelocity();
            Vector3 angular = droppedBy->GetGrabberAveragedAngularVelocity();
            // A hand with a body adds that body's speed to its averaged one. An average of 2 m/s
            // forward plus a body moving at 1 m/s gives 3 m/s, which Release turns into 4.5 with a
            // ThrowForceMultiplier of 1.5.
            if (auto* handBody = droppedBy->GetComponent<engine::Rigidbody>()) {
                velocity += handBody->Velocity();
                angular += handBody->AngularVelocity();
            }
            // An object that has been switched off, perhaps by an OnRelease handler, is let go but
            // not thrown.
            if (gameObject().ActiveInHierarchy()) Release(velocity, angular);
        }
    } else if (heldByGrabbers_->size() > 1) {
        if (droppedBy) droppedBy->DidDrop();
        // The primary hand keeps its hold, joint and pose; just the second hand and its grab point
        // go. A null hand makes this remove one stale entry at most.
        RemoveGrabber(droppedBy);
        secondaryGrabPoint_.Reset();
    }
    // The list decides in the end: if two hands held the object and the second one left, one entry
    // remains and the object stays held.
    BeingHeld = !heldByGrabbers_->empty();
}

void Grabbable::DropItem(bool addControllerVelocity, bool resetParent) {
    // Drops on behalf of the primary hand. This may be null when no listed hand reports holding
    // the object, in which case the primary branch is not taken.
    DropItem(GetPrimaryGrabber(), addControllerVelocity, resetParent);
}

void Grabbable::DropItem(Grabber* droppedBy) {
    // The plain form for a hand that lets go: with a throw, and back to the original parent.
    DropItem(droppedBy, true, true);
}

// Takes out the given hand, if listed, and then clears up one leftover. Null is allowed and does
// the clearing alone.
void Grabbable::RemoveGrabber(Grabber* grabber) {
    if (!heldByGrabbers_) {
        heldByGrabbers_.emplace();
        return;
    }
    auto& list = *heldByGrabbers_;
    if (grabber) {
        auto it = std::find(list.begin(), list.end(), engine::Ref<Grabber>(grabber));
        if (it != list.end()) list.erase(it);
    }
    // One stale entry (a hand that holds nothing, or something else) goes per call.
    int stale = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        Grabber* g = list[i].Get();
        // A later match overwrites an earlier one, so the last stale entry goes. With stale
        // entries at 0 and 2, this call removes 2 and the next removes 0. Erasing after the loop
        // keeps the indices valid while it runs.
        if (!g || !g->HeldGrabbable || g->HeldGrabbable.Get() != this) stale = static_cast<int>(i);
    }
    if (stale >= 0) list.erase(list.begin() + stale);
}

void Grabbable::Release(Vector3 velocity, Vector3 angularVelocity) {
    // A hand whose tracking failed can report NaN or infinite speeds in any component, and one
    // such value in a body's velocity sends it out of the world.
    const Vector3 thrown = velocity * ThrowForceMultiplier;
    // Checked after the multiplication, so a product that overflows is caught too. One bad value
    // cancels both parts of the throw, and the body keeps the motion it has.
    if (!Finite(thrown) || !Finite(angularVelocity)) return;
    SetRigidVelocity(thrown);
    SetRigidAngularVelocity(angularVelocity);
}

void Grabbable::SetRigidVelocity(Vector3 velocity) {
    // Does nothing without a body or on a kinematic one, so callers need not check first.
    if (engine::Rigidbody* rb = rigid_.Get(); rb && !rb->IsKinematic()) rb->SetVelocity(velocity);
}

void Grabbable::SetRigidAngularVelocity(Vector3 angularVelocity) {
    if (engine::Rigidbody* rb = rigid_.Get(); rb && !rb->IsKinematic())
        rb->SetAngularVelocity(angularVelocity);
}

// --- hands ---

Grabber* Grabbable::GetPrimaryGrabber() {
    // The primary hand is the first in the list that itself reports holding this object. As new
    // hands are added at the end, the first to grab stays primary until it leaves, and hands that
    // have moved on are passed over.
    if (!heldByGrabbers_) return nullptr;
    for (const auto& ref : *heldByGrabbers_) {
        Grabber* g = ref.Get();
        if (g && g->HeldGrabbable.Get() == this) return g;
    }
    return nullptr;
}

void Grabbable::AddValidGrabber(Grabber* grabber) {
    if (!grabber) return;
    engine::Ref<Grabber> ref(grabber);
    // Keeps the list free of duplicates, which lets RemoveValidGrabber stop after a single erase.
    if (std::find(validGrabbers_.begin(), validGrabbers_.end(), ref) == validGrabbers_.end())
        validGrabbers_.push_back(ref);
}

void Grabbable::RemoveValidGrabber(Grabber* grabber) {
    auto it =
        std::find(validGrabbers_.begin(), validGrabbers_.end(), engine::Ref<Grabber>(grabber));
    if (it != validGrabbers_.end()) validGrabbers_.erase(it);
}

Grabber* Grabbable::GetClosestGrabber() {
    // The last present hand within range in list order, not the nearest: callers rely on it.
    Grabber* result = nullptr;
    const Vector3 grabPosition = GetGrabPointPosition();
    for (const auto& ref : validGrabbers_) {
        Grabber* g = ref.Get();
        // With hands at 0.1 m and 0.5 m listed in that order, the second is returned. A distance
        // that is not a number fails the comparison, so such a hand is skipped.
        if (g && Vector3::Distance(g->transform().Position(), grabPosition) < 9999.0f) result = g;
    }
    return result;
}

ControllerHandSide Grabbable::GetControllerHand(Grabber* grabber) const {
    return grabber ? grabber->HandSide : ControllerHandSide::None;
}

// --- per frame ---

void Grabbable::Update() {
    if (!BeingHeld) return;
    // Held according to the flag but without a list, which can happen when the flag was set from
    // outside. The drop then simply clears it.
    if (!heldByGrabbers_) {
        DropItem(nullptr, true, true);
        return;
    }
    for (auto it = collisions.begin(); it != collisions.end(); ++it) {
        engine::Collider* c = it->Get();
        if (!c || !c->Enabled() || !c->gameObject().ActiveInHierarchy()) {
            // Erasing invalidates the iterator, so the loop stops after one. Further dead
            // colliders go in later frames, or when FixedUpdate empties the list.
            collisions.erase(it);
            break;
        }
    }
    cachedPrimaryGrabber_ = GetPrimaryGrabber();

    const float now = engine::Time::CurrentTime();
    if (collisions.empty()) {
        // Despite the similar names, this is a running duration while lastCollisionSeconds is a
        // point in time. Half a second without contact reads as 0.5 here and starts again from 0
        // at the next touch.
        lastNoCollisionSeconds += engine::Time::DeltaTime();
    } else {
        lastCollisionSeconds = now;
        lastNoCollisionSeconds = 0.0f;
    }

    const Vector3 position = transform().Position();
    // A jump of more than 0.1 m between two frames counts as a teleport; at 90 frames a second
    // that would take over 9 m/s. For the next 0.2 s the break distance is not enforced, so hand
    // and object can come together again.
    if (Vector3::Distance(position, previousPosition_) > 0.1f) lastTeleportTime_ = now;
    recentlyTeleported_ = now - lastTeleportTime_ < 0.2f;

    // A drop below changes the list: walk a copy, kept between frames so holding allocates
    // nothing.
    holdersWalk_.assign(heldByGrabbers_->begin(), heldByGrabbers_->end());
    for (const auto& ref : holdersWalk_) {
        Grabber* g = ref.Get();
        if (!g) continue;
        // A BreakDistance of 0 switches the test off. With 0.5, a hand exactly 0.5 m from the grab
        // point keeps its hold and one slightly farther away loses it.
        if (!recentlyTeleported_ && BreakDistance > 0.0f &&
            Vector3::Distance(g->transform().Position(), GetGrabPointPosition()) > BreakDistance) {
            engine::Debug::Log("Break Distance Exceeded. Dropping item.", this);
            DropItem(g, true, true);
            // At most one hand is dropped per frame. The walk ends here because the drop may have
            // changed the role of the others, which are looked at again in the next frame.
            break;
        }
        // Applies the rule of IsGrabbable during the hold as well: when the required object is let
        // go, this one follows, provided that it carries a configurable joint.
        if (OtherGrabbableMustBeGrabbed && !OtherGrabbableMustBeGrabbed->BeingHeld &&
            GetComponent<engine::ConfigurableJoint>()) {
            DropItem(g, true, true);
            break;
        }
        ForwardInput(g);
    }
    // Clearing lets go of the references but keeps the memory for the next frame.
    holdersWalk_.clear();

    // Tried again each frame until the model has been parented, as the hand may still be some way
    // from the object when the grab starts.
    if (ParentHandModel && !didParentHands_) CheckParentHandModel(GetPrimaryGrabber());
    if (TwoHandedRotation == TwoHandedRotationType::LookAtSecondary &&
        GrabPhysics == GrabPhysicsType::PhysicsJoint)
        UpdateSecondaryLookAt();
    // Stored at the very end, so the next frame's teleport test also sees moves made during this
    // one.
    previousPosition_ = transform().Position();
}

void Grabbable::ForwardInput(Grabber* grabber) {
    // Called once for each holding hand, so with two hands an add-on gets OnGrip and OnTrigger
    // twice per frame, once with the values of each side.
    if (events_.empty() || !input_) return;
    const InputBridge& in = *input_;
    const ControllerHandSide hand = grabber->HandSide;
    if (hand == ControllerHandSide::None) return;
    const bool right = hand == ControllerHandSide::Right;
    const float grip = right ? in.RightGrip : in.LeftGrip;
    const float trigger = right ? in.RightTrigger : in.LeftTrigger;
    const bool triggerUp = right ? in.RightTriggerUp : in.LeftTriggerUp;
    const bool triggerDown = right ? in.RightTriggerDown : in.LeftTriggerDown;
    // Button 1 is A on the right and X on the left, button 2 is B or Y, so add-ons need not know
    // which hand holds the object.
    const bool b1 = right ? in.AButton : in.XButton;
    const bool b1Down = right ? in.AButtonDown : in.XButtonDown;
    const bool b1Up = right ? in.AButtonUp : in.XButtonUp;
    const bool b2 = right ? in.BButton : in.YButton;
    const bool b2Down = right ? in.BButtonDown : in.YButtonDown;
    const bool b2Up = right ? in.BButtonUp : in.YButtonUp;
    for (std::size_t i = 0; i < events_.size(); ++i) {
        GrabbableEvents* e = events_[i].Get();
        if (!e) continue;
        // The analogue values are sent in every frame, 0 included. The Down and Up calls follow
        // the matching input flags, and OnButton1 and OnButton2 repeat for as long as the button
        // is pressed.
        e->OnGrip(grip);
        e->OnTrigger(trigger);
        if (triggerUp) e->OnTriggerUp();
        if (triggerDown) e->OnTriggerDown();
        if (b1) e->OnButton1();
        if (b1Down) e->OnButton1Down();
        if (b1Up) e->OnButton1Up();
        if (b2) e->OnButton2();
        if (b2Down) e->OnButton2Down();
        if (b2Up) e->OnButton2Up();
    }
}

// --- per physics step ---

void Grabbable::FixedUpdate() {
    // Runs before the held test because a remote pull belongs to an object that is not held yet.
    // If it ends in a grab, the new hold is already moved in this same step.
    if (remoteGrabbing_) UpdateRemoteGrab();
    if (!BeingHeld) return;
    // Contacts are gathered anew: OnCollisionStay enters those that persist. The follow code below
    // therefore finds the list empty and has to judge recent contact by the time stamp in
    // RecentlyCollided.
    if (!collisions.empty()) collisions.clear();
    switch (GrabPhysics) {
        case GrabPhysicsType::PhysicsJoint:
            UpdatePhysicsJoints();
            break;
        case GrabPhysicsType::Kinematic:
            UpdateKinematicPhysics();
            break;
        case GrabPhysicsType::FixedJoint:
            UpdateFixedJoints();
            break;
        case GrabPhysicsType::Velocity:
            UpdateVelocityPhysics();
            break;
        case GrabPhysicsType::None:
            break;
    }
}

// --- contacts ---

void Grabbable::OnCollisionEnter(const engine::Collision& collision) {
    // The validity test has a side effect, as it may switch off collision with the player's
    // capsule. The order here limits that to objects being held.
    if (!BeingHeld || !IsValidCollision(collision)) return;
    engine::Ref<engine::Collider> c = collision.collider;
    if (c && std::find(collisions.begin(), collisions.end(), c) == collisions.end())
        collisions.push_back(c);
}

void Grabbable::OnCollisionStay(const engine::Collision& collision) {
    if (!BeingHeld) return;
    // Goes through the single contacts rather than the one collider of the collision, and refills
    // the list that FixedUpdate has emptied.
    for (const auto& contact : collision.contacts) {
        if (!BeingHeld) return;
        engine::Collider* other = contact.otherCollider.Get();
        if (!other || !IsValidCollision(other)) continue;
        engine::Ref<engine::Collider> ref(other);
        if (std::find(collisions.begin(), collisions.end(), ref) == collisions.end())
            collisions.push_back(ref);
    }
}

void Grabbable::OnCollisionExit(const engine::Collision& collision) {
    if (!BeingHeld) return;
    auto it = std::find(collisions.begin(), collisions.end(), collision.collider);
    // One erase is enough, since both callbacks above check for duplicates before adding.
    if (it != collisions.end()) collisions.erase(it);
}

bool Grabbable::IsValidCollision(const engine::Collision& collision) {
    // A compound object touches with a child's collider as well as its own: each one that met
    // the player's capsule stops pushing it.
    if (engine::Collider* other = collision.collider.Get()) {
        // Works on the colliders that really touched, children included, whereas the overload
        // below knows just the collider on this object.
        if (auto* cc = other->GetComponent<engine::CharacterController>()) {
            for (const auto& contact : collision.contacts) {
                if (engine::Collider* ours = contact.thisCollider.Get())
                    engine::Physics::IgnoreCollision(ours, cc, true);
            }
        }
    }
    // The verdict itself, by name and by capsule, is left to the other overload, so the rules
    // stand in one place.
    return IsValidCollision(collision.collider.Get());
}

bool Grabbable::IsValidCollision(engine::Collider* collider) {
    if (!collider) return false;
    const std::string& name = collider->transform().Name();
    // Matches a part of the name with case respected, so both Clip and ClipHolder are left out.
    // These objects still collide; they are just not counted as contacts.
    if (Contains(name, "Projectile") || Contains(name, "Bullet") || Contains(name, "Clip") ||
        Contains(name, "Joint"))
        return false;
    // A held object must not shove the player's own capsule about: the pair stops colliding
    // for good.
    if (auto* cc = collider->GetComponent<engine::CharacterController>()) {
        if (engine::Collider* ours = col_.Get()) engine::Physics::IgnoreCollision(ours, cc, true);
        return false;
    }
    return true;
}

// --- other operations ---

void Grabbable::ResetParent() {
    // Keeps the world pose, so the object does not jump when it leaves the hand.
    transform().SetParent(originalParent_.Get(), true);
}

void Grabbable::ResetScale() {
    transform().SetLocalScale(OriginalScale);
}

void Grabbable::UpdateOriginalParent() {
    // Both forms change what later drops return to; neither moves the object now.
    originalParent_ = transform().Parent();
}

void Grabbable::UpdateOriginalParent(Transform* newParent) {
    originalParent_ = newParent;
}

void Grabbable::DestroyRigidbody() {
    // Looks on this object alone, so a body borrowed from the parent through rigid_ is never
    // destroyed.
    if (engine::Rigidbody* rb = GetComponent<engine::Rigidbody>()) engine::Object::Destroy(rb);
}

void Grabbable::RebuildRigidbody() {
    engine::Rigidbody* rb = rigid_.Get();
    // Uses the known body if there is one and adds a new one otherwise. In both cases the values
    // saved in Awake are written again; constraints are not among them.
    if (!rb) {
        rb = gameObject().AddComponent<engine::Rigidbody>();
        rigid_ = rb;
    }
    rb->SetMass(initialMass_);
    rb->SetDrag(initialDrag_);
    rb->SetAngularDrag(initialAngularDrag_);
    rb->SetUseGravity(usedGravity_);
    rb->SetIsKinematic(wasKinematic_);
    rb->SetInterpolation(initialInterpolation_);
    rb->SetCollisionDetectionMode(initialCollisionMode_);
    rb->SetMaxAngularVelocity(25.0f);
}

VexaPlayerController* Grabbable::GetVexaPlayerController() {
    // The search runs on first use and again if the player found earlier is gone; the result may
    // be null when there is none.
    if (!player_) player_ = VexaPlayerController::Find();
    return player_.Get();
}

Vector3 Grabbable::GetGrabPosition() {
    return GetGrabPointPosition();
}

}  // namespace Vexa
