// What navigation costs: baking a 40 x 40 m arena with pillars; one frame of 8, 32 and 128 agents
// chasing a target that circles the arena (every agent asks for the target each frame, as a
// chasing enemy does, then the crowd moves), and for the ratio the same frame asked of Detour's
// crowd directly, on the same mesh and agents; and one path across the arena.

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathQueue.h>
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_bake.h"
#include "engine/navigation/navigation_system.h"
#include "engine/physics/box_collider.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 72.0f;

struct Arena {
    std::unique_ptr<World> world = std::make_unique<World>(1);
    std::vector<NavMeshAgent*> agents;
    float clock = 0.0f;

    Arena() {
        world->MakeCurrent();
        Block({0, -0.5f, 0}, {40, 1, 40});
        // Pillars 2 x 2 m every 6 m, and two long walls.
        for (int i = -2; i <= 2; ++i) {
            for (int j = -2; j <= 2; ++j) {
                if (i == 0 && j == 0) continue;
                Block({static_cast<float>(i) * 6.0f, 1, static_cast<float>(j) * 6.0f}, {2, 2, 2});
            }
        }
        Block({-9, 1, 15}, {14, 2, 0.5f});
        Block({9, 1, -15}, {14, 2, 0.5f});
    }
    void Block(const Vector3& centre, const Vector3& size) {
        GameObject* go = world->CreateGameObject("Block");
        go->SetStatic(true);
        go->transform().SetPosition(centre);
        go->AddComponent<BoxCollider>()->SetSize(size);
    }
    void Spawn(int count) {
        for (int i = 0; i < count; ++i) {
            // Round the arena's edge, 18 m out.
            const float a = static_cast<float>(i) * 2.0f * 3.14159265f / static_cast<float>(count);
            GameObject* go = world->CreateGameObject("Agent");
            go->transform().SetPosition({18.0f * std::cos(a), 0, 18.0f * std::sin(a)});
            agents.push_back(go->AddComponent<NavMeshAgent>());
        }
    }
    Vector3 Target() const {
        return {10.0f * std::cos(clock * 0.5f), 0, 10.0f * std::sin(clock * 0.5f)};
    }
    void Frame(NavigationSystem& navigation) {
        clock += kFrame;
        const Vector3 target = Target();
        for (NavMeshAgent* agent : agents) agent->SetDestination(target);
        navigation.OnAfterUpdate();
    }
};

void BM_BakeArena(benchmark::State& state) {
    Arena arena;
    NavigationSystem& navigation = NavigationSystem::Of(*arena.world);
    for (auto _ : state) navigation.Rebake();
    state.counters["polygons"] = static_cast<double>(navigation.PolygonCount());
}
BENCHMARK(BM_BakeArena)->Unit(benchmark::kMillisecond);

void BM_ChaseFrame(benchmark::State& state) {
    Arena arena;
    arena.Spawn(static_cast<int>(state.range(0)));
    NavigationSystem& navigation = NavigationSystem::Of(*arena.world);
    arena.world->Clock().deltaTime = kFrame;
    for (int i = 0; i < 144; ++i) arena.Frame(navigation);  // into the chase before measuring
    for (auto _ : state) arena.Frame(navigation);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChaseFrame)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

// The chase of BM_ChaseFrame in Detour alone: the arena's mesh baked as the engine bakes it, a
// crowd set up as the engine sets it up, the agents given the engine's parameters, and each frame
// each agent's target found and its path kept as the engine keeps it (the end moved while the
// target stays in the path's last polygon, a new path otherwise), then the crowd updated.
struct RawChase {
    static constexpr int kMaxPath = 256;
    dtNavMesh* mesh = dtAllocNavMesh();
    dtNavMeshQuery* query = dtAllocNavMeshQuery();
    dtCrowd* crowd = dtAllocCrowd();
    dtQueryFilter filter;
    std::array<dtPolyRef, kMaxPath> path{};
    int count = 0;
    float clock = 0.0f;

    RawChase(Arena& arena, int agents) : count(agents) {
        std::string error;
        const detail::NavBakeConfig config = detail::ReadBakeConfig(*arena.world);
        const detail::NavMeshData data = detail::BuildNavMeshData(
            detail::CollectStaticGeometry(*arena.world, config), config, error);
        mesh->init(data.data, data.size, DT_TILE_FREE_DATA);
        query->init(mesh, 2048);
        filter.setIncludeFlags(1);
        crowd->init(std::max(32, agents), 1.0f, mesh);
        dtObstacleAvoidanceParams avoidance = *crowd->getObstacleAvoidanceParams(0);
        avoidance.adaptiveDivs = 5;
        avoidance.adaptiveRings = 2;
        avoidance.adaptiveDepth = 2;
        crowd->setObstacleAvoidanceParams(0, &avoidance);
        crowd->getEditableFilter(0)->setIncludeFlags(1);
        dtCrowdAgentParams p{};
        p.radius = 0.5f;
        p.height = 2.0f;
        p.maxAcceleration = 8.0f;
        p.maxSpeed = 3.5f;
        p.collisionQueryRange = 0.5f * 12.0f;
        p.pathOptimizationRange = 0.5f * 30.0f;
        p.separationWeight = 2.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE |
                        DT_CROWD_SEPARATION | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        for (int i = 0; i < agents; ++i) {
            const float a = static_cast<float>(i) * 2.0f * 3.14159265f / static_cast<float>(agents);
            const float at[3] = {18.0f * std::cos(a), 0, 18.0f * std::sin(a)};
            dtPolyRef ref = 0;
            float nearest[3];
            const float extents[3] = {2, 2, 2};
            query->findNearestPoly(at, extents, &filter, &ref, nearest);
            crowd->addAgent(nearest, &p);
        }
    }
    ~RawChase() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
    void Chase(int i, const float* target, dtPolyRef endRef) {
        dtCrowdAgent* ag = crowd->getEditableAgent(i);
        if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial &&
            ag->corridor.getLastPoly() == endRef) {
            ag->corridor.moveTargetPosition(target, query, &filter);
            dtVcopy(ag->targetPos, target);
            return;
        }
        int n = 0;
        query->findPath(ag->corridor.getFirstPoly(), endRef, ag->npos, target, &filter, path.data(),
                        &n, kMaxPath);
        if (n == 0) return;
        const bool partial = path[static_cast<std::size_t>(n - 1)] != endRef;
        float end[3];
        dtVcopy(end, target);
        if (partial)
            query->closestPointOnPoly(path[static_cast<std::size_t>(n - 1)], target, end, nullptr);
        ag->corridor.setCorridor(end, path.data(), n);
        ag->boundary.reset();
        ag->partial = partial;
        ag->targetRef = endRef;
        dtVcopy(ag->targetPos, target);
        ag->targetPathqRef = DT_PATHQ_INVALID;
        ag->targetReplan = false;
        ag->targetReplanTime = 0.0f;
        ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    }
    void Frame() {
        clock += kFrame;
        const float target[3] = {10.0f * std::cos(clock * 0.5f), 0, 10.0f * std::sin(clock * 0.5f)};
        for (int i = 0; i < count; ++i) {
            dtPolyRef endRef = 0;
            float end[3];
            const float extents[3] = {2, 2, 2};
            query->findNearestPoly(target, extents, &filter, &endRef, end);
            Chase(i, end, endRef);
        }
        crowd->update(kFrame, nullptr);
    }
};

void BM_RawCrowdChaseFrame(benchmark::State& state) {
    Arena arena;
    RawChase chase(arena, static_cast<int>(state.range(0)));
    for (int i = 0; i < 144; ++i) chase.Frame();  // into the chase before measuring
    for (auto _ : state) chase.Frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawCrowdChaseFrame)->Arg(8)->Arg(32)->Arg(128)->Unit(benchmark::kMicrosecond);

void BM_PathAcrossTheArena(benchmark::State& state) {
    Arena arena;
    arena.Spawn(1);
    NavMeshAgent* agent = arena.agents[0];
    agent->Warp({-18, 0, -18});
    const Vector3 ends[2] = {{18, 0, 18}, {18, 0, -17}};
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(agent->SetDestination(ends[n++ & 1]));
}
BENCHMARK(BM_PathAcrossTheArena)->Unit(benchmark::kMicrosecond);

}  // namespace
