#pragma once

#include "core/input/input_types.h"
#include "engine/core/behaviour.h"
#include "engine/core/event_list.h"
#include "engine/core/object.h"

namespace Vexa {

class Grabbable;
class Grabber;
class InputBridge;

// Designer-bound lists that carry one argument.
using GrabbableEvent = engine::EventList<Grabbable*>;
using GrabberEvent = engine::EventList<Grabber*>;
using FloatEvent = engine::EventList<float>;

// Base of a grabbable's add-ons: components on the same object as a Grabbable that react to it
// being grabbed, released, becoming a hand's closest candidate, and to the holding hand's
// controls. Every hook is empty here; add-ons override the ones they need. The Grabbable, the
// hands' Grabbers and the snap zones call them.
class GrabbableEvents : public engine::Behaviour {
public:
    // --- hooks, in slot order ---
protected:
    // Takes the Grabbable on this object and the input bridge.
    void Awake() override;

public:
    // A primary grab, after the grab physics were set up. Remembers the hand in thisGrabber;
    // overrides call the base first.
    virtual void OnGrab(Grabber* grabber);
    // The primary hand dropped the object (after the body was restored, before the throw).
    virtual void OnRelease() {}
    // The object became an empty hand's closest near candidate (the hand-side overload first).
    virtual void OnBecomesClosestGrabbable(ControllerHandSide /*touchingHand*/) {}
    virtual void OnBecomesClosestGrabbable(Grabber* /*touchingGrabber*/) {}
    virtual void OnNoLongerClosestGrabbable(ControllerHandSide /*touchingHand*/) {}
    virtual void OnNoLongerClosestGrabbable(Grabber* /*touchingGrabber*/) {}
    virtual void OnBecomesClosestRemoteGrabbable(ControllerHandSide /*touchingHand*/) {}
    virtual void OnBecomesClosestRemoteGrabbable(Grabber* /*theGrabber*/) {}
    virtual void OnNoLongerClosestRemoteGrabbable(ControllerHandSide /*touchingHand*/) {}
    virtual void OnNoLongerClosestRemoteGrabbable(Grabber* /*theGrabber*/) {}
    // Every frame while held, for each holding hand: its grip and trigger, 0 to 1.
    virtual void OnGrip(float /*gripValue*/) {}
    virtual void OnTrigger(float /*triggerValue*/) {}
    // The holding hand's trigger and face-button edges of this frame (button 1 is A on the right
    // hand and X on the left, button 2 is B or Y).
    virtual void OnTriggerDown() {}
    virtual void OnTriggerUp() {}
    virtual void OnButton1() {}
    virtual void OnButton1Down() {}
    virtual void OnButton1Up() {}
    virtual void OnButton2() {}
    virtual void OnButton2Down() {}
    virtual void OnButton2Up() {}
    // A snap zone took the object, or let it go.
    virtual void OnSnapZoneEnter() {}
    virtual void OnSnapZoneExit() {}

protected:
    GrabbableEvents() = default;

    engine::Ref<Grabbable> grab;
    // The hand that grabbed last.
    engine::Ref<Grabber> thisGrabber;
    engine::Ref<InputBridge> input;
};

// Turns every hook into a designer-bound list, so reactions can be wired in scene data.
class GrabbableEditorEvents : public GrabbableEvents {
public:
    GrabberEvent onGrab;
    engine::EventList<> onRelease;
    engine::EventList<> onBecomesClosestGrabbable;
    engine::EventList<> onNoLongerClosestGrabbable;
    engine::EventList<> onBecomesClosestRemoteGrabbable;
    engine::EventList<> onNoLongerClosestRemoteGrabbable;
    FloatEvent onGrip;
    FloatEvent onTrigger;
    engine::EventList<> onTriggerDown;
    engine::EventList<> onTriggerUp;
    engine::EventList<> onButton1;
    engine::EventList<> onButton1Down;
    engine::EventList<> onButton1Up;
    engine::EventList<> onButton2;
    engine::EventList<> onButton2Down;
    engine::EventList<> onButton2Up;
    engine::EventList<> onSnapZoneEnter;
    engine::EventList<> onSnapZoneExit;

    void OnGrab(Grabber* grabber) override;
    void OnRelease() override;
    // Only the hand-side overloads raise a list; the grabber overloads stay the base's.
    using GrabbableEvents::OnBecomesClosestGrabbable;
    using GrabbableEvents::OnBecomesClosestRemoteGrabbable;
    using GrabbableEvents::OnNoLongerClosestGrabbable;
    using GrabbableEvents::OnNoLongerClosestRemoteGrabbable;
    void OnBecomesClosestGrabbable(ControllerHandSide touchingHand) override;
    void OnNoLongerClosestGrabbable(ControllerHandSide touchingHand) override;
    void OnBecomesClosestRemoteGrabbable(ControllerHandSide touchingHand) override;
    void OnNoLongerClosestRemoteGrabbable(ControllerHandSide touchingHand) override;
    void OnGrip(float gripValue) override;
    void OnTrigger(float triggerValue) override;
    void OnTriggerDown() override;
    void OnTriggerUp() override;
    void OnButton1() override;
    void OnButton1Down() override;
    void OnButton1Up() override;
    void OnButton2() override;
    void OnButton2Down() override;
    void OnButton2Up() override;
    void OnSnapZoneEnter() override;
    void OnSnapZoneExit() override;
};

}  // namespace Vexa
