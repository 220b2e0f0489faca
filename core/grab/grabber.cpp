/*
 * Turns one hand's grip and trigger values into grabs and drops. Start caches the neighbouring
 * components and records the resting pose of the hand model; Update then refreshes the fresh-grip
 * state, passes candidate changes on to the grabbables, and takes at most one of the grab and
 * release branches. A near candidate goes straight to GrabGrabbable, while a remote one stays
 * pending until it arrives through GrabGrabbable, is released or runs out of time. GrabGrabbable
 * fills HeldGrabbable and DidDrop empties it, so asking an item to drop does not by itself free
 * the hand.
 */
#include "core/grab/grabber.h"

#include "engine/core/scratch_pool.h"

#include "core/grab/grab_types.h"
#include "core/grab/grabbable.h"
#include "core/grab/grabbable_events.h"
#include "core/grab/grabbables_in_trigger.h"
#include "core/grab/velocity_tracker.h"
#include "core/input/input_bridge.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

// The order matters: the model's pose has to be recorded before the start item is grabbed, because
// a held item may hide or re-parent the model and ResetHandGraphics would then restore the wrong
// pose.
void Grabber::Start() {
    rigid_ = GetComponent<engine::Rigidbody>();
    grabsInTrigger_ = GetComponent<GrabbablesInTrigger>();
    joint_ = GetComponent<engine::ConfigurableJoint>();
    input_ = InputBridge::Instance();

    // A joint already on the object keeps its own settings. On a new one each drive is read, given
    // its spring and written back, so the rest of the drive stays as the joint created it.
    if (!joint_) {
        engine::ConfigurableJoint* joint = gameObject().AddComponent<engine::ConfigurableJoint>();
        joint->SetRotationDriveMode(engine::RotationDriveMode::Slerp);
        engine::JointDrive slerp = joint->SlerpDrive();
        slerp.positionSpring = 600.0f;
        joint->SetSlerpDrive(slerp);
        engine::JointDrive drive = joint->XDrive();
        drive.positionSpring = 2500.0f;
        joint->SetXDrive(drive);
        drive = joint->YDrive();
        drive.positionSpring = 2500.0f;
        joint->SetYDrive(drive);
        drive = joint->ZDrive();
        drive.positionSpring = 2500.0f;
        joint->SetZDrive(drive);
        joint_ = joint;
    }

    if (engine::Transform* graphics = HandsGraphics.Get()) {
        handsGraphicsParent_ = graphics->Parent();
        handsGraphicsLocalPosition_ = graphics->LocalPosition();
        handsGraphicsLocalRotation_ = graphics->LocalRotation();
        // Taken through world space, so the offset holds even when the model is not a direct child
        // of the grabber.
        handsGraphicsOffset_ = transform().InverseTransformPoint(graphics->Position());
        handsGraphicsOffsetRotation_ = transform().LocalEulerAngles();
    }

    if (rigid_ && rigid_->IsKinematic())
        rigid_->SetCollisionDetectionMode(engine::CollisionDetectionMode::ContinuousSpeculative);

    // Runs before the velocity tracker is looked up, so an item that asks for the hand's averaged
    // velocity during this grab gets zero unless a tracker was assigned beforehand.
    if (Grabbable* equip = EquipGrabbableOnStart.Get()) GrabGrabbable(equip);

    // An assigned tracker wins, then one on this object; only a newly added one is given this
    // hand's side.
    if (!velocityTracker) {
        velocityTracker = GetComponent<VelocityTracker>();
        if (!velocityTracker) {
            VelocityTracker* tracker = gameObject().AddComponent<VelocityTracker>();
            tracker->controllerHand = HandSide;
            velocityTracker = tracker;
        }
    }
}

void Grabber::Update() {
    if (RemoteGrabbingItem()) {
        remoteGrabTimer_ += engine::Time::DeltaTime();
        // The limit is on summed frame time: at 4.99 s a frame of 0.02 s gives 5.01 and cancels.
        if (remoteGrabTimer_ > 5.0f) CancelRemoteGrab();
    }
    UpdateFreshGrip();
    // Comes before the input checks. A notice sent from here may itself lead to a grab; the hand
    // then counts as full below, and the release check already applies to the new item in this
    // same frame.
    UpdateClosestGrabbables();
    // ForceGrab enters this branch even with a full hand. TryGrab then does nothing, and the
    // return keeps both the release input and ForceRelease from being looked at. The return also
    // stops one toggle press from grabbing and releasing in the same frame.
    if ((!HoldingItem() && InputCheckGrab()) || ForceGrab) {
        TryGrab();
        return;
    }
    if (((HoldingItem() || RemoteGrabbingItem()) && InputCheckRelease()) || ForceRelease)
        TryRelease();
}

// Two thresholds with a gap between them. With the defaults a grip of 0.5 or less re-arms, one
// above 0.9 adds time, and 0.7 does neither, so a grip that sags from 1.0 to 0.7 and closes again
// continues the old count. GrabGrabbable clears the flag too, and only opening to the release
// amount sets it again.
void Grabber::UpdateFreshGrip() {
    // The grip is the one measured whatever button the items use.
    const float grip = GetGrabInputValue(GrabButtonType::Grip);
    if (grip <= ReleaseGripAmount) {
        FreshGrip = true;
        gripHeldSeconds_ = 0.0f;
    }
    if (grip > GripAmount) gripHeldSeconds_ += engine::Time::DeltaTime();
    if (gripHeldSeconds_ > GrabCheckSeconds) FreshGrip = false;
}

void Grabber::HideHandGraphics() {
    if (engine::Transform* graphics = HandsGraphics.Get()) graphics->gameObject().SetActive(false);
}

// A hand with no side or no input source, and a button outside the three cases such as Inherit,
// reads 0, the same as a fully open hand.
float Grabber::GetGrabInputValue(GrabButtonType button) {
    const InputBridge* input = input_.Get();
    if (!input || HandSide == ControllerHandSide::None) return 0.0f;
    const bool left = HandSide == ControllerHandSide::Left;
    const float grip = left ? input->LeftGrip : input->RightGrip;
    const float trigger = left ? input->LeftTrigger : input->RightTrigger;
    switch (button) {
        case GrabButtonType::Grip:
            return grip;
        case GrabButtonType::Trigger:
            return trigger;
        case GrabButtonType::GripOrTrigger:
            return engine::Mathf::Max(grip, trigger);
        default:
            return 0.0f;
    }
}

// Passes on the press edges that the InputBridge publishes, so GripAmount and ReleaseGripAmount
// have no say in when a toggle item is taken or let go.
bool Grabber::GetGrabInputDown(GrabButtonType button) {
    const InputBridge* input = input_.Get();
    if (!input || HandSide == ControllerHandSide::None) return false;
    const bool left = HandSide == ControllerHandSide::Left;
    const bool grip = left ? input->LeftGripDown : input->RightGripDown;
    const bool trigger = left ? input->LeftTriggerDown : input->RightTriggerDown;
    switch (button) {
        case GrabButtonType::Grip:
            return grip;
        case GrabButtonType::Trigger:
            return trigger;
        case GrabButtonType::GripOrTrigger:
            return grip || trigger;
        default:
            return false;
    }
}

// The item's own setting wins, then the hand's default, then HoldDown, so the result is never
// Inherit. A null item goes straight to the default. The warning is logged on each call that falls
// through, which can be every frame while such an item is the candidate.
HoldType Grabber::ResolveHoldType(Grabbable* item) {
    if (item && item->Grabtype != HoldType::Inherit) return item->Grabtype;
    if (DefaultHoldType != HoldType::Inherit) return DefaultHoldType;
    engine::Debug::LogWarning(
        "Inherit found on both Grabber and Grabbable. Consider updating the Grabber's "
        "DefaultHoldType",
        this);
    return HoldType::HoldDown;
}

GrabButtonType Grabber::GetGrabButton(Grabbable* item) {
    if (item && item->GrabButton != GrabButtonType::Inherit) return item->GrabButton;
    if (DefaultGrabButton != GrabButtonType::Inherit) return DefaultGrabButton;
    engine::Debug::LogWarning(
        "Inherit found on both Grabber and Grabbable. Consider updating the Grabber's "
        "DefaultGrabButton",
        this);
    return GrabButtonType::Grip;
}

bool Grabber::GetInputDownForGrabbable(Grabbable* item) {
    if (!item) return false;
    const HoldType hold = ResolveHoldType(item);
    const GrabButtonType button = GetGrabButton(item);
    // Tested after the null check, so a forced grab still needs a candidate. It skips the hold
    // type, the thresholds and the fresh grip.
    if (ForceGrab) return true;
    if (hold == HoldType::Toggle) return GetGrabInputDown(button);
    if (hold == HoldType::HoldDown) {
        bool pressed = GetGrabInputValue(button) >= GripAmount;
        if (!pressed) {
            // The action is a second source, asked only when the button falls short: button 0.4
            // and action 0.95 count as pressed at the default of 0.9. For an item on the Grip
            // button the fresh-grip rule below covers this result as well.
            if (const engine::InputAction* action = GrabAction.Action())
                pressed = action->ReadValue<float>() >= GripAmount;
        }
        // A grip that closed long before the item came within reach is not a grab.
        return button == GrabButtonType::Grip ? pressed && FreshGrip : pressed;
    }
    return false;
}

bool Grabber::InputCheckGrab() {
    return GetInputDownForGrabbable(GetClosestGrabbable());
}

// Judges the item being pulled while a remote grab is pending, otherwise the held one, by that
// item's own hold type and button. A pulled item that refuses a mid-grab drop ignores the input
// here, but the time limit and ForceRelease still end the pull.
bool Grabber::InputCheckRelease() {
    Grabbable* target = RemoteGrabbingItem() ? pendingRemoteGrabbable_.Get() : HeldGrabbable.Get();
    if (!target) return false;
    const HoldType hold = ResolveHoldType(target);
    const GrabButtonType button = GetGrabButton(target);
    if (RemoteGrabbingItem() && !target->CanDropMidGrab) return false;
    if (hold == HoldType::Toggle) return GetGrabInputDown(button);
    if (hold == HoldType::HoldDown) return GetGrabInputValue(button) <= ReleaseGripAmount;
    return false;
}

Grabbable* Grabber::GetClosestGrabbable() {
    const GrabbablesInTrigger* volume = grabsInTrigger_.Get();
    if (!volume) return nullptr;
    if (Grabbable* near = volume->ClosestGrabbable.Get()) return near;
    return volume->ClosestRemoteGrabbable.Get();
}

// The result says whether a near item was handed to GrabGrabbable. Starting a remote pull gives
// false, because nothing is in the hand yet.
bool Grabber::TryGrab() {
    if (HoldingItem()) return false;
    GrabbablesInTrigger* volume = grabsInTrigger_.Get();
    if (!volume) return false;
    if (Grabbable* near = volume->ClosestGrabbable.Get()) {
        GrabGrabbable(near);
        return true;
    }
    if (Grabbable* remote = volume->ClosestRemoteGrabbable.Get(); remote && !RemoteGrabbingItem()) {
        // Set before the call, so that an item which answers at once through GrabGrabbable is
        // recognised as the pending one and let through.
        pendingRemoteGrabbable_ = remote;
        remote->GrabRemoteItem(this);
    }
    return false;
}

void Grabber::GrabGrabbable(Grabbable* item) {
    if (!item) return;
    // While a pull is pending only the pulled item is accepted. The cancel below then resets that
    // item and clears the timer before the real grab starts.
    if (RemoteGrabbingItem() && pendingRemoteGrabbable_.Get() != item) return;
    CancelRemoteGrab();
    if (HoldingItem()) {
        TryRelease();
        // An item that may not be dropped stays in the hand: taking another one now would leave
        // the old item held by a hand that no longer knows it.
        if (HoldingItem()) return;
    }
    // The holding state is set before the event and GrabItem run, so both already see a full hand.
    // With FreshGrip cleared, a hold-down item on the Grip button cannot be taken by this same
    // closed grip after a drop.
    HeldGrabbable = item;
    FreshGrip = false;
    onGrabEvent.Invoke(item);
    item->GrabItem(this);
    onAfterGrabEvent.Invoke(item);
}

// Only asks the item to drop; HeldGrabbable stays set until DidDrop runs. An item whose
// CanBeDropped is false is not asked, but a pending pull is cancelled either way.
void Grabber::TryRelease() {
    if (Grabbable* held = HeldGrabbable.Get(); held && held->CanBeDropped) held->DropItem(this);
    CancelRemoteGrab();
}

// With nothing pending this only clears the timer, so callers need no check of their own. If the
// timer kept its value, the next pull would get less than its five seconds.
void Grabber::CancelRemoteGrab() {
    if (Grabbable* pending = pendingRemoteGrabbable_.Get()) pending->ResetGrabbing();
    pendingRemoteGrabbable_.Reset();
    remoteGrabTimer_ = 0.0f;
}

void Grabber::DidDrop() {
    // Raised while HeldGrabbable is still set, so a listener can read the item from the grabber as
    // well as from the argument.
    if (Grabbable* held = HeldGrabbable.Get()) onReleaseEvent.Invoke(held);
    HeldGrabbable.Reset();
    transform().SetLocalEulerAngles(engine::Vector3::zero);
    LastDropTime = engine::Time::CurrentTime();
    CancelRemoteGrab();
    ResetHandGraphics();
}

void Grabber::ResetHandGraphics() {
    engine::Transform* graphics = HandsGraphics.Get();
    if (!graphics) return;
    graphics->gameObject().SetActive(true);
    // The parent goes first, because the recorded position and rotation are local to it.
    graphics->SetParent(handsGraphicsParent_.Get());
    graphics->SetLocalPosition(handsGraphicsLocalPosition_);
    graphics->SetLocalRotation(handsGraphicsLocalRotation_);
}

engine::Vector3 Grabber::GetGrabberAveragedVelocity() {
    return velocityTracker ? velocityTracker->GetAveragedVelocity() : engine::Vector3::zero;
}

engine::Vector3 Grabber::GetGrabberAveragedAngularVelocity() {
    return velocityTracker ? velocityTracker->GetAveragedAngularVelocity() : engine::Vector3::zero;
}

namespace {

// Tells every add-on of `item` that it became, or stopped being, a hand's candidate: the
// hand-side overload first, then the grabber overload, component by component.
template <class Hook>
void TellAddOns(Grabbable& item, Hook hook) {
    // The list is taken whole first: a hook may add or remove components.
    engine::ScratchPool<GrabbableEvents*>::Lease addOns(engine::ThreadScratch<GrabbableEvents*>());
    item.gameObject().GetComponents(*addOns);
    for (GrabbableEvents* events : *addOns) hook(*events);
}

}  // namespace

// Near and remote candidates follow the same pattern. On a change the previous item is told and
// loses this grabber even when the hand is full, while the new one is told and gains it only when
// the hand is empty.
void Grabber::UpdateClosestGrabbables() {
    GrabbablesInTrigger* volume = grabsInTrigger_.Get();
    if (!volume) return;
    const ControllerHandSide hand = HandSide;

    Grabbable* closest = volume->ClosestGrabbable.Get();
    if (closest != previousClosest_.Get()) {
        if (Grabbable* previous = previousClosest_.Get()) {
            TellAddOns(*previous, [&](GrabbableEvents& e) {
                e.OnNoLongerClosestGrabbable(hand);
                e.OnNoLongerClosestGrabbable(this);
            });
            previous->RemoveValidGrabber(this);
        }
        if (closest && !HoldingItem()) {
            TellAddOns(*closest, [&](GrabbableEvents& e) {
                e.OnBecomesClosestGrabbable(hand);
                e.OnBecomesClosestGrabbable(this);
            });
            closest->AddValidGrabber(this);
        }
    }
    // Repeated every frame, not only on a change. It gives the item its grabber back after a drop
    // when the candidate stayed the same. It also covers an item that turns from remote into near
    // candidate: the remote block below removes the grabber just added, and the next frame's call
    // restores it.
    if (closest && !HoldingItem()) closest->AddValidGrabber(this);

    Grabbable* remote = volume->ClosestRemoteGrabbable.Get();
    if (remote != previousClosestRemote_.Get()) {
        if (Grabbable* previous = previousClosestRemote_.Get()) {
            TellAddOns(*previous, [&](GrabbableEvents& e) {
                e.OnNoLongerClosestRemoteGrabbable(hand);
                e.OnNoLongerClosestRemoteGrabbable(this);
            });
            previous->RemoveValidGrabber(this);
        }
        if (remote && !HoldingItem()) {
            TellAddOns(*remote, [&](GrabbableEvents& e) {
                e.OnBecomesClosestRemoteGrabbable(hand);
                e.OnBecomesClosestRemoteGrabbable(this);
            });
            remote->AddValidGrabber(this);
        }
    }

    // Remembered even while holding: an item that became closest while the hand was full gets
    // no becomes-closest notice after the drop until the candidate changes again.
    previousClosest_ = closest;
    previousClosestRemote_ = remote;
}

// The pending item, the timers and the recorded model pose are private and not registered;
// GrabGrabbable and TryRelease are the only methods offered as operations.
VEXA_COMPONENT(Grabber, engine::Behaviour) {
    type.Field("HandSide", &Grabber::HandSide)
        .Doc("", "the hand whose inputs this grabber reads")
        .Field("DefaultHoldType", &Grabber::DefaultHoldType)
        .Doc("", "hold type used for a grabbable whose Grabtype is Inherit")
        .Field("DefaultGrabButton", &Grabber::DefaultGrabButton)
        .Doc("", "button used for a grabbable whose GrabButton is Inherit")
        .Field("GrabAction", &Grabber::GrabAction)
        .Doc("", "optional extra analogue grab input, read as a float")
        .Field("GripAmount", &Grabber::GripAmount)
        .Doc("",
             "an analogue value at or above this grabs; a grip above it ages the fresh-grip timer")
        .Field("ReleaseGripAmount", &Grabber::ReleaseGripAmount)
        .Doc("",
             "an analogue value at or below this releases a hold-down item and re-arms the fresh "
             "grip")
        .Field("GrabCheckSeconds", &Grabber::GrabCheckSeconds)
        .Doc("s", "how long a grip may stay above GripAmount and still count as fresh")
        .Field("EquipGrabbableOnStart", &Grabber::EquipGrabbableOnStart)
        .Doc("", "grabbed at the grabber's first frame")
        .Field("HandsGraphics", &Grabber::HandsGraphics)
        .Doc("",
             "the visible hand model; hidden or re-parented by grabbables while holding, restored "
             "after a drop")
        .Field("HeldGrabbable", &Grabber::HeldGrabbable)
        .Doc("", "published: the item this hand holds")
        .Field("ForceGrab", &Grabber::ForceGrab)
        .Doc("",
             "while true, the grabber tries to grab every frame whatever the inputs (set by the "
             "pinch input of the hand-tracking controller, subsystem 1)")
        .Field("ForceRelease", &Grabber::ForceRelease)
        .Doc("",
             "while true, the grabber releases on every frame on which it does not take the grab "
             "branch")
        .Field("LastDropTime", &Grabber::LastDropTime)
        .Doc("s", "published: when this hand last dropped something")
        .Field("PreviousPosition", &Grabber::PreviousPosition)
        .Doc("",
             "scratch position owned by the player's climbing component PlayerClimbing (subsystem "
             "2)")
        .Field("DummyTransform", &Grabber::DummyTransform)
        .Doc("", "follower transform created and used by PlayerClimbing")
        .Field("FreshGrip", &Grabber::FreshGrip)
        .Doc("",
             "published: the grip has not been held above GripAmount for longer than "
             "GrabCheckSeconds since it was last at or below ReleaseGripAmount; read by the "
             "grab-ring indicators (subsystem 3)")
        .Field("onGrabEvent", &Grabber::onGrabEvent)
        .Doc("", "raised with the item just before the item's grab runs")
        .Field("onAfterGrabEvent", &Grabber::onAfterGrabEvent)
        .Doc("", "raised with the item after its grab ran (the hand controller, listens)")
        .Field("onReleaseEvent", &Grabber::onReleaseEvent)
        .Doc("", "raised with the item when this hand drops it (the hand controller listens)")
        .Field("velocityTracker", &Grabber::velocityTracker)
        .Doc("", "the tracker that averages this hand's motion; found or added at the first frame")
        .Operation("GrabGrabbable", &Grabber::GrabGrabbable)
        .Operation("TryRelease", &Grabber::TryRelease);
}

}  // namespace Vexa
