/*
 * Tracks the grabbables within reach of a trigger volume and picks the closest one near and the
 * closest one at a distance. Trigger events fill the near map, while the remote map is filled
 * through its own add and remove calls. On a timer, the near update drops stale entries, filters
 * the rest into the valid map and picks from that; the remote update picks straight from its map
 * with extra range and line tests. The near update has to run first, because a near result
 * suppresses the remote one. Entries are keyed by collider, so an object with several colliders
 * has several entries.
 */
#include "core/grab/grabbables_in_trigger.h"

#include "core/grab/grabbable.h"
#include "core/grab/grabbable_child.h"
#include "core/grab/grabber.h"
#include "core/grab/snap_zone.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

bool GrabbableMap::Contains(const engine::Collider* collider) const {
    if (!collider) return false;
    for (const Entry& e : entries_) {
        // Compares the stored id rather than the reference, so an entry can be matched after its
        // collider has been destroyed.
        if (e.key == collider->InstanceId()) return true;
    }
    return false;
}

// The first entry for a collider stays: adding it again returns false and leaves its grabbable as
// it was. This keeps keys unique, which Remove relies on when it stops at the first match.
bool GrabbableMap::Add(engine::Collider* collider, Grabbable* grabbable) {
    if (!collider || Contains(collider)) return false;
    entries_.push_back(Entry{collider, collider->InstanceId(), grabbable});
    return true;
}

bool GrabbableMap::Remove(const engine::Collider* collider) {
    if (!collider) return false;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == collider->InstanceId()) {
            // Erasing ends the iterator's validity, so the function returns at once. The order of
            // the other entries is kept, and that order settles ties in GetClosestGrabbable.
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

// Takes out one entry per call. An object entered through three colliders still has two entries
// afterwards.
bool GrabbableMap::RemoveFirst(const Grabbable* grabbable) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->grabbable == grabbable) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

void GrabbablesInTrigger::Start() {
    // Without a main camera at start the transform stays unset, and GetClosestGrabbable then skips
    // the visibility test.
    if (engine::Camera* main = engine::Camera::Main()) cameraTransform_ = &main->transform();
}

void GrabbablesInTrigger::Update() {
    const float now = engine::Time::CurrentTime();
    // The next time counts from now, not from the missed deadline, so a long frame brings one
    // update and no burst. With an interval of 0.1, a run at 2.03 sets the next to 2.13.
    if (UpdateGrabbableFrequency == 0.0f || now >= nextNearUpdate_) {
        nextNearUpdate_ = now + UpdateGrabbableFrequency;
        UpdateClosestGrabbable();
    }
    if (RaycastRemoteFrequency == 0.0f || now >= nextRemoteUpdate_) {
        nextRemoteUpdate_ = now + RaycastRemoteFrequency;
        UpdateClosestRemoteGrabbable();
    }
}

Grabbable* GrabbablesInTrigger::GrabbableOf(engine::Collider& collider) {
    return GrabbableOfCollider(collider);
}

void GrabbablesInTrigger::OnTriggerEnter(engine::Collider& other) {
    if (Grabbable* grabbable = GrabbableOf(other)) AddNearbyGrabbable(&other, grabbable);
}

void GrabbablesInTrigger::OnTriggerExit(engine::Collider& other) {
    // A collider that leaves because it was destroyed no longer finds its grabbable; its entry
    // goes by its key all the same.
    Grabbable* grabbable = GrabbableOf(other);
    if (grabbable || NearbyGrabbables.Contains(&other)) RemoveNearbyGrabbable(&other, grabbable);
}

// The grabbable is not looked at, so it may be null, as it is for a destroyed collider; the key
// alone finds the entry.
void GrabbablesInTrigger::RemoveNearbyGrabbable(engine::Collider* collider, Grabbable*) {
    NearbyGrabbables.Remove(collider);
}

void GrabbablesInTrigger::RemoveNearbyGrabbable(Grabbable* grabbable) {
    NearbyGrabbables.RemoveFirst(grabbable);
}

void GrabbablesInTrigger::AddNearbyGrabbable(engine::Collider* collider, Grabbable* grabbable) {
    if (!grabbable) return;
    NearbyGrabbables.Add(collider, grabbable);
}

void GrabbablesInTrigger::AddValidRemoteGrabbable(engine::Collider* collider,
                                                  Grabbable* grabbable) {
    // RemoteGrabbable is tested again on each pick, so switching it off later takes effect while
    // the entry is still in the map.
    if (!collider || !grabbable || !grabbable->RemoteGrabbable) return;
    ValidRemoteGrabbables.Add(collider, grabbable);
}

void GrabbablesInTrigger::RemoveValidRemoteGrabbable(engine::Collider* collider,
                                                     Grabbable* grabbable) {
    if (!grabbable) return;
    ValidRemoteGrabbables.Remove(collider);
}

// Builds a new map with the entries whose collider and grabbable are alive, enabled and in range,
// leaving the argument as it was. Entries keep their order.
GrabbableMap GrabbablesInTrigger::SanitizeGrabbables(const GrabbableMap& grabs) {
    // The last map's storage is reused, so a steady frame allocates nothing.
    GrabbableMap result = std::move(spare_);
    // The spare still holds the entries of an earlier near map, which must not leak into this
    // result.
    result.Clear();
    const engine::Vector3 here = transform().Position();
    for (const GrabbableMap::Entry& entry : grabs) {
        engine::Collider* collider = entry.collider.Get();
        Grabbable* grabbable = entry.grabbable.Get();
        if (!collider || !collider->Enabled() || !grabbable || !grabbable->IsActiveAndEnabled())
            continue;
        // A BreakDistance of zero or less means no limit. The distance is to the collider, so one
        // object can lose a far collider and stay in the map through a nearer one.
        if (grabbable->BreakDistance > 0.0f &&
            engine::Vector3::Distance(collider->transform().Position(), here) >
                grabbable->BreakDistance)
            continue;
        // Append is enough here, since the entries come from a single map whose keys are already
        // unique.
        result.Append(entry);
    }
    return result;
}

namespace {

// A flicked item is thrown at its hand and has no arrival of its own: that hand catches it by
// touch, while every other hand still may not snatch it.
bool Takeable(const GrabbablesInTrigger& volume, Grabbable& grabbable) {
    if (grabbable.IsGrabbable()) return true;
    return grabbable.RemoteGrabbing() &&
           grabbable.RemoteGrabMechanic == RemoteGrabMechanicType::Flick &&
           grabbable.FlyingToGrabber() &&
           grabbable.FlyingToGrabber() == volume.GetComponent<Grabber>();
}

}  // namespace

bool GrabbablesInTrigger::IsValidGrabbable(engine::Collider* collider, Grabbable* grabbable) {
    if (!collider || !grabbable || !grabbable->IsActiveAndEnabled() || !collider->Enabled() ||
        !Takeable(*this, *grabbable))
        return false;
    // A zone that is itself grabbable hands out what it holds; empty, there is nothing to take.
    if (const SnapZone* zone = grabbable->GetComponent<SnapZone>(); zone && !zone->HeldItem)
        return false;
    // Only the current closest grabbable gets this test, measured to the object's own position
    // rather than the collider's as in SanitizeGrabbables.
    if (grabbable == ClosestGrabbable.Get() && grabbable->BreakDistance > 0.0f &&
        engine::Vector3::Distance(grabbable->transform().Position(), transform().Position()) >
            grabbable->BreakDistance)
        return false;
    return true;
}

// Refills the ValidGrabbables member and returns a reference to it, so the next call overwrites
// what an earlier caller received.
GrabbableMap& GrabbablesInTrigger::GetValidGrabbables(const GrabbableMap& grabs) {
    // Filling the map it reads from would lose entries as it goes.
    if (&grabs == &ValidGrabbables) {
        const GrabbableMap copy = grabs;
        // The copy has a different address, so this goes one level deep and no further.
        return GetValidGrabbables(copy);
    }
    ValidGrabbables.Clear();
    for (const GrabbableMap::Entry& entry : grabs) {
        if (IsValidGrabbable(entry.collider.Get(), entry.grabbable.Get()))
            ValidGrabbables.Append(entry);  // keys of one map never repeat
    }
    return ValidGrabbables;
}

// Returns the nearest candidate that passes every test, or null. The line checks come last, so
// physics queries are spent only on candidates nearer than the best so far.
Grabbable* GrabbablesInTrigger::GetClosestGrabbable(const GrabbableMap& grabs, bool remoteOnly,
                                                    bool lineCheck) {
    Grabbable* best = nullptr;
    // Also a ceiling: a candidate 9999 units away or more is never picked.
    float bestDistance = 9999.0f;
    const engine::Vector3 here = transform().Position();
    for (const GrabbableMap::Entry& entry : grabs) {
        Grabbable* grabbable = entry.grabbable.Get();
        if (!grabbable || !Takeable(*this, *grabbable)) continue;
        const float distance = engine::Vector3::Distance(grabbable->transform().Position(), here);
        // Strictly nearer: among equally distant candidates the earliest entry stays.
        if (!(distance < bestDistance) || !grabbable->IsActiveAndEnabled()) continue;
        if (remoteOnly && (!grabbable->RemoteGrabbable || distance > grabbable->RemoteGrabDistance))
            continue;
        // An item already flying to a hand skips the line checks, so something passing between
        // does not drop it as a candidate.
        if (lineCheck && !grabbable->RemoteGrabbing()) {
            if (CheckObjectBetweenGrabbable(here, grabbable)) continue;
            if (RemoteGrabbablesMustBeVisible && cameraTransform_ &&
                CheckObjectBetweenGrabbable(cameraTransform_->Position(), grabbable))
                continue;
        }
        best = grabbable;
        bestDistance = distance;
    }
    return best;
}

// True when something blocks the line from point to the grabbable's position. Only layers in
// RemoteCollisionLayers count, and trigger colliders are ignored.
bool GrabbablesInTrigger::CheckObjectBetweenGrabbable(const engine::Vector3& point,
                                                      Grabbable* grabbable) {
    if (!grabbable) return false;
    engine::RaycastHit hit;
    if (!engine::Physics::Linecast(point, grabbable->transform().Position(), hit,
                                   RemoteCollisionLayers, engine::QueryTriggerInteraction::Ignore))
        return false;
    // A hit right at the start is the hand's own surroundings, not something in the way.
    if (engine::Vector3::Distance(hit.point, point) <= 0.09f) return false;
    engine::Collider* collider = hit.collider.Get();
    // Reaching the target's own collider is not an obstruction. A hit that no longer has a
    // collider is treated as one.
    return !collider || &collider->gameObject() != &grabbable->gameObject();
}

void GrabbablesInTrigger::UpdateClosestGrabbable() {
    GrabbableMap sanitized = SanitizeGrabbables(NearbyGrabbables);
    // The old map moves to the spare before the new one takes its place; the other way round its
    // storage would be lost. The two buffers thus swap roles on each update.
    spare_ = std::move(NearbyGrabbables);
    NearbyGrabbables = std::move(sanitized);
    GetValidGrabbables(NearbyGrabbables);
    ClosestGrabbable = GetClosestGrabbable(ValidGrabbables, false, false);
}

void GrabbablesInTrigger::UpdateClosestRemoteGrabbable() {
    ClosestRemoteGrabbable =
        GetClosestGrabbable(ValidRemoteGrabbables, true, RaycastRemoteGrabbables);
    // A near candidate always wins over a remote one.
    if (ClosestGrabbable) ClosestRemoteGrabbable = nullptr;
}

// Registers the five tuning fields only. The maps, the closest results and the timers are run-time
// state, rebuilt as the volume works.
VEXA_COMPONENT(GrabbablesInTrigger, engine::Behaviour) {
    type.Field("UpdateGrabbableFrequency", &GrabbablesInTrigger::UpdateGrabbableFrequency)
        .Doc("s", "interval between near updates; 0 means every frame")
        .Field("RaycastRemoteGrabbables", &GrabbablesInTrigger::RaycastRemoteGrabbables)
        .Doc("", "remote candidates need a clear line from this volume")
        .Field("RaycastRemoteFrequency", &GrabbablesInTrigger::RaycastRemoteFrequency)
        .Doc("s", "interval between remote updates; 0 means every frame")
        .Field("RemoteGrabbablesMustBeVisible", &GrabbablesInTrigger::RemoteGrabbablesMustBeVisible)
        .Doc(
            "",
            "with the line check on, remote candidates also need a clear line from the main camera")
        .Field("RemoteCollisionLayers", &GrabbablesInTrigger::RemoteCollisionLayers)
        .Doc("", "the layers that can block a line");
}

}  // namespace Vexa
