/*
 * Checks rays, sweeps, overlaps and closest points against small scenes whose answers can be
 * worked out by hand from sizes and positions. The broader tests are tables: a case carries a
 * function that builds its scene, and the loop makes a new PhysicsTestWorld for it, runs the
 * builder, queries, and compares distance, normal and collider. The Physics calls take no world
 * argument, so the test world has to exist before them. Most tests query without stepping first,
 * so they also rely on the queries picking up component and transform changes that are still
 * pending.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_test_support.h"

namespace engine {
namespace {

using testing::PhysicsTestWorld;

// Half the diagonal of a 2 x 2 square: how far a box of side 2 reaches along x or z once it is
// turned 45 degrees about y.
constexpr float kRoot2 = 1.41421356f;

// One ray against one collider. `build` runs inside the case's own world and returns the collider
// the ray is expected to report, which the test compares by pointer.
struct RayCase {
    const char* what;
    std::function<Collider*(PhysicsTestWorld&)> build;
    Vector3 origin;
    Vector3 direction;
    float distance;  // < 0: no hit
    Vector3 normal;
};

// The lambdas copy the shared_ptrs, so the meshes live as long as the returned cases, although
// SetSharedMesh is handed only a raw pointer.
std::vector<RayCase> RayCases(std::shared_ptr<Mesh> grid, std::shared_ptr<Mesh> cube) {
    return {
        {"box face",
         [](PhysicsTestWorld& w) {
             // Side 2 centred at z = 5 puts the near face at 5 - 1 = 4.
             return w.Box("T", {0, 0, 5}, Vector3::one * 2)->GetComponent<Collider>();
         },
         {0, 0, 0},
         Vector3::forward,
         4.0f,
         Vector3::back},
        {"turned box face",
         [](PhysicsTestWorld& w) {
             GameObject* go = w.Box("T", {0, 0, 5}, Vector3::one * 2);
             // The turned box shows an upright edge to the ray, at z = 5 - 1.414 for x = 0. The
             // ray runs at x = 0.3, beside that edge, and the 45 degree face recedes by the same
             // 0.3, giving about 3.886. Staying off the edge also leaves the normal unambiguous.
             go->transform().SetRotation(Quaternion::Euler(0, 45, 0));
             return go->GetComponent<Collider>();
         },
         {0.3f, 0, 0},
         Vector3::forward,
         5.0f + 0.3f - kRoot2,
         Vector3{1, 0, -1}.Normalized()},
        {"box through scale and centre",
         [](PhysicsTestWorld& w) {
             GameObject* go = w.Box("T", {0, 0, 3}, Vector3::one);
             go->transform().SetLocalScale(Vector3::one * 2);
             // The centre is in local space, so the scale of 2 applies to it as well: 3 + 2 * 1 =
             // 5. The side becomes 2 and the near face is again at z = 4. Leaving the scale off
             // the centre would give 3.
             go->GetComponent<BoxCollider>()->SetCenter({0, 0, 1});
             return go->GetComponent<Collider>();
         },
         {0, 0, 0},
         Vector3::forward,
         4.0f,
         Vector3::back},
        {"sphere, off centre",
         [](PhysicsTestWorld& w) {
             // At x = 0.5 the unit sphere's surface lies sqrt(1 - 0.25) = 0.866 in front of its
             // centre, so the distance is about 4.134. With radius 1 the offset from the centre is
             // already the unit normal.
             return w.Ball("T", {0, 0, 5}, 1.0f, false)->GetComponent<Collider>();
         },
         {0.5f, 0, 0},
         Vector3::forward,
         5.0f - std::sqrt(0.75f),
         Vector3{0.5f, 0, -std::sqrt(0.75f)}},
        {"capsule side",
         [](PhysicsTestWorld& w) {
             GameObject* go = w.Spawn("T");
             go->transform().SetPosition({0, 0, 5});
             auto* c = go->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             // The height includes both caps, so the straight part reaches 3 / 2 - 0.5 = 1 above
             // and below the centre. The ray at y = 0.8 therefore still meets the side, at 5 -
             // 0.5, with a level normal.
             c->SetHeight(3.0f);
             return static_cast<Collider*>(c);
         },
         {0, 0.8f, 0},
         Vector3::forward,
         4.5f,
         Vector3::back},
        {"capsule cap",
         [](PhysicsTestWorld& w) {
             GameObject* go = w.Spawn("T");
             go->transform().SetPosition({0, 0, 5});
             auto* c = go->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             // The top of the cap is at y = 1.5, half the full height, so a ray down from y = 10
             // travels 8.5. Counting the caps on top of the height would give 8.
             c->SetHeight(3.0f);
             return static_cast<Collider*>(c);
         },
         {0, 10, 5},
         Vector3::down,
         8.5f,
         Vector3::up},
        {"capsule along z",
         [](PhysicsTestWorld& w) {
             GameObject* go = w.Spawn("T");
             go->transform().SetPosition({0, 0, 5});
             auto* c = go->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(3.0f);
             // Direction 2 lays the long axis along z. The ray now meets a cap at 5 - 1.5 = 3.5,
             // not the side at 4.5.
             c->SetDirection(2);
             return static_cast<Collider*>(c);
         },
         {0, 0, 0},
         Vector3::forward,
         3.5f,
         Vector3::back},
        {"convex mesh",
         [cube](PhysicsTestWorld& w) {
             GameObject* go = w.Spawn("T");
             go->transform().SetPosition({0, 0, 5});
             auto* m = go->AddComponent<MeshCollider>();
             m->SetSharedMesh(cube.get());
             // Takes the convex route through the mesh collider. The cube has side 2, so the
             // answer matches the plain box: 4.
             m->SetConvex(true);
             return static_cast<Collider*>(m);
         },
         {0, 0.2f, 0},
         Vector3::forward,
         4.0f,
         Vector3::back},
        {"triangle mesh from the front",
         [grid](PhysicsTestWorld& w) {
             GameObject* go = w.Spawn("T");
             auto* m = go->AddComponent<MeshCollider>();
             // Not marked convex, so the triangles themselves are tested. The grid's surface is at
             // y = 0 and faces up, towards this ray.
             m->SetSharedMesh(grid.get());
             return static_cast<Collider*>(m);
         },
         {0.3f, 5, 0.2f},
         Vector3::down,
         5.0f,
         Vector3::up},
        {"triangle mesh from behind",
         [grid](PhysicsTestWorld& w) {
             GameObject* go = w.Spawn("T");
             auto* m = go->AddComponent<MeshCollider>();
             // The same grid, hit from below: triangles are one-sided for rays, so the expected
             // distance of -1 stands for a miss.
             m->SetSharedMesh(grid.get());
             return static_cast<Collider*>(m);
         },
         {0.3f, -5, 0.2f},
         Vector3::up,
         -1.0f,
         {}},
        {"scaled triangle mesh",
         [grid](PhysicsTestWorld& w) {
             GameObject* go = w.Spawn("T");
             go->transform().SetPosition({0, 1, 0});
             // The ray at x = z = 5 meets the mesh at 5 / 3, about 1.67 in its own units, so the
             // scale must widen it. The y scale has no effect on a surface at local y = 0, which
             // leaves 5 - 1 = 4.
             go->transform().SetLocalScale({3, 2, 3});
             auto* m = go->AddComponent<MeshCollider>();
             m->SetSharedMesh(grid.get());
             return static_cast<Collider*>(m);
         },
         {5, 5, 5},
         Vector3::down,
         4.0f,
         Vector3::up},
    };
}

TEST(Raycast, HitsKnownGeometryAtTheKnownPoint) {
    auto grid = std::shared_ptr<Mesh>(Mesh::CreateGrid(4, 4, 1.0f));
    auto cube = std::shared_ptr<Mesh>(Mesh::CreateBox(Vector3::one * 2));
    // The vector returned here is a temporary, but the range-for keeps it alive until the loop
    // ends, so `c` stays valid.
    for (const RayCase& c : RayCases(grid, cube)) {
        // A world for each case keeps one case's collider out of the next case's ray.
        PhysicsTestWorld world;
        Collider* target = c.build(world);
        RaycastHit hit;
        const bool found = Physics::Raycast(c.origin, c.direction, hit, 100.0f);
        // A negative expected distance means no hit. ASSERT leaves the whole test on a mismatch,
        // so the cases after it do not run.
        ASSERT_EQ(found, c.distance >= 0.0f) << c.what;
        // After a miss there is nothing in `hit` to compare.
        if (!found) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        EXPECT_EQ(hit.point, c.origin + c.direction * hit.distance) << c.what;
        EXPECT_NEAR((hit.normal - c.normal).Magnitude(), 0.0f, 1e-4f) << c.what;
        EXPECT_EQ(hit.collider.Get(), target) << c.what;
        // None of the builders puts its collider under a parent, so the hit's transform is the
        // collider's own. Under a Rigidbody it is the body's; see
        // ChildCollidersReportThemselvesAndTheirBody.
        EXPECT_EQ(hit.transform.Get(), &target->transform()) << c.what;
        // The same ray cut 0.01 short of the surface must miss, which shows that the maximum
        // distance is respected. The margin is far wider than the 1e-4 tolerance above.
        EXPECT_FALSE(Physics::Raycast(c.origin, c.direction, c.distance - 0.01f))
            << c.what << ": short";
    }
}

TEST(Raycast, ARayStartingInsideAColliderDoesNotReportIt) {
    auto cube = std::shared_ptr<Mesh>(Mesh::CreateBox(Vector3::one * 2));
    // Shapes that enclose the origin, where the ray starts. Each has to be passed over, leaving
    // the wall beyond it as the first hit.
    const std::function<void(PhysicsTestWorld&)> shells[] = {
        [](PhysicsTestWorld& w) {
            w.Box("Shell", {0, 0, 0}, Vector3::one * 2);
        },
        [](PhysicsTestWorld& w) {
            w.Ball("Shell", {0, 0, 0}, 1.0f, false);
        },
        [](PhysicsTestWorld& w) { w.Spawn("Shell")->AddComponent<CapsuleCollider>(); },
        [cube](PhysicsTestWorld& w) {
            auto* m = w.Spawn("Shell")->AddComponent<MeshCollider>();
            m->SetSharedMesh(cube.get());
            m->SetConvex(true);
        },
        [cube](PhysicsTestWorld& w) {  // a closed triangle mesh seen from inside
            // From inside, the ray meets only the backs of the triangles, which do not count, as
            // in the "triangle mesh from behind" case.
            w.Spawn("Shell")->AddComponent<MeshCollider>()->SetSharedMesh(cube.get());
        },
    };
    for (const auto& shell : shells) {
        PhysicsTestWorld world;
        shell(world);
        GameObject* wall = world.Box("Wall", {0, 0, 6}, Vector3::one);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
        EXPECT_EQ(hit.collider->gameObject().Name(), "Wall");
        // The wall has side 1, so its near face is at 6 - 0.5.
        EXPECT_NEAR(hit.distance, 5.5f, 1e-4f);
        (void)wall;
    }
}

TEST(Raycast, AllHitsComeNearestFirstWithinTheDistance) {
    PhysicsTestWorld world;
    // Created out of order on purpose of the check: results in creation order would start with
    // "Far". The near faces are at 8.5, 2.5 and 5.5.
    world.Box("Far", {0, 0, 9});
    world.Box("Near", {0, 0, 3});
    world.Box("Middle", {0, 0, 6});
    // A reach of 7 takes in the faces at 2.5 and 5.5 and stops before the one at 8.5.
    auto hits = Physics::RaycastAll({0, 0, 0}, Vector3::forward, 7.0f);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider->Name(), "Near");
    EXPECT_EQ(hits[1].collider->Name(), "Middle");
    EXPECT_NEAR(hits[1].distance, 5.5f, 1e-4f);
    EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, Vector3::forward).size(), 3u);

    // Into a kept list: what it held is replaced, and a miss leaves it empty.
    std::vector<RaycastHit> kept = hits;
    // `kept` starts with the two earlier hits, so appending would give five instead of three.
    Physics::RaycastAll(Ray({0, 0, 0}, Vector3::forward), kept);
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0].collider->Name(), "Near");
    EXPECT_EQ(kept[2].collider->Name(), "Far");
    Physics::RaycastAll(Ray({0, 0, 0}, Vector3::back), kept);
    EXPECT_TRUE(kept.empty());
    // The end point of a line limits its reach: 2.6 passes the near face at 2.5, and 2.4 falls
    // short of it.
    EXPECT_TRUE(Physics::Linecast({0, 0, 0}, {0, 0, 2.6f}));
    EXPECT_FALSE(Physics::Linecast({0, 0, 0}, {0, 0, 2.4f}));
}

// Two filters apply: the collider's layer bit must be in the mask, and a trigger must also pass
// the trigger rule. The global setting matters only under UseGlobal; Ignore and Collide override
// it, and a solid collider is unaffected by the rule.
TEST(Raycast, LayerMasksAndTriggerRulesDecideWhatIsHit) {
    struct Case {
        const char* what;
        int layer;
        bool trigger;
        bool globalHitsTriggers;
        // One bit per layer: layer 5 is hit through 1 << 5 and missed through 1 << 4. The -1 used
        // below has every bit set.
        int mask;
        QueryTriggerInteraction rule;
        bool hit;
    };
    const int ignoreRaycast = 2;
    const Case cases[] = {
        {"default layer", 0, false, true, Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::UseGlobal, true},
        {"ignore-raycast layer", ignoreRaycast, false, true, Physics::DefaultRaycastLayers,
         QueryTriggerInteraction::UseGlobal, false},
        {"ignore-raycast layer, all layers", ignoreRaycast, false, true, Physics::AllLayers,
         QueryTriggerInteraction::UseGlobal, true},
        {"masked out", 5, false, true, 1 << 4, QueryTriggerInteraction::UseGlobal, false},
        {"masked in", 5, false, true, 1 << 5, QueryTriggerInteraction::UseGlobal, true},
        {"trigger, global on", 0, true, true, -1, QueryTriggerInteraction::UseGlobal, true},
        {"trigger, global off", 0, true, false, -1, QueryTriggerInteraction::UseGlobal, false},
        {"trigger, ignored", 0, true, true, -1, QueryTriggerInteraction::Ignore, false},
        {"trigger, collide", 0, true, false, -1, QueryTriggerInteraction::Collide, true},
        {"solid, ignore triggers", 0, false, true, -1, QueryTriggerInteraction::Ignore, true},
    };
    for (const Case& c : cases) {
        PhysicsTestWorld world;
        GameObject* box = world.Box("Box", {0, 0, 5});
        box->SetLayer(c.layer);
        box->GetComponent<Collider>()->SetIsTrigger(c.trigger);
        // Set for every case, even where it is true, so that no case depends on the value a new
        // world starts with.
        Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
        EXPECT_EQ(Physics::Raycast({0, 0, 0}, Vector3::forward, 10.0f, c.mask, c.rule), c.hit)
            << c.what;
        // The sweep and the overlap check must reach the same verdict as the ray, since they take
        // the same mask and rule.
        EXPECT_EQ(
            Physics::SphereCastAll({0, 0, 0}, 0.2f, Vector3::forward, 10.0f, c.mask, c.rule).size(),
            c.hit ? 1u : 0u)
            << c.what;
        EXPECT_EQ(Physics::CheckSphere({0, 0, 5}, 0.2f, c.mask, c.rule), c.hit) << c.what;
    }
}

TEST(Raycast, QueriesSeeTransformWritesMadeThisFrame) {
    PhysicsTestWorld world;
    GameObject* box = world.Box("Box", {0, 0, 5});
    // Lets the box go through a full frame first, so the moves below change a collider that
    // physics already holds. No step runs between those writes and the raycasts.
    world.StepFrames(1);
    box->transform().SetPosition({0, 0, 8});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
    // A z scale of 3 gives a half depth of 1.5, which brings the near face to 8 - 1.5 = 6.5.
    box->transform().SetLocalScale({1, 1, 3});
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
    EXPECT_NEAR(hit.distance, 6.5f, 1e-4f);
    // A zero scale on one axis leaves no volume, and the collider drops out of queries and, as the
    // ball shows, out of contacts too.
    box->transform().SetLocalScale({1, 0, 3});
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, Vector3::forward)) << "scaled to nothing";
    GameObject* ball = world.Ball("Ball", {0, 2, 8}, 0.5f);
    world.StepSeconds(1.0f);
    // A ball held up by the box would stay above y = 0, so a height below -2 is reached only by
    // passing through.
    EXPECT_LT(ball->transform().Position().y, -2.0f) << "it fell through the flattened box";
}

// Each query sees every move made before it in the frame, however the move reached the collider.
TEST(Raycast, QueriesBetweenMovesInOneFrameSeeEachMove) {
    PhysicsTestWorld world;
    GameObject* holder = world.Spawn("Holder");  // nothing of physics on it
    GameObject* child = world.Box("Child", {0, 2, 5});
    // The holder is at the origin, so the child's local position is also (0, 2, 5), which the
    // later reparenting relies on.
    child->transform().SetParent(&holder->transform());
    GameObject* body = world.Spawn("Body");
    // Kinematic, so gravity does not move it during StepFrames and the expected distances stay
    // exact.
    body->AddComponent<Rigidbody>()->SetIsKinematic(true);
    body->transform().SetPosition({10, 0, 0});
    // The default SetParent keeps the world position, so the box sits at local (0, 0, 5) under the
    // body.
    world.Box("Carried", {10, 0, 5})->transform().SetParent(&body->transform());
    world.StepFrames(1);
    // Distance to the first hit along +z from (x, y, 0), or -1 for a miss, so the checks below for
    // a value under 0 mean that nothing is there.
    auto along = [](float x, float y) {
        RaycastHit hit;
        return Physics::Raycast({x, y, 0}, Vector3::forward, hit, 100.0f) ? hit.distance : -1.0f;
    };
    EXPECT_NEAR(along(0, 2), 4.5f, 1e-4f);

    // The child itself is never written here; only its parent moves. Its near face goes to 5 + 2 -
    // 0.5 = 6.5.
    holder->transform().SetPosition({0, 0, 2});
    EXPECT_NEAR(along(0, 2), 6.5f, 1e-4f) << "parent moved after a query";
    holder->transform().SetPosition({0, 0, 3});
    // The second move replaces the first: 5 + 4 - 0.5 = 8.5.
    holder->transform().SetPosition({0, 0, 4});
    EXPECT_NEAR(along(0, 2), 8.5f, 1e-4f) << "parent moved twice between queries";

    body->transform().SetPosition({10, 0, 1});
    EXPECT_NEAR(along(10, 0), 5.5f, 1e-4f) << "a body's child collider moves with it";

    // Under the body at (10, 0, 1) the kept local position becomes world (10, 2, 6), so the near
    // face is at 5.5. The old place at x = 0 must be empty.
    child->transform().SetParent(&body->transform(), false);  // keeps (0, 2, 5) under the body
    EXPECT_LT(along(0, 2), 0.0f) << "reparented";
    EXPECT_NEAR(along(10, 2), 5.5f, 1e-4f) << "reparented";

    child->SetActive(false);
    EXPECT_LT(along(10, 2), 0.0f);
    // The body moves while the child is inactive, so the child must take its new place when it
    // comes back: 5 + 3 - 0.5 = 7.5.
    body->transform().SetPosition({10, 0, 3});
    child->SetActive(true);
    EXPECT_NEAR(along(10, 2), 7.5f, 1e-4f) << "moved while inactive";
    EXPECT_NEAR(along(10, 0), 7.5f, 1e-4f);

    GameObject* late = world.Box("Late", {20, 0, 5});
    EXPECT_NEAR(along(20, 0), 4.5f, 1e-4f) << "added after a query";
    late->transform().SetPosition({20, 0, 6});
    EXPECT_NEAR(along(20, 0), 5.5f, 1e-4f);
    // Moved, then destroyed before any query looked at the move: freed while waiting.
    late->transform().SetPosition({20, 0, 7});
    Object::Destroy(late);
    // Already gone for queries before the frame ends. The check is repeated after a frame, and the
    // last one makes sure the other colliders are still in place.
    EXPECT_LT(along(20, 0), 0.0f);
    world.StepFrames(1);
    EXPECT_LT(along(20, 0), 0.0f);
    EXPECT_NEAR(along(10, 2), 7.5f, 1e-4f);
}

TEST(Raycast, ChildCollidersReportThemselvesAndTheirBody) {
    PhysicsTestWorld world;
    GameObject* body = world.Spawn("Body");
    auto* rb = body->AddComponent<Rigidbody>();
    rb->SetIsKinematic(true);
    GameObject* part = world.Box("Part", {0, 0, 5});
    part->transform().SetParent(&body->transform());
    // A second collider on the same body, so that naming the body alone would not tell which part
    // was hit.
    world.Box("Other", {3, 0, 5})->transform().SetParent(&body->transform());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, Vector3::forward, hit));
    EXPECT_EQ(hit.collider.Get(), part->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody.Get(), rb);
    // The collider names the part, but the transform is that of the body that carries it.
    EXPECT_EQ(hit.transform.Get(), &body->transform());
    EXPECT_TRUE(
        part->GetComponent<Collider>()->Raycast(Ray({0, 0, 0}, Vector3::forward), hit, 10.0f));
    // This ray would meet "Other" at x = 3, but the query is made on "Part" alone.
    EXPECT_FALSE(
        part->GetComponent<Collider>()->Raycast(Ray({3, 0, 0}, Vector3::forward), hit, 10.0f))
        << "a collider's own ray sees only that collider";
}

// One sweep. Equal points mean a sphere, different ones the cap centres of a capsule. `distance`
// is how far the shape travels before touching, and `hit` is the name of the object it should
// touch.
struct SweepCase {
    const char* what;
    std::function<void(PhysicsTestWorld&)> build;
    Vector3 point1, point2;
    float radius;
    Vector3 direction;
    float distance;
    Vector3 normal;
    const char* hit;
};

TEST(SphereCast, SweptShapesStopWhereTheyFirstTouch) {
    const SweepCase cases[] = {
        {"sphere onto a face",
         [](PhysicsTestWorld& w) {
             // The sphere's centre stops one radius before the face at z = 4: 4 - 0.5 = 3.5.
             w.Box("T", {0, 0, 5}, Vector3::one * 2);
         },
         {0, 0, 0},
         {0, 0, 0},
         0.5f,
         Vector3::forward,
         3.5f,
         Vector3::back,
         "T"},
        {"sphere onto a sphere",
         [](PhysicsTestWorld& w) {
             w.Ball("T", {0, 0, 5}, 1.0f, false);
         },
         {0, 0, 0},
         {0, 0, 0},
         0.5f,
         Vector3::forward,
         3.5f,
         Vector3::back,
         "T"},
        {"sphere grazing a sphere",
         [](PhysicsTestWorld& w) {
             // The spheres touch when their centres are 1 + 0.5 = 1.5 apart. With 1.2 of that in
             // y, sqrt(2.25 - 1.44) = 0.9 remains along z, so the travel is 4.1 and the normal (0,
             // 0.8, -0.6).
             w.Ball("T", {0, 0, 5}, 1.0f, false);
         },
         {0, 1.2f, 0},
         {0, 1.2f, 0},
         0.5f,
         Vector3::forward,
         5.0f - 0.9f,
         Vector3{0, 1.2f, -0.9f} / 1.5f,
         "T"},
        {"capsule onto a face",
         [](PhysicsTestWorld& w) {
             // The cap centres at y = -3 and 3 lie well beyond the box, which spans -1 to 1. Only
             // the capsule's middle can touch, so sweeping just its two end spheres would miss.
             w.Box("T", {0, 0, 5}, Vector3::one * 2);
         },
         {0, -3, 0},
         {0, 3, 0},
         0.5f,
         Vector3::forward,
         3.5f,
         Vector3::back,
         "T"},
        {"capsule ends onto a floor",
         [](PhysicsTestWorld& w) { w.Floor(); },
         {0, 5, 0},
         {0, 7, 0},
         0.5f,
         Vector3::down,
         4.5f,
         Vector3::up,
         "Floor"},
    };
    for (const SweepCase& c : cases) {
        PhysicsTestWorld world;
        c.build(world);
        RaycastHit hit;
        bool found;
        if (c.point1 == c.point2) {
            found = Physics::SphereCast(c.point1, c.radius, c.direction, hit, 20.0f);
        } else {
            found = Physics::CapsuleCast(c.point1, c.point2, c.radius, c.direction, hit, 20.0f);
        }
        ASSERT_TRUE(found) << c.what;
        // Looser than the ray tests, yet still well inside the 0.01 by which the sweep is
        // shortened below.
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f) << c.what;
        EXPECT_NEAR((hit.normal - c.normal).Magnitude(), 0.0f, 2e-3f) << c.what;
        EXPECT_EQ(hit.collider->Name(), c.hit) << c.what;
        // Concerns the sphere cases: for a capsule the points differ, and the expectation holds
        // whatever the sphere cast returns.
        EXPECT_FALSE(
            Physics::SphereCast(Ray(c.point1, c.direction), c.radius, c.distance - 0.01f) &&
            c.point1 == c.point2)
            << c.what << ": short";
    }
}

TEST(SphereCast, ShapesAlreadyOverlappedAtTheStartAreNotReported) {
    PhysicsTestWorld world;
    // Reaches 1.5 from the origin, so the sphere of radius 0.5 starts wholly inside it.
    world.Box("Around", {0, 0, 0}, Vector3::one * 3);
    world.Box("Ahead", {0, 0, 6}, Vector3::one);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.5f, Vector3::forward, hit, 20.0f));
    EXPECT_EQ(hit.collider->Name(), "Ahead");
    // The near face at 5.5 less the radius of 0.5.
    EXPECT_NEAR(hit.distance, 5.0f, 2e-3f);
    // Starting from z = -10 the sphere is clear of both boxes, so "Around" is now reported, and
    // comes first.
    auto all = Physics::SphereCastAll({0, 0, -10}, 0.5f, Vector3::forward, 30.0f);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].collider->Name(), "Around");
    EXPECT_EQ(all[1].collider->Name(), "Ahead");
}

TEST(Overlap, FindsWhatTouchesTheShapeInCreationOrder) {
    PhysicsTestWorld world;
    world.Box("Inside", {0.2f, 0, 0}, Vector3::one * 0.2f);
    world.Box("Crossing", {1.3f, 0, 0}, Vector3::one);  // near face at 0.8
    world.Box("Outside", {2.0f, 0, 0}, Vector3::one);   // near face at 1.5
    // Spans y from 0 to 1 and so touches the sphere at the origin. Only its layer keeps it out,
    // when the mask clears bit 7.
    world.Box("Masked", {0, 0.5f, 0}, Vector3::one)->SetLayer(7);
    // Turns the result into names without sorting, so the comparisons check the order as well as
    // the contents.
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->Name());
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f, ~(1 << 7))),
              (std::vector<std::string>{"Inside", "Crossing"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 0}, 1.0f)),
              (std::vector<std::string>{"Inside", "Crossing", "Masked"}));
    // A box turned 45 degrees reaches 1.41 along x.
    EXPECT_EQ(names(Physics::OverlapBox({0, -2, 0}, {1, 1, 1}, Quaternion::Euler(0, 45, 0))),
              std::vector<std::string>{});
    // A reach of 1.41 passes the face of "Crossing" at 0.8 and stops short of "Outside" at 1.5.
    EXPECT_EQ(
        names(Physics::OverlapBox({0, 0, 0}, {1, 0.1f, 1}, Quaternion::Euler(0, 45, 0), ~(1 << 7))),
        (std::vector<std::string>{"Inside", "Crossing"}));
    // The cap adds the radius to the end point: 1.8 + 0.2 = 2.0, past the face of "Outside" at
    // 1.5.
    EXPECT_EQ(names(Physics::OverlapCapsule({0, 0, 0}, {1.8f, 0, 0}, 0.2f, ~(1 << 7))),
              (std::vector<std::string>{"Inside", "Crossing", "Outside"}));
    EXPECT_TRUE(Physics::CheckSphere({2.0f, 0, 0}, 0.1f));
    // The highest top here is that of "Masked" at y = 1. The sphere reaches down to 2 and misses;
    // the box below has a half height of 2.1, reaches 0.9 and touches.
    EXPECT_FALSE(Physics::CheckSphere({0, 3, 0}, 1.0f));
    EXPECT_TRUE(Physics::CheckBox({0, 3, 0}, {1, 2.1f, 1}));
    EXPECT_FALSE(Physics::CheckCapsule({0, 3, 0}, {0, 5, 0}, 0.5f));
}

struct ClosestCase {
    const char* what;
    std::function<Collider*(PhysicsTestWorld&)> build;
    Vector3 query;
    Vector3 expected;
};

// Outside a shape the answer is the nearest point on its surface; inside a solid one it is the
// query point itself, unchanged.
TEST(ClosestPoint, IsOnTheSurfaceOrThePointItselfInside) {
    auto cube = std::shared_ptr<Mesh>(Mesh::CreateBox(Vector3::one * 2));
    const ClosestCase cases[] = {
        {"box, outside a face",
         [](PhysicsTestWorld& w) {
             return w.Box("T", {0, 0, 0}, Vector3::one * 2)->GetComponent<Collider>();
         },
         {0.5f, 3, 0},
         {0.5f, 1, 0}},
        {"box, past a corner",
         [](PhysicsTestWorld& w) {
             return w.Box("T", {0, 0, 0}, Vector3::one * 2)->GetComponent<Collider>();
         },
         {3, 3, 3},
         {1, 1, 1}},
        {"box, inside",
         [](PhysicsTestWorld& w) {
             return w.Box("T", {0, 0, 0}, Vector3::one * 2)->GetComponent<Collider>();
         },
         {0.2f, 0.3f, -0.4f},
         {0.2f, 0.3f, -0.4f}},
        {"turned box",
         [](PhysicsTestWorld& w) {
             GameObject* go = w.Box("T", {0, 0, 0}, Vector3::one * 2);
             // The turned box points an edge along +x, so the nearest point is on that edge at
             // 1.414 and not on a face at 1.
             go->transform().SetRotation(Quaternion::Euler(0, 45, 0));
             return go->GetComponent<Collider>();
         },
         {5, 0, 0},
         {kRoot2, 0, 0}},
        {"sphere",
         [](PhysicsTestWorld& w) {
             // From the centre (1, 0, 0) the query lies straight along z, so the answer is one
             // radius that way, at z = 2.
             return w.Ball("T", {1, 0, 0}, 2.0f, false)->GetComponent<Collider>();
         },
         {1, 0, 10},
         {1, 0, 2}},
        {"capsule",
         [](PhysicsTestWorld& w) {
             auto* c = w.Spawn("T")->AddComponent<CapsuleCollider>();
             return static_cast<Collider*>(c);
         },
         {3, 0.2f, 0},
         {0.5f, 0.2f, 0}},
        {"capsule, past its cap",
         [](PhysicsTestWorld& w) {
             // The expected point follows from a cap centre at (0, 0.5, 0): the query is (3, 4, 0)
             // from it, length 5, and a radius of 0.5 along that direction gives (0.3, 0.4, 0),
             // hence (0.3, 0.9, 0).
             auto* c = w.Spawn("T")->AddComponent<CapsuleCollider>();
             return static_cast<Collider*>(c);
         },
         {3, 4.5f, 0},
         {0.3f, 0.9f, 0}},
        {"convex mesh",
         [cube](PhysicsTestWorld& w) {
             auto* m = w.Spawn("T")->AddComponent<MeshCollider>();
             m->SetSharedMesh(cube.get());
             m->SetConvex(true);
             return static_cast<Collider*>(m);
         },
         {0.5f, 3, 0},
         {0.5f, 1, 0}},
        {"convex mesh, past a corner",
         [cube](PhysicsTestWorld& w) {
             auto* m = w.Spawn("T")->AddComponent<MeshCollider>();
             m->SetSharedMesh(cube.get());
             m->SetConvex(true);
             return static_cast<Collider*>(m);
         },
         {3, 3, 3},
         {1, 1, 1}},
        {"triangle mesh",
         [cube](PhysicsTestWorld& w) {
             auto* m = w.Spawn("T")->AddComponent<MeshCollider>();
             m->SetSharedMesh(cube.get());
             return static_cast<Collider*>(m);
         },
         {0.5f, 3, 0.25f},
         {0.5f, 1, 0.25f}},
        {"triangle mesh, past an edge",
         [cube](PhysicsTestWorld& w) {
             auto* m = w.Spawn("T")->AddComponent<MeshCollider>();
             // The query is beyond two faces at once, so x and y are both held to 1 while z =
             // 0.25, within the edge's length, is kept.
             m->SetSharedMesh(cube.get());
             return static_cast<Collider*>(m);
         },
         {3, 3, 0.25f},
         {1, 1, 0.25f}},
    };
    for (const ClosestCase& c : cases) {
        PhysicsTestWorld world;
        Collider* collider = c.build(world);
        EXPECT_NEAR((collider->ClosestPoint(c.query) - c.expected).Magnitude(), 0.0f, 1e-5f)
            << c.what;
    }
    PhysicsTestWorld world;
    Collider* box = world.Box("T", {0, 0, 0}, Vector3::one * 2)->GetComponent<Collider>();
    // The pose passed in replaces the collider's own. With the box taken to be at y = 5 its top is
    // at 6; its real place at the origin would give 1.
    EXPECT_EQ(Physics::ClosestPoint({0, 10, 0}, *box, {0, 5, 0}, Quaternion::identity),
              (Vector3{0, 6, 0}));
}

TEST(ClosestPoint, BoundsFollowTheTransform) {
    PhysicsTestWorld world;
    GameObject* go = world.Box("T", {1, 2, 3}, {2, 2, 2});
    go->transform().SetRotation(Quaternion::Euler(0, 45, 0));
    // The half extents become (1, 2, 1). The turn about y widens x and z to 1.414 in the
    // axis-aligned bounds and leaves y at 2.
    go->transform().SetLocalScale({1, 2, 1});
    Collider* c = go->GetComponent<Collider>();
    const Bounds b = c->bounds();
    EXPECT_EQ(b.center, (Vector3{1, 2, 3}));
    EXPECT_EQ(b.extents, (Vector3{kRoot2, 2, kRoot2}));
    EXPECT_EQ(c->ClosestPointOnBounds({10, 2, 3}), (Vector3{1 + kRoot2, 2, 3}));
    // A disabled collider reports bounds with no extent, so code that reads them must not expect
    // the last enabled size.
    c->SetEnabled(false);
    EXPECT_EQ(c->bounds().extents, Vector3::zero);
}

}  // namespace
}  // namespace engine
