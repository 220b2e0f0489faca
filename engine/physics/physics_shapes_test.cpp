#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_test_support.h"

// Why the shape maths stays our own: on each shape as the world builds it (margins included),
// Bullet's own answer to the same question misses the closed-form one by a millimetre or more,
// or gets a hit or a normal wrong. Each case pins ours to the answer and Bullet's off it, so a
// change back to Bullet's call shows up here first.

namespace engine {
namespace {

using detail::FromBt;
using detail::ToBt;
using testing::PhysicsTestWorld;

// A Bullet shape and whatever it points into.
struct BulletShape {
    std::unique_ptr<btCollisionShape> shape;
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

BulletShape BulletBox(const Vector3& halfExtents) {
    auto box = std::make_unique<btBoxShape>(ToBt(halfExtents));
    box->setMargin(detail::kBoxMargin);
    return {std::move(box)};
}

BulletShape BulletHull(const Mesh& mesh) {
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vector3& v : mesh.Vertices()) hull->addPoint(ToBt(v), false);
    hull->recalcLocalAabb();
    hull->setMargin(detail::kHullMargin);
    return {std::move(hull)};
}

BulletShape BulletMesh(const Mesh& mesh, const Vector3& scale) {
    BulletShape b;
    for (const Vector3& v : mesh.Vertices()) b.vertices.insert(b.vertices.end(), {v.x, v.y, v.z});
    b.indices = mesh.Triangles();
    b.arrays = std::make_unique<btTriangleIndexVertexArray>(
        mesh.TriangleCount(), b.indices.data(), static_cast<int>(3 * sizeof(int)),
        mesh.VertexCount(), b.vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    b.bvh = std::make_unique<btBvhTriangleMeshShape>(b.arrays.get(), true, true);
    b.shape = std::make_unique<btScaledBvhTriangleMeshShape>(b.bvh.get(), ToBt(scale));
    return b;
}

// Bullet's ray against one shape at the origin, as its collision world casts it.
bool BulletRay(const btCollisionShape& shape, const Vector3& origin, const Vector3& direction,
               float length, float& distance, Vector3& normal) {
    btCollisionObject object;
    object.setCollisionShape(const_cast<btCollisionShape*>(&shape));
    btTransform identity;
    identity.setIdentity();
    const btVector3 from = ToBt(origin), to = ToBt(origin + direction * length);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), &object, &shape,
                                    identity, cb);
    if (!cb.hasHit()) return false;
    distance = cb.m_closestHitFraction * length;
    normal = FromBt(cb.m_hitNormalWorld).Normalized();
    return true;
}

// Bullet's nearest point of a convex shape at the origin to a point outside it.
Vector3 BulletClosest(const btConvexShape& shape, const Vector3& point) {
    return detail::GjkClosestPoint(shape, btTransform::getIdentity(), point, false);
}

// How far a ray's answer is from the expected one: metres along the ray plus the normal's
// error, or 1e3 when one hits and the other doesn't.
float RayError(bool found, float distance, const Vector3& normal, float expected,
               const Vector3& expectedNormal) {
    if (found != (expected >= 0.0f)) return 1e3f;
    if (!found) return 0.0f;
    return Mathf::Abs(distance - expected) + (normal - expectedNormal).Magnitude();
}

std::unique_ptr<Mesh> Slope() {
    // y = x / 2 over a 2 m square, facing up.
    auto mesh = std::make_unique<Mesh>("Slope");
    mesh->SetVertices({{-1, -0.5f, -1}, {1, 0.5f, -1}, {1, 0.5f, 1}, {-1, -0.5f, 1}});
    mesh->SetTriangles({0, 3, 2, 0, 2, 1});
    return mesh;
}

struct RayCase {
    const char* what;
    std::function<Collider*(PhysicsTestWorld&)> build;  // at the origin
    std::function<BulletShape()> bullet;
    Vector3 origin;
    Vector3 direction;
    float distance;  // < 0: no hit
    Vector3 normal;
    float bulletOff;  // Bullet's answer is at least this far off
};

TEST(ShapeMaths, RaysMeetTheTrueSurfaceWhereBulletsCastsMissItByMillimetres) {
    auto cube = std::shared_ptr<Mesh>(Mesh::CreateBox(Vector3::one * 2));
    auto slope = std::shared_ptr<Mesh>(Slope());
    const Vector3 slopeScale{1, 3, 1};
    const RayCase cases[] = {
        {"box: a ray 0.7 mm past the corner edge is reported as a hit",
         [](PhysicsTestWorld& w) {
             return w.Box("T", {}, Vector3::one * 2)->GetComponent<Collider>();
         },
         [] { return BulletBox(Vector3::one); },
         {1.0005f, 1.0005f, -5},
         Vector3::forward,
         -1.0f,
         {},
         1.0f},
        {"sphere: an off-centre hit comes 1.7 mm early",
         [](PhysicsTestWorld& w) { return w.Ball("T", {}, 1.0f, false)->GetComponent<Collider>(); },
         [] { return BulletShape{std::make_unique<btSphereShape>(1.0f)}; },
         {0.5f, 0, -5},
         Vector3::forward,
         5.0f - Mathf::Sqrt(0.75f),
         Vector3{0.5f, 0, -Mathf::Sqrt(0.75f)},
         1.5e-3f},
        {"capsule: a side hit comes 1.7 mm early",
         [](PhysicsTestWorld& w) {
             auto* c = w.Spawn("T")->AddComponent<CapsuleCollider>();
             c->SetRadius(0.5f);
             c->SetHeight(3.0f);
             return static_cast<Collider*>(c);
         },
         [] { return BulletShape{std::make_unique<btCapsuleShape>(0.5f, 2.0f)}; },
         {0, 0.8f, -5},
         Vector3::forward,
         4.5f,
         Vector3::back,
         1.5e-3f},
        {"convex mesh: a face hit comes a margin early",
         [cube](PhysicsTestWorld& w) {
             auto* m = w.Spawn("T")->AddComponent<MeshCollider>();
             m->SetSharedMesh(cube.get());
             m->SetConvex(true);
             return static_cast<Collider*>(m);
         },
         [cube] { return BulletHull(*cube); },
         {0, 0.2f, -5},
         Vector3::forward,
         4.0f,
         Vector3::back,
         9e-4f},
        {"scaled triangle mesh: the normal ignores the scale",
         [slope, slopeScale](PhysicsTestWorld& w) {
             GameObject* go = w.Spawn("T");
             go->transform().SetLocalScale(slopeScale);
             auto* m = go->AddComponent<MeshCollider>();
             m->SetSharedMesh(slope.get());
             return static_cast<Collider*>(m);
         },
         [slope, slopeScale] { return BulletMesh(*slope, slopeScale); },
         {0.4f, 5, 0.3f},
         Vector3::down,
         5.0f - 1.5f * 0.4f,
         Vector3{-1.5f, 1, 0}.Normalized(),
         0.3f},
    };
    for (const RayCase& c : cases) {
        PhysicsTestWorld world;
        Collider* collider = c.build(world);
        RaycastHit hit;
        const bool ours = collider->Raycast(Ray(c.origin, c.direction), hit, 100.0f);
        EXPECT_LT(RayError(ours, hit.distance, hit.normal, c.distance, c.normal), 1e-5f) << c.what;

        const BulletShape bullet = c.bullet();
        float distance = 0.0f;
        Vector3 normal;
        const bool theirs =
            BulletRay(*bullet.shape, c.origin, c.direction, 100.0f, distance, normal);
        EXPECT_GT(RayError(theirs, distance, normal, c.distance, c.normal), c.bulletOff) << c.what;
    }
}

TEST(ShapeMaths, BoxEdgesAndCornersAreNearestWhereBulletRoundsThemOff) {
    // Bullet's box is a smaller box grown by its margin, round at the edges.
    struct Case {
        Vector3 query, expected;
        float bulletOff;
    };
    const Case cases[] = {
        {{3, 3, 0}, {1, 1, 0}, 4e-3f},  // past an edge
        {{3, 3, 3}, {1, 1, 1}, 7e-3f},  // past a corner
    };
    PhysicsTestWorld world;
    Collider* box = world.Box("T", {}, Vector3::one * 2)->GetComponent<Collider>();
    const BulletShape bullet = BulletBox(Vector3::one);
    for (const Case& c : cases) {
        EXPECT_LT((box->ClosestPoint(c.query) - c.expected).Magnitude(), 1e-6f) << c.query;
        const Vector3 theirs = BulletClosest(static_cast<btConvexShape&>(*bullet.shape), c.query);
        EXPECT_GT((theirs - c.expected).Magnitude(), c.bulletOff) << c.query;
    }
}

TEST(ShapeMaths, TurnedCapsuleAndHullBoundsAreTightWhereBulletsArePadded) {
    // Bullet bounds a capsule by its turned box and a hull by its turned box grown by the margin
    // and a padding of its own.
    auto cube = std::shared_ptr<Mesh>(Mesh::CreateBox(Vector3::one * 2));
    const Quaternion turn = Quaternion::Euler(0, 0, 45);
    const float r2 = Mathf::Sqrt(2.0f);
    PhysicsTestWorld world;
    GameObject* capsuleObject = world.Spawn("Capsule");
    capsuleObject->transform().SetRotation(turn);
    auto* capsule = capsuleObject->AddComponent<CapsuleCollider>();
    capsule->SetHeight(3.0f);
    GameObject* hullObject = world.Spawn("Hull");
    hullObject->transform().SetRotation(turn);
    auto* hull = hullObject->AddComponent<MeshCollider>();
    hull->SetSharedMesh(cube.get());
    hull->SetConvex(true);
    struct Case {
        const char* what;
        Collider* collider;
        std::function<BulletShape()> bullet;
        Vector3 extents;
    };
    const Case cases[] = {
        {"capsule",
         capsule,
         [] { return BulletShape{std::make_unique<btCapsuleShape>(0.5f, 2.0f)}; },
         {0.5f + 1.0f / r2, 0.5f + 1.0f / r2, 0.5f}},
        {"convex mesh", hull, [cube] { return BulletHull(*cube); }, {r2, r2, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_LT((c.collider->bounds().extents - c.extents).Magnitude(), 1e-5f) << c.what;
        const BulletShape bullet = c.bullet();
        btVector3 min, max;
        bullet.shape->getAabb(btTransform(ToBt(turn)), min, max);
        EXPECT_GT((FromBt(max - min) * 0.5f - c.extents).Magnitude(), 0.05f) << c.what;
    }
}

}  // namespace
}  // namespace engine
