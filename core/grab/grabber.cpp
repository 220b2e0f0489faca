#include "core/grab/grabber.h"

#include "core/grab/grabbables_in_trigger.h"
#include "core/grab/velocity_tracker.h"
#include "core/input/input_bridge.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

void Grabber::Start() {}
void Grabber::Update() {}
void Grabber::UpdateFreshGrip() {}
void Grabber::HideHandGraphics() {}
bool Grabber::GetInputDownForGrabbable(Grabbable*) {
    return false;
}
float Grabber::GetGrabInputValue(GrabButtonType) {
    return 0.0f;
}
engine::Vector3 Grabber::GetGrabberAveragedAngularVelocity() {
    return velocityTracker ? velocityTracker->GetAveragedAngularVelocity() : engine::Vector3::zero;
}
void Grabber::ResetHandGraphics() {}
engine::Vector3 Grabber::GetGrabberAveragedVelocity() {
    return velocityTracker ? velocityTracker->GetAveragedVelocity() : engine::Vector3::zero;
}
void Grabber::GrabGrabbable(Grabbable*) {}
GrabButtonType Grabber::GetGrabButton(Grabbable*) {
    return DefaultGrabButton;
}
bool Grabber::InputCheckGrab() {
    return false;
}
bool Grabber::TryGrab() {
    return false;
}
bool Grabber::InputCheckRelease() {
    return false;
}
void Grabber::TryRelease() {}
void Grabber::DidDrop() {}
bool Grabber::GetGrabInputDown(GrabButtonType) {
    return false;
}
HoldType Grabber::ResolveHoldType(Grabbable*) {
    return DefaultHoldType;
}
Grabbable* Grabber::GetClosestGrabbable() {
    return nullptr;
}
void Grabber::CancelRemoteGrab() {}
void Grabber::UpdateClosestGrabbables() {}

VEXA_COMPONENT(Grabber, engine::Behaviour) {
    type.Field("HandSide", &Grabber::HandSide)
        .Field("GripAmount", &Grabber::GripAmount)
        .Field("ReleaseGripAmount", &Grabber::ReleaseGripAmount)
        .Field("GrabCheckSeconds", &Grabber::GrabCheckSeconds)
        .Field("HandsGraphics", &Grabber::HandsGraphics)
        .Field("ForceGrab", &Grabber::ForceGrab)
        .Field("ForceRelease", &Grabber::ForceRelease)
        .Field("velocityTracker", &Grabber::velocityTracker);
}

}  // namespace Vexa
