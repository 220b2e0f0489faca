// What navigation costs: baking a 40 x 40 m arena with pillars; one frame of 8, 32 and 128 agents
// chasing a target that circles the arena (every agent asks for the target each frame, as a
// chasing enemy does, then the crowd moves); and one path across the arena.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/navigation/nav_mesh_agent.h"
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
