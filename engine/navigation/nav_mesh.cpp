/*
 * Forwards the static NavMesh calls to the current world's NavigationSystem; nothing is kept here,
 * and a world must be current when either is called.
 */
#include "engine/navigation/nav_mesh.h"

#include "engine/core/world.h"
#include "engine/navigation/navigation_system.h"

namespace engine {

bool NavMesh::SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance,
                             int areaMask) {
    return NavigationSystem::Of(*World::Current())
        .SamplePosition(sourcePosition, hit, maxDistance, areaMask);
}

void NavMesh::Rebake() {
    NavigationSystem::Of(*World::Current()).Rebake();
}

}  // namespace engine
