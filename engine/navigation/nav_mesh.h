#pragma once

#include "engine/math/math.h"

namespace engine {

// The answer of a navigation mesh query.
struct NavMeshHit {
    Vector3 position;       // the point found on the mesh
    float distance = 0.0f;  // straight-line distance from the query's point to `position`
    int mask = 0;           // area mask of the polygon found (bit 0: "Walkable")
    bool hit = false;       // whether a point was found
};

// The current world's navigation mesh. It is baked from the static walkable geometry (see
// docs/navigation.md) the first time navigation is needed after a scene loads or unloads, and
// again whenever Rebake() is called.
struct NavMesh {
    static constexpr int AllAreas = -1;

    // The point of the mesh nearest to `sourcePosition`, within `maxDistance` metres (straight
    // line), on a polygon whose area is in `areaMask`. False, with `hit` cleared, when there is
    // none or `maxDistance` is negative or not finite.
    static bool SamplePosition(const Vector3& sourcePosition, NavMeshHit& hit, float maxDistance,
                               int areaMask);

    // Bakes the mesh again from the geometry as it is now; agents are placed on the new mesh.
    static void Rebake();
};

}  // namespace engine
