#pragma once

// The world's navigation: the baked mesh, the crowd that moves the agents, and the queries.
// Recast and Detour stay inside navigation_system.cpp and nav_mesh_bake.cpp.

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/navigation/nav_mesh.h"

namespace engine {

class NavMeshAgent;

class NavigationSystem final : public WorldSystem {
public:
    explicit NavigationSystem(World& world);
    ~NavigationSystem() override;
    static NavigationSystem& Of(World& world) { return world.System<NavigationSystem>(); }

    // After physics and animation's own bookkeeping: agents move once Update has set their
    // destinations.
    int Order() const override { return 100; }
    void OnAfterUpdate() override;

    // Bakes now from the world's static geometry, and puts every agent on the new mesh.
    void Rebake();
    // Polygons of the current mesh (baking first if the scenes changed); 0 without one.
    int PolygonCount();
    bool SamplePosition(const Vector3& point, NavMeshHit& hit, float maxDistance, int areaMask);

    // --- used by NavMeshAgent ---
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    bool SetDestination(NavMeshAgent& agent, const Vector3& target);
    void ResetPath(NavMeshAgent& agent);
    bool Warp(NavMeshAgent& agent, const Vector3& position);
    float RemainingDistance(const NavMeshAgent& agent) const;
    void ParametersChanged(NavMeshAgent& agent);
    // Places an agent enabled since the last frame, so that its state is known when asked.
    void PlacePending(NavMeshAgent& agent);

private:
    struct Detour;
    struct Entry {
        Ref<NavMeshAgent> agent;
        const ObjectHandle* id;  // tells the agent apart once it is being destroyed
    };
    // Bakes when the scenes changed since the last bake (or there was none).
    void EnsureMesh();
    // Takes every agent out of the crowd, keeping where it stood in lastPosition_.
    void RememberPositions();
    // A new crowd of `capacity` slots with every agent placed at its lastPosition_.
    void RebuildCrowd(int capacity);
    bool Place(NavMeshAgent& agent, const Vector3& position);
    void PlaceAt(NavMeshAgent& agent, const float* point);
    void RemoveFromCrowd(NavMeshAgent& agent);
    bool PlanPath(NavMeshAgent& agent);
    void Steer(NavMeshAgent& agent);
    void WriteBack(NavMeshAgent& agent, float dt);

    std::unique_ptr<Detour> detour_;
    std::vector<Entry> agents_;     // registration order
    std::vector<int> bakedScenes_;  // the scene handles the mesh was baked for
    bool baked_ = false;
};

}  // namespace engine
