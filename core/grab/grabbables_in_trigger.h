#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/layers.h"
#include "engine/core/object.h"
#include "engine/math/math.h"

namespace engine {
class Collider;
class Transform;
}  // namespace engine

namespace Vexa {

class Grabbable;

// Grabbables keyed by the collider that brought them in, enumerated in insertion order (the
// closest-candidate search breaks ties by it). Keys are compared by the collider's identity, so an
// entry whose collider was destroyed can still be found and removed by that collider.
class GrabbableMap {
public:
    struct Entry {
        engine::Ref<engine::Collider> collider;
        std::uint64_t key = 0;  // the collider's instance id
        engine::Ref<Grabbable> grabbable;
    };

    bool Contains(const engine::Collider* collider) const;
    // Appends the entry unless the collider is a key already; false when it was.
    bool Add(engine::Collider* collider, Grabbable* grabbable);
    bool Remove(const engine::Collider* collider);
    // Removes the first entry whose grabbable is `grabbable`.
    bool RemoveFirst(const Grabbable* grabbable);
    // Appends an entry of another map whose keys are known to differ from this one's.
    void Append(const Entry& entry) { entries_.push_back(entry); }
    void Clear() { entries_.clear(); }

    int Count() const { return static_cast<int>(entries_.size()); }
    bool Empty() const { return entries_.empty(); }
    const std::vector<Entry>& Entries() const { return entries_; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
};

// The grabbables whose colliders touch the trigger collider of this object, filtered, with the
// nearest valid one published. A hand's volume also publishes the nearest valid remote candidate
// from a second collection that a RemoteGrabber fills; snap zones use the near side only.
//
// A collider counts for a grabbable when its own object carries the Grabbable, or a GrabbableChild
// naming it; parents are not searched.
class GrabbablesInTrigger : public engine::Behaviour {
public:
    // --- published state and designer settings, in data order ---
    // Every grabbable collider inside the trigger, rebuilt by each near update.
    GrabbableMap NearbyGrabbables;
    // The near entries that passed validation at the last near update.
    GrabbableMap ValidGrabbables;
    engine::Ref<Grabbable> ClosestGrabbable;
    // Seconds between near updates; 0 updates every frame.
    float UpdateGrabbableFrequency = 0.0f;
    // Added and removed by a RemoteGrabber; never sanitised.
    GrabbableMap ValidRemoteGrabbables;
    // None while a near candidate exists.
    engine::Ref<Grabbable> ClosestRemoteGrabbable;
    // Remote candidates need a clear line from this volume.
    bool RaycastRemoteGrabbables = false;
    // Seconds between remote updates; 0 updates every frame.
    float RaycastRemoteFrequency = 0.0f;
    // With the line check on, remote candidates also need a clear line from the main camera.
    bool RemoteGrabbablesMustBeVisible = false;
    // The layers that can block a line.
    engine::LayerMask RemoteCollisionLayers = 1;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    // --- overridable steps, in slot order ---
    virtual void RemoveNearbyGrabbable(engine::Collider* collider, Grabbable* grabbable);
    // A new map of the entries of `grabs` that are still alive, enabled and within break distance.
    virtual GrabbableMap SanitizeGrabbables(const GrabbableMap& grabs);
    // Whether something blocks the line from `point` to the grabbable.
    virtual bool CheckObjectBetweenGrabbable(const engine::Vector3& point, Grabbable* grabbable);

protected:
    virtual bool IsValidGrabbable(engine::Collider* collider, Grabbable* grabbable);

public:
    virtual void RemoveNearbyGrabbable(Grabbable* grabbable);
    virtual void AddNearbyGrabbable(engine::Collider* collider, Grabbable* grabbable);
    virtual void AddValidRemoteGrabbable(engine::Collider* collider, Grabbable* grabbable);
    virtual void RemoveValidRemoteGrabbable(engine::Collider* collider, Grabbable* grabbable);
    virtual Grabbable* GetClosestGrabbable(const GrabbableMap& grabs, bool remoteOnly,
                                           bool lineCheck);

    // Refills the validation map (ValidGrabbables itself) from `grabs` and returns it.
    GrabbableMap& GetValidGrabbables(const GrabbableMap& grabs);
    void UpdateClosestGrabbable();
    void UpdateClosestRemoteGrabbable();

private:
    // The grabbable a collider stands for: its own object's, else its GrabbableChild's parent.
    static Grabbable* GrabbableOf(engine::Collider& collider);

    float nextNearUpdate_ = 0.0f;
    float nextRemoteUpdate_ = 0.0f;
    engine::Ref<engine::Transform> cameraTransform_;
    GrabbableMap spare_;  // the last near map, whose storage the next sanitising pass reuses
};

}  // namespace Vexa
