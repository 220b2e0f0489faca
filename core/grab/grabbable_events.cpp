/*
 * Passes what happens to a grabbable on to lists bound in scene data. The base component looks up
 * its Grabbable and the input bridge in Awake and stores the grabbing hand in OnGrab; its other
 * hooks are empty, and derived add-ons override the ones they need. In the editor variant each
 * override invokes its matching list directly, with no queue or filter in between. Awake has to
 * run before an add-on uses grab or input, and thisGrabber is unset until the first OnGrab.
 */
#include "core/grab/grabbable_events.h"

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

// No fields are registered: grab, thisGrabber and input are filled at run time by Awake and
// OnGrab.
VEXA_COMPONENT(GrabbableEvents, engine::Behaviour) {}

VEXA_COMPONENT(GrabbableEditorEvents, GrabbableEvents) {
    type.Field("onGrab", &GrabbableEditorEvents::onGrab)
        .Doc("", "raised with the grabber when the object is grabbed")
        .Field("onRelease", &GrabbableEditorEvents::onRelease)
        .Doc("", "raised when it is let go")
        .Field("onBecomesClosestGrabbable", &GrabbableEditorEvents::onBecomesClosestGrabbable)
        .Doc("", "raised when it becomes a hand's nearest grabbable")
        .Field("onNoLongerClosestGrabbable", &GrabbableEditorEvents::onNoLongerClosestGrabbable)
        .Doc("", "raised when it stops being a hand's nearest grabbable")
        .Field("onBecomesClosestRemoteGrabbable",
               &GrabbableEditorEvents::onBecomesClosestRemoteGrabbable)
        .Doc("", "raised when it becomes a hand's nearest remote grabbable")
        .Field("onNoLongerClosestRemoteGrabbable",
               &GrabbableEditorEvents::onNoLongerClosestRemoteGrabbable)
        .Doc("", "raised when it stops being a hand's nearest remote grabbable")
        .Field("onGrip", &GrabbableEditorEvents::onGrip)
        .Doc("", "raised every held frame with the grip amount")
        .Field("onTrigger", &GrabbableEditorEvents::onTrigger)
        .Doc("", "raised every held frame with the trigger amount")
        .Field("onTriggerDown", &GrabbableEditorEvents::onTriggerDown)
        .Doc("", "raised when the trigger goes down while held")
        .Field("onTriggerUp", &GrabbableEditorEvents::onTriggerUp)
        .Doc("", "raised when the trigger comes up while held")
        .Field("onButton1", &GrabbableEditorEvents::onButton1)
        .Doc("", "raised every held frame while button 1 is down")
        .Field("onButton1Down", &GrabbableEditorEvents::onButton1Down)
        .Doc("", "raised when button 1 goes down while held")
        .Field("onButton1Up", &GrabbableEditorEvents::onButton1Up)
        .Doc("", "raised when button 1 comes up while held")
        .Field("onButton2", &GrabbableEditorEvents::onButton2)
        .Doc("", "raised every held frame while button 2 is down")
        .Field("onButton2Down", &GrabbableEditorEvents::onButton2Down)
        .Doc("", "raised when button 2 goes down while held")
        .Field("onButton2Up", &GrabbableEditorEvents::onButton2Up)
        .Doc("", "raised when button 2 comes up while held")
        .Field("onSnapZoneEnter", &GrabbableEditorEvents::onSnapZoneEnter)
        .Doc("", "raised when it enters a snap zone")
        .Field("onSnapZoneExit", &GrabbableEditorEvents::onSnapZoneExit)
        .Doc("", "raised when it leaves a snap zone");
}

// An add-on that overrides Awake has to call this one, or grab and input stay unset.
void GrabbableEvents::Awake() {
    grab = GetComponent<Grabbable>();
    input = InputBridge::Instance();
}

void GrabbableEvents::OnGrab(Grabber* grabber) {
    thisGrabber = grabber;
}

void GrabbableEditorEvents::OnGrab(Grabber* grabber) {
    // The base call goes first so that thisGrabber already names the new hand while the onGrab
    // listeners run.
    GrabbableEvents::OnGrab(grabber);
    onGrab.Invoke(grabber);
}
// thisGrabber is not cleared here, so it still refers to the last hand after a release and cannot
// serve as a test for being held.
void GrabbableEditorEvents::OnRelease() {
    onRelease.Invoke();
}
// The lists of the closest hooks take no argument, so the hand side is dropped and a listener
// cannot tell from the call which hand it was.
void GrabbableEditorEvents::OnBecomesClosestGrabbable(ControllerHandSide) {
    onBecomesClosestGrabbable.Invoke();
}
void GrabbableEditorEvents::OnNoLongerClosestGrabbable(ControllerHandSide) {
    onNoLongerClosestGrabbable.Invoke();
}
void GrabbableEditorEvents::OnBecomesClosestRemoteGrabbable(ControllerHandSide) {
    onBecomesClosestRemoteGrabbable.Invoke();
}
void GrabbableEditorEvents::OnNoLongerClosestRemoteGrabbable(ControllerHandSide) {
    onNoLongerClosestRemoteGrabbable.Invoke();
}
void GrabbableEditorEvents::OnGrip(float gripValue) {
    onGrip.Invoke(gripValue);
}
void GrabbableEditorEvents::OnTrigger(float triggerValue) {
    onTrigger.Invoke(triggerValue);
}
void GrabbableEditorEvents::OnTriggerDown() {
    onTriggerDown.Invoke();
}
void GrabbableEditorEvents::OnTriggerUp() {
    onTriggerUp.Invoke();
}
// The button forwards keep no state: whether a call means a held button or an edge is decided by
// the caller, which picks between OnButton1, OnButton1Down and OnButton1Up.
void GrabbableEditorEvents::OnButton1() {
    onButton1.Invoke();
}
void GrabbableEditorEvents::OnButton1Down() {
    onButton1Down.Invoke();
}
void GrabbableEditorEvents::OnButton1Up() {
    onButton1Up.Invoke();
}
void GrabbableEditorEvents::OnButton2() {
    onButton2.Invoke();
}
void GrabbableEditorEvents::OnButton2Down() {
    onButton2Down.Invoke();
}
void GrabbableEditorEvents::OnButton2Up() {
    onButton2Up.Invoke();
}
void GrabbableEditorEvents::OnSnapZoneEnter() {
    onSnapZoneEnter.Invoke();
}
void GrabbableEditorEvents::OnSnapZoneExit() {
    onSnapZoneExit.Invoke();
}

}  // namespace Vexa
