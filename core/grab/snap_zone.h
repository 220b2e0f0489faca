#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/grab/grabbable_events.h"
#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/scene/assets.h"

namespace engine {
class Collider;
class Rigidbody;
}  // namespace engine

namespace Vexa {

class Grabbable;
class Grabber;
class GrabbablesInTrigger;

// The local pose an item takes inside any snap zone.
class SnapZoneOffset : public engine::Component {
public:
    engine::Vector3 LocalPositionOffset;
    engine::Vector3 LocalRotationOffset;  // Euler angles, degrees
};

// The scale factor an item takes inside any snap zone, in place of the zone's own.
class SnapZoneScale : public engine::Component {
public:
    float Scale = 0.5f;
};

// A place that holds at most one grabbable: a holster, a slot on a belt, a shelf. An item a hand
// lets go of inside the zone's trigger is snapped: its body frozen, its colliders and grabbable
// switched off, and it sits at the zone's pose, scaled by the zone. A hand takes it out again
// through GrabEquipped, normally bound to a grab of a Grabbable on the zone's own object.
//
// Needs a GrabbablesInTrigger (with its trigger collider) on the same object.
// Invariant: while HeldItem is set and no hand holds it, its grabbable is disabled, the colliders
// recorded at the snap are off (with DisableColliders) and its body, if any, is kinematic.
class SnapZone : public engine::Behaviour {
public:
    // --- designer settings and published state, in data order ---
    engine::Ref<Grabbable> HeldItem;
    engine::Ref<Grabbable> StartingItem;
    // Take the closest candidate even out of a hand.
    bool AutoSnapItem = false;
    // Off: an item taken out comes back as soon as no hand holds it.
    bool CanDropItem = true;
    // Off: GrabEquipped refuses to hand the item out.
    bool CanRemoveItem = true;
    float ScaleItem = 1.0f;
    bool DisableColliders = true;
    // Off: the zone moves the item to its pose every frame and every physics step instead.
    bool ParentObjectToSnapZone = true;
    // A hand that takes the item leaves a copy in its place.
    bool DuplicateItemOnGrab = false;
    // A candidate no hand holds is snapped only this soon after its drop (seconds).
    float MaxDropTime = 0.1f;
    float LastSnapTime = 0.0f;
    float LastUnsnapTime = 0.0f;
    // When not empty, the item's object name must contain one of these.
    std::vector<std::string> OnlyAllowNames;
    // The item's object name must contain none of these.
    std::vector<std::string> ExcludeTransformNames;
    engine::Ref<engine::AudioClip> SoundOnSnap;
    engine::Ref<engine::AudioClip> SoundOnUnsnap;
    GrabbableEvent OnSnapEvent;
    GrabbableEvent OnDetachEvent;
    // The current snap candidate, refreshed every frame.
    engine::Ref<Grabbable> ClosestGrabbable;

    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    // --- overridable operations, in slot order ---
    virtual void ReleaseAll();
    virtual bool CanBeRemoved();
    virtual void GrabGrabbable(Grabbable* grab);
    virtual void MoveGrabbableInZone();
    virtual void GrabEquipped(Grabber* grabber);

    Grabbable* GetClosestGrabbable();
    void DisableItemColliders(Grabbable* item);

private:
    // Claims an item that the scene already put under this zone, without snapping it again:
    // it is held from the first frame, so its body is frozen like a snapped one's.
    void AdoptChild(Grabbable* item);
    void TakeRigidbody(Grabbable* item);
    bool NameAllowed(const std::string& name) const;
    void PlaySound(const engine::Ref<engine::AudioClip>& clip);
    // The recorded colliders were switched on again from outside.
    bool RecordedCollidersReenabled() const;

    float currentScale_ = 1.0f;
    // None until a snap records them, and again after a release.
    std::optional<std::vector<engine::Ref<engine::Collider>>> disabledColliders_;
    engine::Ref<GrabbablesInTrigger> trigger_;
    engine::Ref<engine::Rigidbody> heldItemRigid_;
    bool heldItemWasKinematic_ = false;
    // The item taken out of a zone that may not lose it; reads absent once it is destroyed.
    engine::Ref<Grabbable> trackedItem_;
    engine::Ref<SnapZoneOffset> offset_;
    float updateFrequency_ = 0.1f;
    engine::Ref<Grabbable> closest_;
};

}  // namespace Vexa
