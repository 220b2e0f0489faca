#include "core/grab/remote_grabber.h"

#include "core/grab/grabbables_in_trigger.h"
#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

void RemoteGrabber::Start() {}
void RemoteGrabber::Update() {}
void RemoteGrabber::OnTriggerEnter(engine::Collider&) {}
void RemoteGrabber::OnTriggerExit(engine::Collider&) {}
void RemoteGrabber::ObjectHit(engine::Collider*) {}
void RemoteGrabber::RemovePreviousHitObject() {}

VEXA_ENUM(RemoteGrabCheckType, {"Trigger", 0}, {"Raycast", 1}, {"Spherecast", 2});

VEXA_COMPONENT(RemoteGrabber, engine::Behaviour) {
    type.Field("PhysicsCheckType", &RemoteGrabber::PhysicsCheckType)
        .Field("TriggerRequiresRaycast", &RemoteGrabber::TriggerRequiresRaycast)
        .Field("RaycastLength", &RemoteGrabber::RaycastLength)
        .Field("SphereCastLength", &RemoteGrabber::SphereCastLength)
        .Field("SphereCastRadius", &RemoteGrabber::SphereCastRadius)
        .Field("RemoteGrabLayers", &RemoteGrabber::RemoteGrabLayers)
        .Field("ParentGrabber", &RemoteGrabber::ParentGrabber);
}

}  // namespace Vexa
