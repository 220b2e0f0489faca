#include "core/grab/grabbables_in_trigger.h"

#include "engine/physics/collider.h"
#include "engine/scene/type_registry.h"

namespace Vexa {

bool GrabbableMap::Contains(const engine::Collider* collider) const {
    if (!collider) return false;
    for (const Entry& e : entries_) {
        if (e.key == collider->InstanceId()) return true;
    }
    return false;
}

bool GrabbableMap::Add(engine::Collider* collider, Grabbable* grabbable) {
    if (!collider || Contains(collider)) return false;
    entries_.push_back(Entry{collider, collider->InstanceId(), {}});
    (void)grabbable;
    return true;
}

bool GrabbableMap::Remove(const engine::Collider* collider) {
    if (!collider) return false;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->key == collider->InstanceId()) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

bool GrabbableMap::RemoveFirst(const Grabbable* grabbable) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->grabbable == grabbable) {
            entries_.erase(it);
            return true;
        }
    }
    return false;
}

void GrabbablesInTrigger::Start() {}
void GrabbablesInTrigger::Update() {}
void GrabbablesInTrigger::OnTriggerEnter(engine::Collider&) {}
void GrabbablesInTrigger::OnTriggerExit(engine::Collider&) {}
void GrabbablesInTrigger::RemoveNearbyGrabbable(engine::Collider*, Grabbable*) {}
GrabbableMap GrabbablesInTrigger::SanitizeGrabbables(const GrabbableMap&) {
    return {};
}
bool GrabbablesInTrigger::CheckObjectBetweenGrabbable(const engine::Vector3&, Grabbable*) {
    return false;
}
bool GrabbablesInTrigger::IsValidGrabbable(engine::Collider*, Grabbable*) {
    return false;
}
void GrabbablesInTrigger::RemoveNearbyGrabbable(Grabbable*) {}
void GrabbablesInTrigger::AddNearbyGrabbable(engine::Collider*, Grabbable*) {}
void GrabbablesInTrigger::AddValidRemoteGrabbable(engine::Collider*, Grabbable*) {}
void GrabbablesInTrigger::RemoveValidRemoteGrabbable(engine::Collider*, Grabbable*) {}
Grabbable* GrabbablesInTrigger::GetClosestGrabbable(const GrabbableMap&, bool, bool) {
    return nullptr;
}
GrabbableMap& GrabbablesInTrigger::GetValidGrabbables(const GrabbableMap&) {
    return ValidGrabbables;
}
void GrabbablesInTrigger::UpdateClosestGrabbable() {}
void GrabbablesInTrigger::UpdateClosestRemoteGrabbable() {}
Grabbable* GrabbablesInTrigger::GrabbableOf(engine::Collider&) {
    return nullptr;
}

VEXA_COMPONENT(GrabbablesInTrigger, engine::Behaviour) {
    type.Field("UpdateGrabbableFrequency", &GrabbablesInTrigger::UpdateGrabbableFrequency)
        .Field("RaycastRemoteGrabbables", &GrabbablesInTrigger::RaycastRemoteGrabbables)
        .Field("RaycastRemoteFrequency", &GrabbablesInTrigger::RaycastRemoteFrequency)
        .Field("RemoteGrabbablesMustBeVisible", &GrabbablesInTrigger::RemoteGrabbablesMustBeVisible)
        .Field("RemoteCollisionLayers", &GrabbablesInTrigger::RemoteCollisionLayers);
}

}  // namespace Vexa
