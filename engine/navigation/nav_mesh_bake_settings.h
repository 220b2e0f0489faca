#pragma once

#include "engine/core/component.h"

namespace engine {

// How a scene's navigation mesh is baked. A designer puts one on any object of the scene; the
// first one found (in creation order, on an active object) is used, and without one the
// defaults below apply. Scene data out of range is refused when the scene loads; a program that
// sets a field out of range gets a log line at bake time, and the default for that field.
class NavMeshBakeSettings final : public Component {
public:
    float agentRadius = 0.5f;  // metres kept clear of walls and edges (> 0)
    float agentHeight = 2.0f;  // metres of headroom a place needs to be walkable (> 0)
    float maxClimb = 0.4f;     // tallest step an agent walks up, metres (>= 0)
    float maxSlope = 45.0f;    // steepest walkable ground, degrees (0..89)
    float cellSize = 0.1f;     // horizontal voxel size, metres (0.01..2)
    float cellHeight = 0.1f;   // vertical voxel size, metres (0.01..2)
};

}  // namespace engine
