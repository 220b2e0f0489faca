/*
 * Builds small worlds of static colliders and agents, steps them at a fixed frame rate, and checks
 * where agents end up, what their paths report and which points the mesh holds. The mesh is baked
 * on demand by the first query or placed agent, so a test sets up its geometry and bake settings
 * before it asks anything; objects added later wait for a rebake or a scene load. The static
 * NavMesh calls take no world and answer for the one the test has standing. Expected numbers are
 * worked out from the geometry, less the baked agent radius of 0.5 m, with tolerances for the
 * cells of the bake.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/navigation/nav_mesh_bake_settings.h"
#include "engine/navigation/navigation_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/test_world.h"

namespace engine {
namespace {

// Level geometry in a line each: static boxes, and agents standing on them.
class NavWorld : public TestWorld {
public:
    // 50 frames a second, so a frame is 0.02 s and the loops of 50 * 12 frames below cover 12 s.
    NavWorld() : TestWorld(50.0f) {}

    // The size goes to the collider and the transform keeps its scale, so a local point on the
    // block is still in metres. The object is returned so that a test can turn it, scale it or
    // clear its static flag before the bake.
    GameObject* Block(const std::string& name, const Vector3& centre, const Vector3& size) {
        GameObject* go = Spawn(name);
        go->SetStatic(true);
        go->transform().SetPosition(centre);
        go->AddComponent<BoxCollider>()->SetSize(size);
        return go;
    }
    // A square floor whose top is at y = 0.
    GameObject* Floor(float size = 20.0f, const Vector3& centre = Vector3::zero) {
        // The box is 1 m thick, so lowering it by half of that puts its top at the centre's y.
        // With the default size the floor spans -10 to 10, and the walkable part ends at 9.5 once
        // the agent radius is taken off.
        return Block("Floor", centre + Vector3{0, -0.5f, 0}, {size, 1.0f, size});
    }
    // The position is written before the component is added, so the agent is placed from where it
    // should stand and not from the origin.
    NavMeshAgent* Agent(const Vector3& position, const std::string& name = "Agent") {
        GameObject* go = Spawn(name);
        go->transform().SetPosition(position);
        return go->AddComponent<NavMeshAgent>();
    }
};

// Leaves height out: an agent stands on the baked surface, which may differ from the collider's
// top by a fraction of a cell.
float Flat(const Vector3& a, const Vector3& b) {
    return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
}

// The wall spans x -10 to 6 and so starts at the floor's own edge: the gap past x = 6 is the one
// way through. The planned length and the distance really walked are both held against the same
// hand-computed path.
TEST(NavMeshAgent, WalksAroundAWallAlongTheShortestPath) {
    NavWorld world;
    world.Floor();
    // A wall across the middle, open past x = 6.
    world.Block("Wall", {-2, 1, 0}, {16, 2, 0.4f});
    NavMeshAgent* agent = world.Agent({0, 0, -5});
    const Vector3 goal{0, 0, 5};
    ASSERT_TRUE(agent->SetDestination(goal));
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathComplete);

    // Around the wall's end inflated by the baked agent radius (0.5): corners (6.5, +-0.7).
    const float leg = std::sqrt(6.5f * 6.5f + 4.3f * 4.3f);
    // Each leg runs from (0, -5) to (6.5, -0.7) or mirrors it: sqrt(42.25 + 18.49) = 7.79 m. With
    // the 1.4 m along the wall's end that makes about 16.99 m.
    const float shortest = 2.0f * leg + 1.4f;
    EXPECT_NEAR(agent->RemainingDistance(), shortest, shortest * 0.03f);

    // Summing the movement of each frame catches an agent that arrives by a detour or by
    // zigzagging, which the final position alone would not show.
    float walked = 0.0f;
    Vector3 last = agent->transform().Position();
    for (int i = 0; i < 50 * 12; ++i) {
        world.StepFrames(1);
        const Vector3 now = agent->transform().Position();
        walked += Vector3::Distance(last, now);
        last = now;
        // Within 0.2 m of z = 0 the agent's centre is inside the wall's depth, so it has to be
        // beyond the wall's end at x = 6.
        if (std::abs(now.z) < 0.2f) {
            EXPECT_GT(now.x, 6.0f) << "went through the wall";
        }
    }
    EXPECT_LT(Flat(agent->transform().Position(), goal), 0.1f);
    EXPECT_NEAR(walked, shortest, shortest * 0.04f);
    EXPECT_LT(agent->RemainingDistance(), 0.1f);
}

// With braking the agent slows early enough to halt at the stopping distance. Without it, it
// starts to slow at 2 m and slides 0.766 m further, so about 1.23 m remain and the accepted range
// is 1.08 to 1.33.
TEST(NavMeshAgent, StopsAtItsStoppingDistance) {
    // Speed 3.5 and acceleration 8 brake over v^2 / 2a = 0.766 m.
    struct Case {
        const char* what;
        float stoppingDistance;
        bool autoBraking;
        float minRemaining, maxRemaining;
    } cases[] = {
        {"arrives", 0.0f, true, 0.0f, 0.05f},
        {"brakes to stop at 2 m", 2.0f, true, 1.9f, 2.02f},
        {"without braking runs into the stopping distance", 2.0f, false, 2.0f - 0.766f - 0.15f,
         2.0f - 0.766f + 0.1f},
    };
    for (const Case& c : cases) {
        NavWorld world;
        world.Floor();
        NavMeshAgent* agent = world.Agent({0, 0, -6});
        agent->SetStoppingDistance(c.stoppingDistance);
        agent->SetAutoBraking(c.autoBraking);
        ASSERT_TRUE(agent->SetDestination({0, 0, 6})) << c.what;
        // 12 m at 3.5 m/s take under 4 s, speeding up and braking included, so after 8 s the agent
        // has come to rest.
        world.StepSeconds(8.0f);
        const float remaining = agent->RemainingDistance();
        EXPECT_GE(remaining, c.minRemaining) << c.what;
        EXPECT_LE(remaining, c.maxRemaining) << c.what;
        // Nothing stands in the way, so the path length left has to equal the straight distance to
        // the goal.
        EXPECT_NEAR(Flat(agent->transform().Position(), {0, 0, 6}), remaining, 0.02f) << c.what;
        EXPECT_LT(agent->Velocity().Magnitude(), 0.05f) << c.what;
        // Arriving does not clear the path; it stays until it is reset or replaced.
        EXPECT_TRUE(agent->HasPath()) << c.what;
    }
}

// Stopping holds the path instead of dropping it, so clearing the flag is enough to walk on, with
// no second SetDestination.
TEST(NavMeshAgent, StoppedAgentBrakesAndKeepsItsPath) {
    NavWorld world;
    world.Floor();
    NavMeshAgent* agent = world.Agent({0, 0, -8});
    ASSERT_TRUE(agent->SetDestination({0, 0, 8}));
    // After 2 s the agent has covered about 6.2 of the 16 m: at full speed and still far from
    // where it would brake for the goal.
    world.StepSeconds(2.0f);
    ASSERT_NEAR(agent->Velocity().Magnitude(), 3.5f, 0.05f);
    const float z = agent->transform().Position().z;
    agent->SetIsStopped(true);
    // Braking from 3.5 m/s at 8 m/s^2 takes 0.44 s, so one second is enough for a full halt.
    world.StepSeconds(1.0f);
    EXPECT_LT(agent->Velocity().Magnitude(), 0.01f);
    EXPECT_NEAR(agent->transform().Position().z - z, 0.766f, 0.12f);  // v^2 / 2a
    EXPECT_TRUE(agent->HasPath());
    agent->SetIsStopped(false);
    world.StepSeconds(5.0f);
    EXPECT_LT(Flat(agent->transform().Position(), {0, 0, 8}), 0.1f);
}

TEST(NavMeshAgent, AWrittenVelocityMovesTheAgentThatFrame) {
    NavWorld world;
    world.Floor();
    NavMeshAgent* agent = world.Agent({0, 0, 0});
    // Set before the frame and used in it: 2 m/s over 0.02 s moves the agent 0.04 m. A velocity
    // picked up a frame late would leave x at 0 here.
    agent->SetVelocity({2, 0, 0});
    world.StepFrames(1);
    EXPECT_NEAR(agent->transform().Position().x, 2.0f * world.FrameTime(), 0.005f);
    // No path: it brakes to a halt after v^2 / 2a = 0.25 m more.
    world.StepSeconds(1.0f);
    EXPECT_LT(agent->Velocity().Magnitude(), 0.01f);
    EXPECT_NEAR(agent->transform().Position().x, 0.04f + 0.25f, 0.06f);
}

// A successful warp drops the agent onto the mesh below the given point and keeps its destination.
// From (5, 5) to (-5, 0) that leaves sqrt(100 + 25) = 11.18 m.
TEST(NavMeshAgent, WarpMovesOntoTheMeshOrNowhere) {
    NavWorld world;
    world.Floor();
    NavMeshAgent* agent = world.Agent({0, 0, 0});
    ASSERT_TRUE(agent->SetDestination({-5, 0, 0}));
    EXPECT_TRUE(agent->Warp({5, 0.5f, 5}));
    EXPECT_NEAR(Flat(agent->transform().Position(), {5, 0, 5}), 0.0f, 1e-3f);
    EXPECT_NEAR(agent->transform().Position().y, 0.0f, 0.15f);
    // The destination stays; the path now starts at the new place.
    EXPECT_NEAR(agent->RemainingDistance(), std::sqrt(100.0f + 25.0f), 0.2f);
    // With no mesh in reach the call returns false and the agent stays where it was, still on the
    // mesh; nothing is logged for it.
    EXPECT_FALSE(agent->Warp({50, 0, 50}));
    EXPECT_NEAR(Flat(agent->transform().Position(), {5, 0, 5}), 0.0f, 1e-3f);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_EQ(world.CountLogs("NavMeshAgent"), 0);
}

// Placing snaps to the nearest point of the mesh: straight down for the agent above it, sideways
// to x = 9.5 for the one past the edge. The checks come before any frame has run, so asking for
// the state has to be enough to place an agent.
TEST(NavMeshAgent, IsPlacedOnTheMeshWhenEnabledNearIt) {
    NavWorld world;
    world.Floor();
    NavMeshAgent* above = world.Agent({2, 1, 2}, "Above");
    NavMeshAgent* beside = world.Agent({11, 0, 0}, "Beside");  // 1.5 m past the walkable edge
    EXPECT_TRUE(above->IsOnNavMesh());
    EXPECT_NEAR(above->transform().Position().y, 0.0f, 0.15f);
    EXPECT_NEAR(Flat(above->transform().Position(), {2, 0, 2}), 0.0f, 1e-3f);
    EXPECT_TRUE(beside->IsOnNavMesh());
    EXPECT_NEAR(beside->transform().Position().x, 9.5f, 0.15f);
    // Further frames must leave the height on the mesh and not bring back the 1 m at which the
    // agent was spawned.
    world.StepFrames(5);
    EXPECT_NEAR(above->transform().Position().y, 0.0f, 0.15f);
}

// The calls leave no trace while the agent is off the mesh: the stop flag reads false afterwards
// and the position is exactly the spawned one. All three rounds together, and the frames between
// them, produce a single message with the agent's name.
TEST(NavMeshAgent, OffTheMeshEveryCallIsANoOpWithOneWarning) {
    NavWorld world;
    world.Floor();
    NavMeshAgent* agent = world.Agent({0, 3, 0}, "Floater");  // 3 m up: out of reach
    world.StepFrames(2);
    EXPECT_FALSE(agent->IsOnNavMesh());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(agent->SetDestination({5, 0, 5}));
        agent->SetIsStopped(true);
        agent->ResetPath();
        agent->SetVelocity({1, 0, 0});
        EXPECT_EQ(agent->RemainingDistance(), 0.0f);
        EXPECT_FALSE(agent->Warp({0, 30, 0}));
        world.StepFrames(1);
    }
    EXPECT_EQ(agent->transform().Position(), (Vector3{0, 3, 0}));
    EXPECT_FALSE(agent->IsStopped());
    EXPECT_EQ(world.CountLogs("Floater"), 1);
    EXPECT_EQ(world.CountLogs("error"), 0);
    // Warp is the way back on.
    EXPECT_TRUE(agent->Warp({0, 0, 0}));
    EXPECT_TRUE(agent->SetDestination({3, 0, 0}));
}

// A goal that lies on the mesh but can't be reached is accepted with a partial path, and the agent
// walks to the closest point it can get to. The island's walkable part is x 18.5 to 21.5, so it
// ends at 18.5 and the status stays partial.
TEST(NavMeshAgent, OnAnIslandItNeverReachesTheMainland) {
    NavWorld world;
    world.Floor();
    world.Floor(4.0f, {20, 0, 0});  // x 18..22, 8 m of nothing in between
    NavMeshAgent* agent = world.Agent({20, 0, 0});
    ASSERT_TRUE(agent->SetDestination({0, 0, 0}));
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathPartial);
    world.StepSeconds(6.0f);
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathPartial);
    EXPECT_NEAR(agent->transform().Position().x, 18.5f, 0.2f);  // the island's near edge
    // A destination over nothing at all.
    EXPECT_FALSE(agent->SetDestination({50, 0, 0}));
    EXPECT_EQ(agent->PathStatus(), NavMeshPathStatus::PathInvalid);
    EXPECT_FALSE(agent->HasPath());
}

// Twenty agents start in four rows of five, 1.5 m apart, and are sent to the same point. Their
// centres have to stay 1 m apart, less 5 cm of allowance, all the way there and while they pack
// together.
TEST(NavMeshAgent, ACrowdToOnePointDoesNotOverlap) {
    NavWorld world;
    world.Floor();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 20; ++i) {
        agents.push_back(world.Agent({-3.0f + 1.5f * static_cast<float>(i % 5), 0,
                                      -7.0f + 1.5f * static_cast<float>(i / 5)}));
    }
    for (NavMeshAgent* a : agents) ASSERT_TRUE(a->SetDestination({0, 0, 6}));
    for (int frame = 0; frame < 50 * 12; ++frame) {
        world.StepFrames(1);
        // Comparing all 190 pairs in each frame would be slow, so they are looked at every half
        // second. The last frame, 599, is no multiple of 25 and is asked for separately.
        if (frame % 25 != 0 && frame != 50 * 12 - 1) continue;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            for (std::size_t j = i + 1; j < agents.size(); ++j) {
                ASSERT_GE(
                    Flat(agents[i]->transform().Position(), agents[j]->transform().Position()),
                    1.0f - 0.05f)
                    << "agents " << i << " and " << j << " at frame " << frame;
            }
        }
    }
    // They started 8.5 to 14 m away; the crowd packs round the point without pushing through.
    for (NavMeshAgent* a : agents) EXPECT_LT(Flat(a->transform().Position(), {0, 0, 6}), 5.0f);
}

// Two fresh worlds with the same setup have to end with bit-equal x and z. There is no tolerance,
// so anything that varies between runs, such as an order taken from pointer values, would show up
// here once it affects the steering.
TEST(NavMeshAgent, SameSceneSameSteps) {
    auto run = [] {
        NavWorld world;
        world.Floor();
        world.Block("Pillar", {0, 1, 0}, {2, 2, 2});
        std::vector<NavMeshAgent*> agents;
        for (int i = 0; i < 8; ++i)
            agents.push_back(world.Agent({-4.0f + static_cast<float>(i), 0, -6}));
        for (NavMeshAgent* a : agents) a->SetDestination({0, 0, 6});
        world.StepSeconds(3.0f);
        // The positions are copied out before the lambda returns, since the world and its agents
        // end with it.
        std::vector<Vector3> out;
        for (NavMeshAgent* a : agents) out.push_back(a->transform().Position());
        return out;
    };
    const auto first = run();
    const auto second = run();
    ASSERT_EQ(first.size(), second.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, second[i].x);
        EXPECT_EQ(first[i].z, second[i].z);
    }
}

// The reach is a distance in space, so 2.5 m above the floor misses with a reach of 2. An empty
// area mask, a negative reach and values that are not finite give a plain miss, even over good
// floor.
TEST(NavMesh, SamplePositionFindsTheNearestPointWithinReach) {
    NavWorld world;
    world.Floor();
    struct Case {
        const char* what;
        Vector3 point;
        float maxDistance;
        int areaMask;
        bool hit;
        Vector3 position;
        float distance;
    } cases[] = {
        {"on the mesh", {1, 0, 1}, 1.0f, NavMesh::AllAreas, true, {1, 0, 1}, 0.0f},
        {"above it", {1, 1.5f, 1}, 2.0f, NavMesh::AllAreas, true, {1, 0, 1}, 1.5f},
        {"beside its edge", {11, 0, 0}, 2.0f, NavMesh::AllAreas, true, {9.5f, 0, 0}, 1.5f},
        {"beyond reach", {1, 2.5f, 1}, 2.0f, NavMesh::AllAreas, false, {}, 0.0f},
        {"far away", {40, 0, 0}, 2.0f, NavMesh::AllAreas, false, {}, 0.0f},
        {"no area in the mask", {1, 0, 1}, 1.0f, 0, false, {}, 0.0f},
        {"negative reach", {1, 0, 1}, -1.0f, NavMesh::AllAreas, false, {}, 0.0f},
        {"reach not finite", {1, 0, 1}, NAN, NavMesh::AllAreas, false, {}, 0.0f},
        {"point not finite", {INFINITY, 0, 1}, 1.0f, NavMesh::AllAreas, false, {}, 0.0f},
    };
    for (const Case& c : cases) {
        NavMeshHit hit;
        // Starts with the opposite of the expected answer, so the check below fails if the call
        // leaves the field untouched.
        hit.hit = !c.hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.point, hit, c.maxDistance, c.areaMask), c.hit)
            << c.what;
        EXPECT_EQ(hit.hit, c.hit) << c.what;
        if (!c.hit) continue;
        EXPECT_NEAR(hit.position.x, c.position.x, 0.15f) << c.what;
        EXPECT_NEAR(hit.position.y, c.position.y, 0.15f) << c.what;
        EXPECT_NEAR(hit.position.z, c.position.z, 0.15f) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 0.15f) << c.what;
        EXPECT_EQ(hit.mask, 1) << c.what;
    }
}

// The two probes have to give opposite answers in each case. With a reach of 0.5 m neither can
// find the other surface 2 m away, and the hole in the floor, 2.5 m from the middle to its edge,
// is too wide for the lower probe to find its rim.
TEST(NavMesh, BakesStaticSolidCollidersOnly) {
    // Each case puts a 4 x 4 m block, 2 m tall, over the middle of the floor; when it counts,
    // the floor under it is gone and its top (3 x 3 m once eroded) is walkable.
    struct Case {
        const char* what;
        bool isStatic, trigger, disabled;
        bool counts;
    } cases[] = {
        {"static", true, false, false, true},
        {"not static", false, false, false, false},
        {"a trigger", true, true, false, false},
        {"disabled", true, false, true, false},
    };
    for (const Case& c : cases) {
        NavWorld world;
        world.Floor();
        GameObject* block = world.Block("Block", {0, 1, 0}, {4, 2, 4});
        // The flags are changed on the finished block but ahead of the first query, which bakes.
        // Changed after it, they would have no effect on the mesh.
        block->SetStatic(c.isStatic);
        block->GetComponent<BoxCollider>()->SetIsTrigger(c.trigger);
        block->GetComponent<BoxCollider>()->SetEnabled(!c.disabled);
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition({0, 0, 0}, hit, 0.5f, NavMesh::AllAreas), !c.counts)
            << c.what;
        EXPECT_EQ(NavMesh::SamplePosition({0, 2, 0}, hit, 0.5f, NavMesh::AllAreas), c.counts)
            << c.what;
    }
}

TEST(NavMesh, EveryColliderShapeBakes) {
    // Obstacles standing on the floor take the floor under them away; a mesh is a floor itself.
    struct Case {
        const char* what;
        std::function<void(NavWorld&)> build;
        Vector3 probe;
        bool walkable;
    };
    // The cases hold the mesh through the lambda's copy of this pointer and are declared outside
    // the loop, so it outlives each world whose collider refers to it.
    auto grid = std::shared_ptr<Mesh>(Mesh::CreateGrid(10, 10, 1.0f));
    const Case cases[] = {
        {"sphere",
         [](NavWorld& w) {
             GameObject* go = w.Spawn("Ball");
             go->SetStatic(true);
             go->transform().SetPosition({0, 1.5f, 0});
             go->AddComponent<SphereCollider>()->SetRadius(1.5f);
         },
         {0, 0, 0},
         false},
        {"capsule lying along x",
         [](NavWorld& w) {
             GameObject* go = w.Spawn("Log");
             go->SetStatic(true);
             // The probe at x = 1.5 also tests the direction: a capsule standing upright would
             // block no more than 1 m around its axis and leave that point walkable.
             go->transform().SetPosition({0, 0.5f, 0});
             auto* capsule = go->AddComponent<CapsuleCollider>();
             capsule->SetDirection(0);
             capsule->SetHeight(4.0f);
         },
         {1.5f, 0, 0},
         false},
        {"turned box",
         [](NavWorld& w) {
             // Turned by 90 degrees the crate reaches to z = 3 and covers the probe at 2.5.
             // Unturned it would block no further than 0.25 + 0.5 = 0.75 m.
             w.Block("Crate", {0, 1, 0}, {6, 2, 0.5f})
                 ->transform()
                 .SetRotation(Quaternion::Euler(0, 90, 0));
         },
         {0, 0, 2.5f},
         false},
        {"mesh floor",
         [grid](NavWorld& w) {
             GameObject* go = w.Spawn("Terrain");
             go->SetStatic(true);
             // The ordinary floor ends at x = 10, so a hit at x = 30 can come from nothing but
             // this mesh.
             go->transform().SetPosition({30, 0, 0});
             go->AddComponent<MeshCollider>()->SetSharedMesh(Ref<Mesh>(grid.get()));
         },
         {30, 0, 2},
         true},
    };
    for (const Case& c : cases) {
        NavWorld world;
        world.Floor();
        c.build(world);
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.probe, hit, 0.3f, NavMesh::AllAreas), c.walkable)
            << c.what;
    }
}

// Geometry without area bakes to nothing and is no error. A collider too far out costs itself
// alone, and the good floor beside it stays walkable. A height range too large for the bake costs
// the whole mesh, so the last case expects no walkable floor although a good one is there.
TEST(NavMesh, FlatDegenerateOrFarGeometryBakesWithoutCrashing) {
    // Each case is the scene's only static geometry, or stands beside a good floor, with an agent
    // on it; a collider the bake can't represent is named in an error and left out.
    auto mesh = [](std::vector<Vector3> vertices) {
        auto m = std::make_shared<Mesh>();
        m->SetVertices(std::move(vertices));
        m->SetTriangles({0, 1, 2});
        return m;
    };
    const auto collinear = mesh({{0, 0, 0}, {0, 0, 5}, {0, 0, 10}});
    const auto point = mesh({{3, 0, 3}, {3, 0, 3}, {3, 0, 3}});
    struct Case {
        const char* what;
        std::function<void(NavWorld&)> build;
        bool withFloor;     // a good floor at the origin as well
        bool walkable;      // the origin's floor is on the mesh
        const char* error;  // what the one error says, or nullptr for none
    };
    // The returned lambda owns a share of the mesh, which keeps it alive while the collider in the
    // case's world uses it.
    auto meshObject = [](std::shared_ptr<Mesh> m) {
        return [m](NavWorld& w) {
            GameObject* go = w.Spawn("Scrap");
            go->SetStatic(true);
            go->AddComponent<MeshCollider>()->SetSharedMesh(Ref<Mesh>(m.get()));
        };
    };
    auto block = [](Vector3 centre, Vector3 size) {
        // Captures by value: the lambda runs long after the parameters of the enclosing call are
        // gone.
        return [=](NavWorld& w) { w.Block("Block", centre, size); };
    };
    // Floats near 1e7 are a whole metre apart, and 3e38 is close to the largest float there is, so
    // neither position can carry cells a fraction of a metre wide.
    auto floorAt = [](Vector3 centre) { return [=](NavWorld& w) { w.Floor(40.0f, centre); }; };
    const Case cases[] = {
        {"a box of no depth", block({0, 0, 0}, {40, 1, 0}), false, false, nullptr},
        {"a box of no width", block({0, 0, 0}, {0, 1, 40}), false, false, nullptr},
        {"a box of no size", block({0, 0, 0}, {0, 0, 0}), false, false, nullptr},
        {"a floor of scale 0",
         [](NavWorld& w) { w.Floor(40.0f)->transform().SetLocalScale(Vector3::zero); }, false,
         false, nullptr},
        {"one collinear triangle", meshObject(collinear), false, false, nullptr},
        {"one single-point triangle", meshObject(point), false, false, nullptr},
        {"a floor at 1e7", floorAt({1e7f, 0, 1e7f}), false, false, "'Floor' is left out"},
        {"a floor at 3e38", floorAt({3e38f, 0, 3e38f}), false, false, "'Floor' is left out"},
        {"a far block beside a floor", block({1e6f, 0, 0}, {4, 1, 4}), true, true,
         "'Block' is left out"},
        {"a collinear triangle beside a floor", meshObject(collinear), true, true, nullptr},
        {"a floor 12 km below the floor", floorAt({0, -12000, 0}), true, false,
         "raise NavMeshBakeSettings.cellHeight"},
    };
    for (const Case& c : cases) {
        NavWorld world;
        if (c.withFloor) world.Floor();
        c.build(world);
        NavMeshAgent* agent = world.Agent({0, 0, 0});
        // Several frames and the query below all get a chance to bake again, so the count of one
        // also shows that the error is not repeated.
        world.StepFrames(3);
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition({0, 0, 0}, hit, 0.5f, NavMesh::AllAreas), c.walkable)
            << c.what;
        EXPECT_EQ(agent->IsOnNavMesh(), c.walkable) << c.what;
        // Counted by type and not by text, so an unexpected error fails the case too, while
        // warnings do not.
        const auto errors =
            std::count_if(world.Logs().begin(), world.Logs().end(),
                          [](const LogEntry& e) { return e.type == LogType::Error; });
        EXPECT_EQ(errors, c.error ? 1 : 0) << c.what;
        if (c.error) {
            EXPECT_TRUE(world.Logged(c.error)) << c.what;
        }
    }
}

// Spheres and capsules bake as their own shape: the floor goes where they stand, eroded by the
// agent's 0.5 m, and comes back just beyond; a dome's gentle top is walkable, its flanks not.
TEST(NavMesh, SpheresAndCapsulesBakeTheirShape) {
    struct Probe {
        Vector3 at;
        bool walkable;
    };
    struct Case {
        const char* what;
        std::function<void(NavWorld&)> build;
        std::vector<Probe> probes;
    };
    const auto place = [](NavWorld& w, const char* name, Vector3 at) {
        GameObject* go = w.Spawn(name);
        go->SetStatic(true);
        go->transform().SetPosition(at);
        return go;
    };
    const Case cases[] = {
        {"ball of 1.5 m on the floor",
         [&](NavWorld& w) {
             // The ball blocks the floor out to 1.5 + 0.5 = 2.0 m. A probe at 1.7 with its 0.2 m
             // of reach gets to 1.9 and misses; one at 2.4 is clear.
             place(w, "Ball", {0, 1.5f, 0})->AddComponent<SphereCollider>()->SetRadius(1.5f);
         },
         {{{1.7f, 0, 0}, false},
          {{0, 0, -1.7f}, false},
          {{2.4f, 0, 0}, true},
          {{0, 0, 2.4f}, true}}},
        {"capsule 4 m long, 0.5 m thick, lying along x",
         [&](NavWorld& w) {
             // Along x the capsule ends at 2.0 m and blocks to 2.5, between the probes at 2.2 and
             // 2.8. Sideways it blocks to 1.0 m, so 1.3 is free: a box around all of its length in
             // both directions would fail there.
             auto* capsule = place(w, "Log", {0, 0.5f, 0})->AddComponent<CapsuleCollider>();
             capsule->SetDirection(0);
             capsule->SetHeight(4.0f);
         },
         {{{2.2f, 0, 0}, false},
          {{2.8f, 0, 0}, true},
          {{0, 0, 0.8f}, false},
          {{0, 0, 1.3f}, true}}},
        {"upright capsule off centre",
         [&](NavWorld& w) {
             auto* capsule = place(w, "Post", {3, 1, 3})->AddComponent<CapsuleCollider>();
             capsule->SetRadius(0.5f);
             capsule->SetHeight(2.0f);
         },
         {{{3, 0, 3}, false}, {{3.8f, 0, 3}, false}, {{4.3f, 0, 3}, true}, {{0, 0, 0}, true}}},
        {"dome of a 3 m ball sunk 2 m",
         [&](NavWorld& w) {
             // The top is at y = -2 + 3 = 1. At x = 2.1 the dome's side is at -2 + sqrt(9 - 4.41)
             // = 0.14, within the probe's reach, so the miss there shows that the flank is off the
             // mesh and not just too high to be found.
             place(w, "Dome", {0, -2, 0})->AddComponent<SphereCollider>()->SetRadius(3.0f);
         },
         {{{0, 1, 0}, true}, {{2.1f, 0, 0}, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavWorld world;
        world.Floor();
        c.build(world);
        for (const Probe& p : c.probes) {
            NavMeshHit hit;
            EXPECT_EQ(NavMesh::SamplePosition(p.at, hit, 0.2f, NavMesh::AllAreas), p.walkable)
                << p.at;
        }
    }
}

TEST(NavMesh, FarGeometryWithinReachStillBakes) {
    // 10 km out a float still resolves a hundredth of a default cell.
    NavWorld world;
    // Floats around 10000 are about 0.001 m apart. At 1e6, where the far block of the test above
    // is left out, they are already 0.0625 m apart.
    world.Floor(20.0f, {10000, 0, -10000});
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({10000, 0, -10000}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_EQ(world.CountLogs("left out"), 0);
}

// Ground steeper than the bake's maxSlope is left off the mesh: a 4 m ramp board turned 30
// degrees is walked on, one turned 60 degrees is not, nor one of 30 degrees under a 20 degree
// limit.
TEST(NavMesh, SlopesSteeperThanTheMaximumAreLeftOff) {
    struct Case {
        float degrees, maxSlope;
        bool walkable;
    } cases[] = {{30, 45, true}, {60, 45, false}, {30, 20, false}, {10, 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.degrees << " degrees under " << c.maxSlope);
        NavWorld world;
        world.Floor();
        // Set before the query below, whose bake reads it; the default radius and cell sizes stay
        // in force.
        world.Spawn("Navigation")->AddComponent<NavMeshBakeSettings>()->maxSlope = c.maxSlope;
        // The board hangs with its centre at y = 3. Even at 60 degrees its lower end stays above
        // 1.2 m, so the query's 0.3 m of reach can't find the floor in place of the board, and the
        // point sampled is in the middle, away from the eroded rim.
        GameObject* ramp = world.Block("Ramp", {0, 3, 0}, {4, 0.2f, 4});
        ramp->transform().SetRotation(Quaternion::Euler(0, 0, c.degrees));
        // The board's top face above its centre.
        const Vector3 top = ramp->transform().TransformPoint({0, 0.1f, 0});
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(top, hit, 0.3f, NavMesh::AllAreas), c.walkable);
    }
}

// A destination that is not a point refuses the call, with the agent's name, and leaves the
// path it had.
TEST(NavMeshAgent, ANonFiniteDestinationIsRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Puts a bad value in each of the three coordinates, with NaN and both infinities, since a
    // check of one axis or of NaN alone would let some of these through.
    const Vector3 targets[] = {{nan, 0, 0}, {0, nan, 0}, {0, 0, inf}, {-inf, 0, 0}};
    for (const Vector3& target : targets) {
        NavWorld world;
        world.Floor();
        NavMeshAgent* agent = world.Agent({-5, 0, 0});
        world.StepFrames(1);
        ASSERT_TRUE(agent->SetDestination({5, 0, 0}));
        world.StepFrames(1);
        EXPECT_FALSE(agent->SetDestination(target)) << target;
        EXPECT_TRUE(
            world.Logged("NavMeshAgent on \"Agent\": SetDestination to a point that is "
                         "not finite refused"));
        EXPECT_LT(Flat(agent->Destination(), {5, 0, 0}), 0.2f) << "the old path stays";
        // Walking on to the first goal shows that the path still steers the agent, and not merely
        // that the stored destination reads the same.
        world.StepSeconds(8.0f);
        EXPECT_LT(Flat(agent->transform().Position(), {5, 0, 0}), 0.3f);
    }
}

// Covers the crowd growing and agents leaving it by being destroyed, disabled, and disabled and
// enabled again at once. Agents 3, 4 and 5 have these parts, so the check on progress starts at 6.
TEST(NavMeshAgent, ManyAgentsComeAndGo) {
    NavWorld world;
    world.Floor();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 60; ++i) {
        // The first one bakes the mesh and makes the crowd; the others outgrow it.
        if (i == 1) {
            // Asking for the state places the first agent right away, so the crowd exists with a
            // single agent in it before the other 59 arrive.
            ASSERT_TRUE(agents[0]->IsOnNavMesh());
        }
        agents.push_back(world.Agent({-9.0f + 1.2f * static_cast<float>(i % 15), 0,
                                      -9.0f + 1.2f * static_cast<float>(i / 15)}));
    }
    std::vector<float> before;
    for (NavMeshAgent* a : agents) {
        ASSERT_TRUE(a->SetDestination({0, 0, 8}));
        before.push_back(Flat(a->transform().Position(), {0, 0, 8}));
    }
    world.StepSeconds(0.5f);
    // The pointer in agents[3] must not be used from here on; the loop further down starts past
    // it.
    world.Destroy(&agents[3]->gameObject());
    agents[4]->SetEnabled(false);
    world.StepSeconds(0.5f);
    EXPECT_FALSE(agents[4]->IsOnNavMesh());
    const Vector3 parked = agents[4]->transform().Position();
    agents[5]->SetEnabled(false);
    agents[5]->SetEnabled(true);  // back on the mesh, without its path
    EXPECT_TRUE(agents[5]->IsOnNavMesh());
    EXPECT_FALSE(agents[5]->HasPath());
    world.StepSeconds(4.0f);
    // Compared exactly: a disabled agent is out of the crowd, and nothing may write to its
    // transform, not even a push from a neighbour.
    EXPECT_EQ(agents[4]->transform().Position(), parked);
    // Every one of them walked: the crowd grew past its first size and lost nobody.
    for (std::size_t i = 6; i < agents.size(); ++i) {
        EXPECT_LT(Flat(agents[i]->transform().Position(), {0, 0, 8}), before[i] - 3.0f)
            << "agent " << i;
    }
    EXPECT_EQ(world.CountLogs("NavMeshAgent"), 0);
}

// A block added to a running scene does not touch the mesh: the point under the wall stays
// walkable until Rebake. That call also replans the agent's path, from 10 m straight ahead to the
// 16.99 m around the wall's end.
TEST(NavMesh, RebakeTakesInGeometryAddedSince) {
    NavWorld world;
    world.Floor();
    NavMeshAgent* agent = world.Agent({0, 0, -5});
    ASSERT_TRUE(agent->SetDestination({0, 0, 5}));
    EXPECT_NEAR(agent->RemainingDistance(), 10.0f, 0.1f);
    world.Block("Wall", {-2, 1, 0}, {16, 2, 0.4f});
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.3f, NavMesh::AllAreas));
    NavMesh::Rebake();
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.3f, NavMesh::AllAreas));
    // The agent is on the new mesh with its path planned again, around the wall.
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_GT(agent->RemainingDistance(), 16.0f);
}

// The floor has to be static to be baked. The bake's agentRadius of 1.0 and the agent's own radius
// of 0.4 are separate values: the first erodes the mesh, the second belongs to this one agent.
constexpr const char* kArena = R"({
  "name": "Arena",
  "objects": [
    { "name": "Floor", "static": true, "position": [0, -0.5, 0],
      "components": [ { "type": "BoxCollider", "size": [20, 1, 20] } ] },
    { "name": "Navigation",
      "components": [ { "type": "NavMeshBakeSettings", "agentRadius": 1.0, "agentHeight": 1.8,
                        "maxClimb": 0.3, "maxSlope": 40, "cellSize": 0.2, "cellHeight": 0.1 } ] },
    { "name": "Walker", "position": [0, 0.5, 0],
      "components": [ { "type": "NavMeshAgent", "speed": 2, "acceleration": 20,
                        "angularSpeed": 360, "stoppingDistance": 0.5, "radius": 0.4,
                        "height": 1.5, "autoBraking": false, "updatePosition": true,
                        "updateRotation": false, "isStopped": true } ] }
  ]
})";

TEST(NavMesh, SceneDataSetsTheBakeAndTheAgent) {
    NavWorld world;
    world.Load(kArena);
    auto* agent = world.Find<NavMeshAgent>("Walker");
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(agent->Speed(), 2.0f);
    EXPECT_EQ(agent->Acceleration(), 20.0f);
    EXPECT_EQ(agent->AngularSpeed(), 360.0f);
    EXPECT_EQ(agent->StoppingDistance(), 0.5f);
    EXPECT_EQ(agent->Radius(), 0.4f);
    EXPECT_EQ(agent->Height(), 1.5f);
    EXPECT_FALSE(agent->AutoBraking());
    EXPECT_TRUE(agent->UpdatePosition());
    EXPECT_FALSE(agent->UpdateRotation());
    EXPECT_TRUE(agent->IsStopped());
    world.StepFrames(1);
    EXPECT_TRUE(agent->IsOnNavMesh());
    EXPECT_NEAR(agent->transform().Position().y, 0.0f, 0.15f);
    // Eroded by the scene's agent radius of 1 m instead of the default 0.5 m.
    NavMeshHit hit;
    // The edge is expected at 10 - 1 = 9. The default radius would put it at 9.5 and the agent's
    // own 0.4 at 9.6, both outside the tolerance of 0.25.
    ASSERT_TRUE(NavMesh::SamplePosition({11, 0, 0}, hit, 3.0f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 9.0f, 0.25f);
}

// Fields written from code don't pass through the scene loader's range checks, so the bake checks
// them itself. Each bad field is logged once and falls back to its default, which still leaves a
// usable mesh with its edge at 9.5.
TEST(NavMesh, BadBakeSettingsAreRefusedFieldByField) {
    NavWorld world;
    world.Floor();
    GameObject* go = world.Spawn("Navigation");
    auto* settings = go->AddComponent<NavMeshBakeSettings>();
    settings->agentRadius = -1.0f;
    settings->cellSize = 0.0f;
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({11, 0, 0}, hit, 3.0f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.x, 9.5f, 0.15f);  // the default radius
    EXPECT_TRUE(world.Logged("agentRadius"));
    EXPECT_TRUE(world.Logged("cellSize"));
    EXPECT_EQ(world.CountLogs("NavMeshBakeSettings"), 2);
}

// Scene data out of range never reaches the bake or the crowd: the load fails naming the field.
TEST(NavMesh, OutOfRangeSceneDataIsRefusedWhenTheSceneLoads) {
    // The value is pasted into the scene as it stands, without quotes, so the loader reads a
    // number. Some messages leave off the "found" part, which is enough because the text is
    // searched for and not compared whole.
    const struct Case {
        const char* component;
        const char* field;
        const char* value;
        const char* message;
    } cases[] = {
        {"NavMeshBakeSettings", "maxSlope", "95", "expected a number from 0 to 89, found 95"},
        {"NavMeshBakeSettings", "agentRadius", "0",
         "expected a number above 0, at most 100, found 0"},
        {"NavMeshBakeSettings", "cellSize", "0.001", "expected a number from 0.01 to 2"},
        {"NavMeshBakeSettings", "maxClimb", "-0.5", "expected a number from 0 to 100"},
        {"NavMeshAgent", "speed", "-1", "expected a number at least 0, found -1"},
        {"NavMeshAgent", "radius", "0", "expected a number above 0, found 0"},
        {"NavMeshAgent", "stoppingDistance", "-0.25", "expected a number at least 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        NavWorld world;
        // For the speed case this gives a component of {"type": "NavMeshAgent", "speed": -1} on an
        // object named Walker, the name the error has to repeat.
        const std::string scene =
            std::string(R"({"objects": [{"name": "Walker", "components": [)") + R"({"type": ")" +
            c.component + R"(", ")" + c.field + R"(": )" + c.value + "}]}]}";
        try {
            world.Load(scene);
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            const std::string expected = std::string("object 'Walker', component '") + c.component +
                                         "', field '" + c.field + "': " + c.message;
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
        // The exception is the whole report: the field must not turn up in the log as well.
        EXPECT_EQ(world.CountLogs(c.field), 0);
    }
}

// Loading a scene replaces the geometry, and the next query bakes again with no call to Rebake.
// The old floor has to be gone, and the ledge, centred at 4.5 and 1 m thick, is found with its top
// at y = 5.
TEST(NavMesh, LoadingASceneBakesItsGeometry) {
    NavWorld world;
    world.Load(kArena);
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.5f, NavMesh::AllAreas));
    world.Load(R"({ "name": "Elsewhere", "objects": [
        { "name": "Ledge", "static": true, "position": [40, 4.5, 0],
          "components": [ { "type": "BoxCollider", "size": [6, 1, 6] } ] } ] })");
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 0.5f, NavMesh::AllAreas));
    EXPECT_TRUE(NavMesh::SamplePosition({40, 5, 0}, hit, 0.5f, NavMesh::AllAreas));
}

}  // namespace
}  // namespace engine
