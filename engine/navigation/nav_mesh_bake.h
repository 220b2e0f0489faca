#pragma once

// Baking: what the navigation system turns into a mesh, and the Recast build itself. Internal to
// engine/navigation.

#include <string>
#include <vector>

namespace engine {

class World;

namespace detail {

struct NavBakeConfig {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float maxClimb = 0.4f;
    float maxSlope = 45.0f;
    float cellSize = 0.1f;
    float cellHeight = 0.1f;
};

// World-space triangles, wound clockwise seen from their front (the engine's winding, which is
// also what Recast takes for a face looking up).
struct NavBakeGeometry {
    std::vector<float> vertices;  // x, y, z
    std::vector<int> triangles;
    int VertexCount() const { return static_cast<int>(vertices.size() / 3); }
    int TriangleCount() const { return static_cast<int>(triangles.size() / 3); }
};

// The settings of the first NavMeshBakeSettings in the world, checked field by field.
NavBakeConfig ReadBakeConfig(World& world);
// The solid, static colliders of the world, in creation order, without triangles that have no
// area. A collider reaching farther from the origin than the bake can represent at the
// configured cell size is left out with an error naming its object.
NavBakeGeometry CollectStaticGeometry(World& world, const NavBakeConfig& config);

// Detour tile data (allocated with dtAlloc; the navigation mesh that takes it frees it).
struct NavMeshData {
    unsigned char* data = nullptr;
    int size = 0;
};
// Empty data, and `error` set when there was something to say, when nothing is walkable.
NavMeshData BuildNavMeshData(const NavBakeGeometry& geometry, const NavBakeConfig& config,
                             std::string& error);

}  // namespace detail
}  // namespace engine
