#include "core/grab/grabbable_events.h"

#include "core/grab/grabbable.h"
#include "core/grab/grabber.h"
#include "core/input/input_bridge.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

VEXA_COMPONENT(GrabbableEvents, engine::Behaviour) {}

VEXA_COMPONENT(GrabbableEditorEvents, GrabbableEvents) {
    type.Field("onGrab", &GrabbableEditorEvents::onGrab)
        .Field("onRelease", &GrabbableEditorEvents::onRelease)
        .Field("onBecomesClosestGrabbable", &GrabbableEditorEvents::onBecomesClosestGrabbable)
        .Field("onNoLongerClosestGrabbable", &GrabbableEditorEvents::onNoLongerClosestGrabbable)
        .Field("onBecomesClosestRemoteGrabbable",
               &GrabbableEditorEvents::onBecomesClosestRemoteGrabbable)
        .Field("onNoLongerClosestRemoteGrabbable",
               &GrabbableEditorEvents::onNoLongerClosestRemoteGrabbable)
        .Field("onGrip", &GrabbableEditorEvents::onGrip)
        .Field("onTrigger", &GrabbableEditorEvents::onTrigger)
        .Field("onTriggerDown", &GrabbableEditorEvents::onTriggerDown)
        .Field("onTriggerUp", &GrabbableEditorEvents::onTriggerUp)
        .Field("onButton1", &GrabbableEditorEvents::onButton1)
        .Field("onButton1Down", &GrabbableEditorEvents::onButton1Down)
        .Field("onButton1Up", &GrabbableEditorEvents::onButton1Up)
        .Field("onButton2", &GrabbableEditorEvents::onButton2)
        .Field("onButton2Down", &GrabbableEditorEvents::onButton2Down)
        .Field("onButton2Up", &GrabbableEditorEvents::onButton2Up)
        .Field("onSnapZoneEnter", &GrabbableEditorEvents::onSnapZoneEnter)
        .Field("onSnapZoneExit", &GrabbableEditorEvents::onSnapZoneExit);
}

void GrabbableEvents::Awake() {
    grab = GetComponent<Grabbable>();
    input = InputBridge::Instance();
}

void GrabbableEvents::OnGrab(Grabber* grabber) {
    thisGrabber = grabber;
}

void GrabbableEditorEvents::OnGrab(Grabber* grabber) {
    GrabbableEvents::OnGrab(grabber);
    onGrab.Invoke(grabber);
}
void GrabbableEditorEvents::OnRelease() {
    onRelease.Invoke();
}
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
