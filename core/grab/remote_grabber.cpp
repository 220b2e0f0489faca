/*
 * Feeds one hand's GrabbablesInTrigger with distant candidates, found in one of three ways. In
 * Trigger mode the enter and exit callbacks add and remove them and Update does nothing; in the
 * two cast modes Update looks along the forward direction each frame and the callbacks do nothing.
 * A cast offers at most one collider at a time, so the last one hit is remembered in order to
 * withdraw it when the aim moves on.
 */
#include "core/grab/remote_grabber.h"

#include "core/grab/grabbable.h"
#include "core/grab/grabbable_child.h"
#include "core/grab/grabbables_in_trigger.h"
#include "engine/core/debug.h"
#include "engine/core/game_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

namespace {
Grabbable* GrabbableOf(engine::Collider& collider) {
    return GrabbableOfCollider(collider);
}
}  // namespace

// Only Trigger mode needs any setup. The parent's line check is switched on here alone, so
// changing PhysicsCheckType or TriggerRequiresRaycast after the first frame does not turn it on.
void RemoteGrabber::Start() {
    if (PhysicsCheckType != RemoteGrabCheckType::Trigger) return;
    if (!GetComponent<engine::Collider>()) {
        engine::Debug::LogWarning(
            "Remote Grabber set to 'Trigger', but no Trigger Collider was found. You may need to "
            "add a collider, or switch to a different physics check type.",
            this);
    }
    if (TriggerRequiresRaycast && ParentGrabber) ParentGrabber->RaycastRemoteGrabbables = true;
}

void RemoteGrabber::Update() {
    if (PhysicsCheckType == RemoteGrabCheckType::Trigger) return;
    const engine::Vector3 origin = transform().Position();
    const engine::Vector3 forward = transform().Forward();
    engine::RaycastHit hit;
    bool found = false;
    if (PhysicsCheckType == RemoteGrabCheckType::Raycast) {
        found = engine::Physics::Raycast(origin, forward, hit, RaycastLength, RemoteGrabLayers);
    } else {
        // The sweep asks the default query layers, not RemoteGrabLayers.
        found =
            engine::Physics::SphereCast(origin, SphereCastRadius, forward, hit, SphereCastLength);
    }
    // The key, not the reference, tells whether a hit is still remembered: it stays nonzero even
    // when the collider has since been destroyed.
    if (found && hit.collider) {
        ObjectHit(hit.collider.Get());
    } else if (lastHitKey_ != 0) {
        RemovePreviousHitObject();
    }
}

// Aiming from collider A to collider B withdraws A before B is remembered and added. While the aim
// stays on one collider nothing is withdrawn, and its grabbable is added again each frame. A
// collider without a grabbable, such as a wall, is remembered too, so hitting it withdraws the
// previous candidate.
void RemoteGrabber::ObjectHit(engine::Collider* collider) {
    if (!ParentGrabber || !collider) return;
    if (collider->InstanceId() != lastHitKey_) RemovePreviousHitObject();
    lastHit_ = collider;
    lastHitKey_ = collider->InstanceId();
    if (Grabbable* grabbable = GrabbableOf(*collider))
        ParentGrabber->AddValidRemoteGrabbable(collider, grabbable);
}

void RemoteGrabber::RemovePreviousHitObject() {
    if (lastHitKey_ == 0) return;
    engine::Collider* collider = lastHit_.Get();
    Grabbable* grabbable = collider ? GrabbableOf(*collider) : nullptr;
    if (grabbable && ParentGrabber) {
        // Stays remembered: each frame without a hit repeats this harmless removal.
        ParentGrabber->RemoveValidRemoteGrabbable(collider, grabbable);
        return;
    }
    // Reached when the collider is gone, has no grabbable or there is no parent volume; only then
    // is the memory cleared and the per-frame call from Update stops.
    lastHit_.Reset();
    lastHitKey_ = 0;
}

// The layer and static checks apply to this mode only; what the casts hit is not filtered by them.
void RemoteGrabber::OnTriggerEnter(engine::Collider& other) {
    if (PhysicsCheckType != RemoteGrabCheckType::Trigger || !ParentGrabber) return;
    const engine::GameObject& object = other.gameObject();
    if (object.Layer() == 2 || object.IsStatic()) return;  // the ignore-raycast layer
    if (Grabbable* grabbable = GrabbableOf(other))
        ParentGrabber->AddValidRemoteGrabbable(&other, grabbable);
}

// The layer and static checks of the enter callback are not repeated, so an object whose layer
// changed while inside is still removed on leaving.
void RemoteGrabber::OnTriggerExit(engine::Collider& other) {
    if (PhysicsCheckType != RemoteGrabCheckType::Trigger || !ParentGrabber) return;
    if (Grabbable* grabbable = GrabbableOf(other)) {
        ParentGrabber->RemoveValidRemoteGrabbable(&other, grabbable);
    } else {
        // Leaving because it was destroyed: its grabbable is gone, its entry goes by its key.
        ParentGrabber->ValidRemoteGrabbables.Remove(&other);
    }
}

VEXA_ENUM(RemoteGrabCheckType, {"Trigger", 0}, {"Raycast", 1}, {"Spherecast", 2});

VEXA_COMPONENT(RemoteGrabber, engine::Behaviour) {
    type.Field("PhysicsCheckType", &RemoteGrabber::PhysicsCheckType)
        .Doc("", "how distant grabbables are found")
        .Field("TriggerRequiresRaycast", &RemoteGrabber::TriggerRequiresRaycast)
        .Doc("",
             "in Trigger mode, turn on the parent volume's RaycastRemoteGrabbables at the first "
             "frame")
        .Field("RaycastLength", &RemoteGrabber::RaycastLength)
        .Doc("m", "ray length in Raycast mode")
        .Field("SphereCastLength", &RemoteGrabber::SphereCastLength)
        .Doc("m", "cast length in Spherecast mode")
        .Field("SphereCastRadius", &RemoteGrabber::SphereCastRadius)
        .Doc("m", "sphere radius in Spherecast mode")
        .Field("RemoteGrabLayers", &RemoteGrabber::RemoteGrabLayers)
        .Doc("", "layers the ray can hit (Raycast mode only)")
        .Field("ParentGrabber", &RemoteGrabber::ParentGrabber)
        .Doc("", "the hand's detection volume that receives the remote candidates");
}

}  // namespace Vexa
