#pragma once

#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
class Joint;
class LineRenderer;
class PhysicMaterial;
class Rigidbody;
class Transform;
}  // namespace engine

namespace Vexa {

class Grabbable;
class Grabber;
class RemoteGrabber;

// Makes a hand a rigid body that chases its tracked pose by velocity, so that walls stop it and
// it pushes props, while a hidden attach transform keeps the tracked pose. While the hand holds
// something its colliders are off (or ignore the held item); enabling and disabling it swaps
// which pair of grabbers is active; it rides along when the rig moves, turns or teleports.
class HandPhysics : public engine::Behaviour {
public:
    // --- designer settings ---
    // The tracked pose the hand follows; made at the first frame when unset.
    engine::Ref<engine::Transform> AttachTo;
    // Gain from position error to velocity.
    float HandVelocity = 1500.0f;
    // While holding, switch the hand's colliders off; else only ignore the held item.
    bool DisableHandCollidersOnGrab = true;
    // Beyond this distance from AttachTo the hand is put onto it at once; 0 or less: never.
    float SnapBackDistance = 1.0f;
    engine::Ref<Grabber> ThisGrabber;
    // The non-physical hand's grabber, off while this component is on.
    engine::Ref<Grabber> DisableGrabber;
    engine::Ref<RemoteGrabber> ThisRemoteGrabber;
    engine::Ref<RemoteGrabber> DisableRemoteGrabber;
    engine::Ref<engine::PhysicMaterial> ColliderMaterial;
    engine::Ref<engine::Transform> HandModel;
    // Carries the hand model; re-parented onto the grabber's hand graphics while holding.
    engine::Ref<engine::Transform> HandModelOffset;

    bool HoldingObject() const;
    const std::vector<engine::Ref<engine::Collider>>& HandColliders() const {
        return handColliders_;
    }

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;

    // --- overridable steps, in slot order ---
    virtual void OnGrabbedObject(Grabbable* grabbable);
    // Before a smooth move of the rig: remember where the hand is relative to its attach pose.
    virtual void LockOffset();
    virtual void OnReleasedObject(Grabbable* grabbable);
    // After it: put the hand back at that place.
    virtual void UnlockOffset();
    // Before a turn or teleport: ride on the attach transform.
    virtual void LockLocalPosition();
    virtual void UnlockLocalPosition();

    void EnableHandColliders();
    void DisableHandColliders();
    void IgnoreGrabbableCollisions(Grabbable* grabbable, bool ignore);
    bool IsValidCollision(const engine::Collider* collider) const;

private:
    engine::Routine RestoreCollisionsAfterRelease(engine::Ref<Grabbable> released);
    void SetGrabbers(bool physical);

    std::vector<engine::Ref<engine::Collider>> handColliders_;
    engine::Ref<engine::Rigidbody> rigid_;
    engine::Ref<engine::Joint> joint_;
    engine::Ref<engine::LineRenderer> line_;
    engine::Ref<Grabbable> heldGrabbable_;
    bool wasHolding_ = false;
    engine::Ref<Grabbable> remoteIgnoredGrabbable_;
    engine::Ref<engine::Transform> savedParent_;
    engine::Vector3 lockedOffset_;
    engine::Vector3 handModelLocalPosition_;
    engine::Vector3 handModelLocalEuler_;
};

class HandController;

// Turns a hand's colliders on only in chosen finger poses: pointing, a fist, while holding, or
// always; and off for half a second after any drop.
class HandCollision : public engine::Behaviour {
public:
    engine::Ref<HandController> HandControl;
    engine::Ref<Grabber> HandGrabber;
    bool EnableHandCollision = true;
    bool EnableCollisionOnPoint = true;
    bool EnableCollisionOnFist = true;
    bool EnableCollisionOnAllPoses = false;
    bool EnableCollisionDuringGrab = false;

    // --- published every frame ---
    float PointAmount = 0.0f;
    float GripAmount = 0.0f;
    bool MakingFist = false;

    void Start() override;
    void Update() override;

private:
    std::vector<engine::Ref<engine::Collider>> handColliders_;
};

}  // namespace Vexa
