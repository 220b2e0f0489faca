#pragma once

#include <cstdint>

#include "core/grab/grab_types.h"
#include "core/grab/grabbable_events.h"
#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/event_list.h"
#include "engine/core/object.h"
#include "engine/input/input_action.h"
#include "engine/math/math.h"

namespace engine {
class ConfigurableJoint;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class Grabbable;
class GrabbablesInTrigger;
class InputBridge;
class VelocityTracker;

// One hand's power to take hold of things. It sits on the object that follows the controller,
// beside a GrabbablesInTrigger (what is within reach), a kinematic body, a configurable joint and
// a VelocityTracker. Every frame it reads its hand's grip and trigger, keeps the fresh-grip
// bookkeeping, tells grabbables when they become or stop being its closest candidate, and decides
// whether to grab the closest one or to let go of what it holds. The grab and the drop themselves
// belong to the Grabbable; the grabber keeps the holding state and puts the hand model back after
// a drop.
class Grabber : public engine::Behaviour {
public:
    // --- designer settings and published state, in data order ---
    ControllerHandSide HandSide = ControllerHandSide::Left;
    // Used for a grabbable whose own setting is Inherit.
    HoldType DefaultHoldType{0};          // HoldDown
    GrabButtonType DefaultGrabButton{0};  // Grip
    // An optional extra analogue grab input, read as a float.
    engine::InputActionReference GrabAction;
    // At or above: grabs; above: ages the fresh-grip timer.
    float GripAmount = 0.9f;
    // At or below: releases a hold-down item and re-arms the fresh grip.
    float ReleaseGripAmount = 0.5f;
    // How long a grip may stay above GripAmount and still count as fresh.
    float GrabCheckSeconds = 0.5f;
    engine::Ref<Grabbable> EquipGrabbableOnStart;
    // The visible hand model: hidden or re-parented by grabbables while holding.
    engine::Ref<engine::Transform> HandsGraphics;
    engine::Ref<Grabbable> HeldGrabbable;
    // While set, tries to grab every frame whatever the inputs.
    bool ForceGrab = false;
    // While set, releases on every frame that does not grab.
    bool ForceRelease = false;
    float LastDropTime = 0.0f;
    // Scratch owned by the player's climbing.
    engine::Vector3 PreviousPosition;
    engine::Ref<engine::Transform> DummyTransform;
    // The grip has not stayed above GripAmount for longer than GrabCheckSeconds since it was
    // last at or below ReleaseGripAmount.
    bool FreshGrip = true;
    GrabbableEvent onGrabEvent;       // before the item's grab runs
    GrabbableEvent onAfterGrabEvent;  // after it ran
    GrabbableEvent onReleaseEvent;    // when this hand drops the item
    engine::Ref<VelocityTracker> velocityTracker;

    // --- read-only state ---
    bool HoldingItem() const { return static_cast<bool>(HeldGrabbable); }
    bool RemoteGrabbingItem() const { return static_cast<bool>(pendingRemoteGrabbable_); }
    Grabbable* RemoteGrabbingGrabbable() const { return pendingRemoteGrabbable_.Get(); }
    GrabbablesInTrigger* GrabsInTrigger() const { return grabsInTrigger_.Get(); }
    // The hand model's position in the grabber's space, and the grabber's own local Euler angles,
    // as they were at the first frame.
    const engine::Vector3& handsGraphicsGrabberOffset() const { return handsGraphicsOffset_; }
    const engine::Vector3& handsGraphicsGrabberOffsetRotation() const {
        return handsGraphicsOffsetRotation_;
    }

    void Start() override;
    void Update() override;

    // --- overridable steps, in slot order ---
    virtual void UpdateFreshGrip();
    virtual void HideHandGraphics();
    virtual bool GetInputDownForGrabbable(Grabbable* item);
    virtual float GetGrabInputValue(GrabButtonType button);
    virtual engine::Vector3 GetGrabberAveragedAngularVelocity();
    virtual void ResetHandGraphics();
    virtual engine::Vector3 GetGrabberAveragedVelocity();
    virtual void GrabGrabbable(Grabbable* item);
    virtual GrabButtonType GetGrabButton(Grabbable* item);
    virtual bool InputCheckGrab();
    virtual bool TryGrab();
    virtual bool InputCheckRelease();
    virtual void TryRelease();
    virtual void DidDrop();
    virtual bool GetGrabInputDown(GrabButtonType button);

    HoldType ResolveHoldType(Grabbable* item);
    // The volume's near closest candidate, else its remote one, else nullptr.
    Grabbable* GetClosestGrabbable();
    void CancelRemoteGrab();
    void UpdateClosestGrabbables();

private:
    float gripHeldSeconds_ = 0.0f;
    engine::Ref<engine::Transform> handsGraphicsParent_;
    engine::Vector3 handsGraphicsLocalPosition_;
    engine::Quaternion handsGraphicsLocalRotation_;
    engine::Ref<Grabbable> previousClosest_;
    engine::Ref<Grabbable> previousClosestRemote_;
    engine::Ref<GrabbablesInTrigger> grabsInTrigger_;
    engine::Ref<Grabbable> pendingRemoteGrabbable_;
    float remoteGrabTimer_ = 0.0f;
    engine::Vector3 handsGraphicsOffset_;
    engine::Vector3 handsGraphicsOffsetRotation_;
    engine::Ref<engine::Rigidbody> rigid_;
    engine::Ref<InputBridge> input_;
    engine::Ref<engine::ConfigurableJoint> joint_;
};

}  // namespace Vexa
