/*
 * Moves a physical hand towards a tracked target by setting its rigidbody's velocities, and
 * decides when the hand's colliders may touch things. In HandPhysics, Start detaches the hand from
 * its parent and leaves AttachTo there as the target; FixedUpdate chases it, while Update handles
 * visuals, snapping back and changes of grip. Player movement events wrap each move in a lock and
 * an unlock so that the hand travels along with the player. HandCollision is a separate component
 * with its own collider list, which it switches each frame by finger pose and grab state.
 */
#include "core/grab/hands/hand_physics.h"

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/grab/hands/hand_controller.h"
#include "core/grab/remote_grabber.h"
#include "core/rig/player_rotation.h"
#include "core/rig/player_teleport.h"
#include "core/rig/smooth_locomotion.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/physic_material.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

using engine::Quaternion;
using engine::Transform;
using engine::Vector3;

namespace {

// Largest change of the hand's velocity, and of its angular velocity, in one physics step.
constexpr float kMaxVelocityChange = 5.0f;
constexpr float kMaxAngularVelocityChange = 20.0f;

}  // namespace

bool HandPhysics::HoldingObject() const {
    return ThisGrabber && ThisGrabber->HeldGrabbable;
}

// The order matters: AttachTo must take over the hand's parent and pose before the last line
// detaches the hand. From then on the parent moves AttachTo, and the hand has to catch up.
void HandPhysics::Start() {
    rigid_ = GetComponent<engine::Rigidbody>();
    joint_ = GetComponent<engine::Joint>();
    line_ = GetComponent<engine::LineRenderer>();

    // A target assigned beforehand is reused, but it too is moved under the hand's parent and onto
    // the hand's pose.
    if (!AttachTo) AttachTo = &engine::GameObject::Create("AttachToTransform")->transform();
    AttachTo->SetParent(transform().Parent());
    AttachTo->SetPositionAndRotation(transform().Position(), transform().Rotation());
    auto* attachBody = AttachTo->gameObject().AddComponent<engine::Rigidbody>();
    attachBody->SetUseGravity(false);
    // A kinematic body is not pushed by forces or contacts, so the target stays where its parent
    // puts it.
    attachBody->SetIsKinematic(true);
    attachBody->SetConstraints(engine::RigidbodyConstraints::FreezeAll);

    // The hand follows by velocity only.
    if (joint_) engine::Object::Destroy(joint_.Get());

    if (HandModel) {
        // Remembered because Update gives HandModelOffset this same local pose under the grabber's
        // graphics while an item is held.
        handModelLocalPosition_ = HandModel->LocalPosition();
        handModelLocalEuler_ = HandModel->LocalEulerAngles();
    }

    for (engine::Collider* collider : GetComponentsInChildren<engine::Collider>()) {
        // Triggers and colliders that are disabled at this moment stay out of the list, so the
        // later enabling, disabling and ignoring never affects them.
        if (collider->IsTrigger() || !collider->Enabled()) continue;
        if (ColliderMaterial) collider->SetMaterial(ColliderMaterial);
        handColliders_.emplace_back(collider);
    }
    // Starting j at i + 1 visits each pair once: three colliders give 0-1, 0-2 and 1-2. Without
    // this, overlapping parts of the same hand would push each other apart.
    for (std::size_t i = 0; i < handColliders_.size(); ++i) {
        for (std::size_t j = i + 1; j < handColliders_.size(); ++j) {
            engine::Physics::IgnoreCollision(handColliders_[i].Get(), handColliders_[j].Get());
        }
    }

    savedParent_ = transform().Parent();
    transform().SetParent(nullptr);
}

// Swaps between two sets of grabbers: the physical hand's own are on while the other set is off,
// and the reverse. Each reference may be unset.
void HandPhysics::SetGrabbers(bool physical) {
    if (DisableGrabber) DisableGrabber->SetEnabled(!physical);
    if (ThisGrabber) ThisGrabber->SetEnabled(physical);
    if (ThisRemoteGrabber) {
        ThisRemoteGrabber->SetEnabled(physical);
        if (DisableRemoteGrabber) DisableRemoteGrabber->SetEnabled(!physical);
    } else if (!physical && DisableRemoteGrabber) {
        // Without a remote grabber of its own, the physical hand leaves the other one alone when
        // it is enabled, since nothing would replace it. On disabling, the other is still switched
        // on.
        DisableRemoteGrabber->SetEnabled(true);
    }
}

void HandPhysics::OnEnable() {
    SetGrabbers(true);
    // Smooth moves keep only the hand's offset from AttachTo. Rotations and teleports parent the
    // hand to AttachTo for their duration, so its rotation is carried along as well.
    SmoothLocomotion::OnBeforeMove.Subscribe(this, [this] { LockOffset(); });
    SmoothLocomotion::OnAfterMove.Subscribe(this, [this] { UnlockOffset(); });
    PlayerRotation::OnBeforeRotate.Subscribe(this, [this] { LockLocalPosition(); });
    PlayerRotation::OnAfterRotate.Subscribe(this, [this] { UnlockLocalPosition(); });
    PlayerTeleport::OnBeforeTeleport.Subscribe(this, [this] { LockLocalPosition(); });
    PlayerTeleport::OnAfterTeleport.Subscribe(this, [this] { UnlockLocalPosition(); });
}

void HandPhysics::OnDisable() {
    SetGrabbers(false);
    // The callbacks capture this component, so every subscription made in OnEnable is removed here
    // under the same owner. Otherwise a disabled hand would still be moved, and enabling it again
    // would add second callbacks.
    SmoothLocomotion::OnBeforeMove.UnsubscribeAll(this);
    SmoothLocomotion::OnAfterMove.UnsubscribeAll(this);
    PlayerRotation::OnBeforeRotate.UnsubscribeAll(this);
    PlayerRotation::OnAfterRotate.UnsubscribeAll(this);
    PlayerTeleport::OnBeforeTeleport.UnsubscribeAll(this);
    PlayerTeleport::OnAfterTeleport.UnsubscribeAll(this);
}

void HandPhysics::Update() {
    Transform* graphics = ThisGrabber ? ThisGrabber->HandsGraphics.Get() : nullptr;
    // While an item is held, the visible model hangs on the grabber's graphics in its saved pose;
    // otherwise it returns to HandModel with no offset.
    if (HoldingObject()) {
        if (HandModelOffset && graphics) {
            HandModelOffset->SetParent(graphics, false);
            HandModelOffset->SetLocalPosition(handModelLocalPosition_);
            HandModelOffset->SetLocalEulerAngles(handModelLocalEuler_);
        }
    } else if (HandModelOffset && HandModel) {
        HandModelOffset->SetParent(HandModel.Get(), false);
        HandModelOffset->SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
    }

    if (line_ && AttachTo) {
        // The line between the hand and its target shows only when they are more than 5 cm apart,
        // for example when a wall holds the hand back.
        const bool apart = Vector3::Distance(transform().Position(), AttachTo->Position()) > 0.05f;
        line_->SetEnabled(apart);
        if (apart) {
            line_->SetPositionCount(2);
            line_->SetPosition(0, transform().Position());
            line_->SetPosition(1, AttachTo->Position());
        }
    }

    // An item flying to the hand in a remote grab must not be knocked away by it.
    Grabbable* flying = ThisGrabber ? ThisGrabber->RemoteGrabbingGrabbable() : nullptr;
    // The previous item is dealt with before a new one is recorded, because there is room to
    // remember only one. If a second item starts flying, the first gets its collisions back here
    // unless it is now held.
    if (remoteIgnoredGrabbable_ && flying != remoteIgnoredGrabbable_.Get()) {
        // An item that has arrived and is being held stays ignored; restoring its collisions now
        // would make the hand push against what it holds.
        if (!ThisGrabber || ThisGrabber->HeldGrabbable.Get() != remoteIgnoredGrabbable_.Get()) {
            IgnoreGrabbableCollisions(remoteIgnoredGrabbable_.Get(), false);
        }
        remoteIgnoredGrabbable_ = nullptr;
    }
    if (flying && flying != remoteIgnoredGrabbable_.Get()) {
        IgnoreGrabbableCollisions(flying, true);
        remoteIgnoredGrabbable_ = flying;
    }

    if (!AttachTo) return;
    if (SnapBackDistance > 0.0f &&
        Vector3::Distance(transform().Position(), AttachTo->Position()) > SnapBackDistance) {
        // Only the position jumps. The rotation still catches up through the angular velocity set
        // in FixedUpdate.
        transform().SetPosition(AttachTo->Position());
    }

    if (!AttachTo->gameObject().ActiveSelf()) {
        transform().SetParent(AttachTo.Get(), false);
        transform().SetLocalPositionAndRotation(Vector3::zero, Quaternion::identity);
        return;
    }
    const bool holding = HoldingObject();
    // Acts only on a change since the last Update, so the grab and release handlers run once per
    // change and not on every frame of a hold.
    if (holding != wasHolding_) {
        if (holding) {
            OnGrabbedObject(ThisGrabber->HeldGrabbable.Get());
        } else {
            // The grabber no longer refers to the item by now, so the one remembered at the grab
            // is passed.
            OnReleasedObject(heldGrabbable_.Get());
        }
    }
    wasHolding_ = holding;
}

void HandPhysics::FixedUpdate() {
    engine::Rigidbody* body = rigid_.Get();
    if (!body || !AttachTo) return;
    Grabbable* held = ThisGrabber ? ThisGrabber->HeldGrabbable.Get() : nullptr;
    // When the held item has the hands parented to it, the hand is moved straight to the target
    // pose, and the velocity steps below are skipped.
    if (held && held->DidParentHands()) {
        body->MovePosition(AttachTo->Position());
        body->MoveRotation(AttachTo->Rotation());
        return;
    }
    const float step = engine::Time::FixedDeltaTime();
    // The further the hand lags, the faster it should go: with a gain of 1500 and a step of 0.02
    // s, a gap of 0.1 m asks for 3 m/s. The change per step is capped, so a target of 12 is
    // reached from rest as 5, 10, 12.
    const Vector3 target = (AttachTo->Position() - transform().Position()) * HandVelocity * step;
    body->SetVelocity(Vector3::MoveTowards(body->Velocity(), target, kMaxVelocityChange));

    // This is the world-space rotation that, applied to the hand's current one, gives AttachTo's.
    // Swapping the factors would give an axis in the hand's own space, while the angular velocity
    // is set in world space.
    const Quaternion error = AttachTo->Rotation() * Quaternion::Inverse(transform().Rotation());
    float angle = 0.0f;
    Vector3 axis;
    error.ToAngleAxis(angle, axis);
    // The shorter way round: 270 degrees one way is 90 the other.
    if (angle > 180.0f) angle -= 360.0f;
    // With no angle left the axis has no useful direction, so the angular velocity is left as it
    // is.
    if (angle != 0.0f) {
        // At a step of 0.02 s the factor 60 * step is 1.2, so an error of 10 degrees gives a spin
        // of length 12. A negative angle from the line above turns the spin the other way round
        // the same axis.
        const Vector3 spin = axis * angle * 60.0f * step;
        body->SetAngularVelocity(
            Vector3::MoveTowards(body->AngularVelocity(), spin, kMaxAngularVelocityChange));
    }
}

void HandPhysics::OnGrabbedObject(Grabbable* grabbable) {
    // Kept here because the release handler needs the item after the grabber has let go of it.
    heldGrabbable_ = grabbable;
    if (DisableHandCollidersOnGrab) {
        DisableHandColliders();
    } else {
        // The hand can still touch everything else while it holds this item.
        IgnoreGrabbableCollisions(grabbable, true);
    }
}

void HandPhysics::OnReleasedObject(Grabbable* /*grabbable*/) {
    if (!heldGrabbable_) return;
    if (DisableHandCollidersOnGrab) {
        EnableHandColliders();
    } else {
        // The item is passed on before the field is cleared below; the routine later compares it
        // with whatever the field holds by then.
        StartRoutine(RestoreCollisionsAfterRelease(heldGrabbable_));
    }
    heldGrabbable_ = nullptr;
}

// The reference is taken by value because the routine outlives the call that started it; bound to
// heldGrabbable_ itself, it would find the field already cleared after the wait.
engine::Routine HandPhysics::RestoreCollisionsAfterRelease(engine::Ref<Grabbable> released) {
    // The pause gives the item a moment to leave the hand. Colliding again at once, while the two
    // still overlap, would throw the item away from the hand.
    co_await engine::WaitForSeconds(0.1f);
    // Taken again meanwhile: it is held, so its collisions stay ignored until it is let go.
    if (released && released != heldGrabbable_) IgnoreGrabbableCollisions(released.Get(), false);
}

void HandPhysics::EnableHandColliders() {
    for (const auto& collider : handColliders_) {
        if (collider && !collider->Enabled()) collider->SetEnabled(true);
    }
}

void HandPhysics::DisableHandColliders() {
    for (const auto& collider : handColliders_) {
        if (collider && collider->Enabled()) collider->SetEnabled(false);
    }
}

// Sets the state for every combination of the item's colliders and the hand's: two against three
// means six calls. Passing false undoes an earlier true, and a null item is skipped.
void HandPhysics::IgnoreGrabbableCollisions(Grabbable* grabbable, bool ignore) {
    if (!grabbable) return;
    for (engine::Collider* theirs : grabbable->GetComponentsInChildren<engine::Collider>()) {
        for (const auto& ours : handColliders_) {
            if (ours) engine::Physics::IgnoreCollision(theirs, ours.Get(), ignore);
        }
    }
}

bool HandPhysics::IsValidCollision(const engine::Collider* /*collider*/) const {
    return true;
}

// Stores the hand's position in AttachTo's local space before a move. If AttachTo goes from x = 1
// to x = 3 without turning, a hand at 1.1 is put at 3.1 by UnlockOffset, keeping its lag instead
// of being left behind.
void HandPhysics::LockOffset() {
    if (AttachTo) lockedOffset_ = AttachTo->InverseTransformPoint(transform().Position());
}

void HandPhysics::UnlockOffset() {
    if (!AttachTo) return;
    const Vector3 target = AttachTo->TransformPoint(lockedOffset_);
    // Differences of up to half a millimetre are ignored, so a move that changes next to nothing
    // does not set the position again.
    if (Vector3::Distance(transform().Position(), target) > 0.0005f)
        transform().SetPosition(target);
}

// As a child of AttachTo, the hand keeps its relative pose while the player turns or teleports.
// Each lock needs its unlock before the next one, or AttachTo itself would be saved as the parent
// to return to.
void HandPhysics::LockLocalPosition() {
    savedParent_ = transform().Parent();
    if (AttachTo) transform().SetParent(AttachTo.Get());
}

void HandPhysics::UnlockLocalPosition() {
    // After Start the hand normally has no parent, so this usually makes it free-standing again.
    transform().SetParent(savedParent_.Get());
}

void HandCollision::Start() {
    for (engine::Collider* collider : GetComponentsInChildren<engine::Collider>(true)) {
        // Unlike HandPhysics, this does not leave out disabled colliders, since Update switches
        // them on and off itself.
        if (!collider->IsTrigger()) handColliders_.emplace_back(collider);
    }
}

void HandCollision::Update() {
    if (!EnableHandCollision) return;
    const bool grabbing = HandGrabber && HandGrabber->HoldingItem();
    HandController* hand = HandControl.Get();
    // Grip 0.95 with point 0.05 is a fist; grip 0.95 with point 0.95 is pointing, tested below;
    // grip 0.95 with point 0.5 is neither. The two poses can never hold at once.
    MakingFist = hand && hand->GripAmount > 0.9f && hand->PointAmount < 0.1f;
    // Without a hand controller both amounts read as zero, so neither pose applies and only the
    // all-poses or during-grab settings can turn the colliders on.
    PointAmount = hand ? hand->PointAmount : 0.0f;
    GripAmount = hand ? hand->GripAmount : 0.0f;
    const bool pointing = hand && PointAmount > 0.9f && GripAmount > 0.9f;
    // Without a grabber there is no drop to wait out.
    const bool justDropped =
        HandGrabber && engine::Time::CurrentTime() - HandGrabber->LastDropTime < 0.5f;
    // Blocking overrides every setting below, including all poses. After a drop at 10.0 s the
    // colliders are still off at 10.4 s and may come on from 10.5 s, so the dropped item can get
    // clear of the hand.
    const bool blocked = (grabbing && !EnableCollisionDuringGrab) || justDropped;
    // One permitted reason is enough. When collision during a grab is allowed, holding an item
    // turns the colliders on whatever the fingers do.
    const bool on =
        !blocked &&
        ((EnableCollisionDuringGrab && grabbing) || (EnableCollisionOnPoint && pointing) ||
         (EnableCollisionOnFist && MakingFist) || EnableCollisionOnAllPoses);
    for (const auto& collider : handColliders_) {
        if (collider) collider->SetEnabled(on);
    }
}

// The two collider methods are registered as operations beside the fields. Calling one twice in a
// row changes nothing the second time, as each checks a collider's state before setting it.
VEXA_COMPONENT(HandPhysics, engine::Behaviour) {
    type.Field("AttachTo", &HandPhysics::AttachTo)
        .Doc("", "the tracked pose the hand follows; created at start when unset")
        .Field("HandVelocity", &HandPhysics::HandVelocity)
        .Doc("", "gain from position error to velocity")
        .Field("DisableHandCollidersOnGrab", &HandPhysics::DisableHandCollidersOnGrab)
        .Doc("", "while holding, switch the hand colliders off (else only ignore the held item)")
        .Field("SnapBackDistance", &HandPhysics::SnapBackDistance)
        .Doc("m",
             "beyond this distance from AttachTo the hand is moved onto it at once; 0 or less "
             "turns this off")
        .Field("ThisGrabber", &HandPhysics::ThisGrabber)
        .Doc("", "grabber of the physical hand")
        .Field("DisableGrabber", &HandPhysics::DisableGrabber)
        .Doc("", "grabber of the non-physical hand, switched off while this component is enabled")
        .Field("ThisRemoteGrabber", &HandPhysics::ThisRemoteGrabber)
        .Doc("", "remote grabber of the physical hand")
        .Field("DisableRemoteGrabber", &HandPhysics::DisableRemoteGrabber)
        .Doc("", "remote grabber switched off while this component is enabled")
        .Field("ColliderMaterial", &HandPhysics::ColliderMaterial)
        .Doc("", "given to every hand collider at start when set")
        .Field("HandModel", &HandPhysics::HandModel)
        .Doc("", "the hand model")
        .Field("HandModelOffset", &HandPhysics::HandModelOffset)
        .Doc("", "intermediate transform that carries the hand model; re-parented while holding")
        .Operation("EnableHandColliders", &HandPhysics::EnableHandColliders)
        .Operation("DisableHandColliders", &HandPhysics::DisableHandColliders);
}

VEXA_COMPONENT(HandCollision, engine::Behaviour) {
    type.Field("HandControl", &HandCollision::HandControl)
        .Doc("", "the hand whose pose decides the collision")
        .Field("HandGrabber", &HandCollision::HandGrabber)
        .Doc("", "the hand's grabber")
        .Field("EnableHandCollision", &HandCollision::EnableHandCollision)
        .Doc("", "the hand's colliders collide at all")
        .Field("EnableCollisionOnPoint", &HandCollision::EnableCollisionOnPoint)
        .Doc("", "collide while the hand points")
        .Field("EnableCollisionOnFist", &HandCollision::EnableCollisionOnFist)
        .Doc("", "collide while the hand makes a fist")
        .Field("EnableCollisionOnAllPoses", &HandCollision::EnableCollisionOnAllPoses)
        .Doc("", "collide in every pose")
        .Field("EnableCollisionDuringGrab", &HandCollision::EnableCollisionDuringGrab)
        .Doc("", "collide while the hand holds something");
}

}  // namespace Vexa
