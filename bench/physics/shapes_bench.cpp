// The colliders' own ray and closest-point maths against Bullet's call for the same question on
// the same shape. Ours goes through the collider (sync and frame included), Bullet's is the bare
// call, so the ratio is what swapping one for the other would save or cost a query in a hot loop.

#include <benchmark/benchmark.h>

#include <BulletCollision/CollisionShapes/btTriangleShape.h>

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/bullet.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/sphere_collider.h"

namespace {

using namespace engine;
using detail::FromBt;
using detail::ToBt;

// Times closest-point and ray queries on a collider and on a bare Bullet shape of the same size.
// Scene builds the collider, steps its world once and draws the query points; the Bullet
// benchmarks build a Scene too, for its points and its mesh, and then make their own shapes. The
// enumerators are also the benchmark arguments, cast from state.range(0), so their order counts:
// closest point runs 0 to 2, and rays run 0 to 1, which leaves out Mesh only while it is last.
enum class Shape { Sphere, Capsule, Mesh };

// Points 2.5 to 5 m from the shape's middle, every way round; rays go from them through it.
std::vector<Vector3> Queries(RandomGenerator& rng) {
    // Even the nearest point, at 2.5, lies outside the sphere of radius 1 and the capsule reaching
    // 1.5 from its middle, so a query on those two never starts inside.
    std::vector<Vector3> points;
    for (int i = 0; i < 256; ++i) {
        const Vector3 dir = Quaternion::Euler(rng.Range(0.0f, 360.0f), rng.Range(0.0f, 360.0f), 0) *
                            Vector3::forward;
        points.push_back(dir * rng.Range(2.5f, 5.0f));
    }
    return points;
}

struct Scene {
    World world{3};
    // Built for every shape, because BM_ClosestPointBullet reads its triangles from here. The
    // collider is given a plain pointer, so the Scene keeps ownership.
    std::unique_ptr<Mesh> mesh = Mesh::CreateGrid(8, 8, 0.5f);
    Collider* collider = nullptr;
    std::vector<Vector3> points;

    explicit Scene(Shape shape) {
        world.MakeCurrent();
        GameObject* go = world.CreateGameObject("Target");
        switch (shape) {
            case Shape::Sphere:
                collider = go->AddComponent<SphereCollider>();
                static_cast<SphereCollider*>(collider)->SetRadius(1.0f);
                break;
            case Shape::Capsule:
                collider = go->AddComponent<CapsuleCollider>();
                static_cast<CapsuleCollider*>(collider)->SetHeight(3.0f);
                break;
            case Shape::Mesh: {
                auto* m = go->AddComponent<MeshCollider>();
                m->SetSharedMesh(mesh.get());
                collider = m;
                break;
            }
        }
        world.Step(0.02f);
        points = Queries(world.Rng());
    }
};

void BM_ClosestPointOurs(benchmark::State& state) {
    Scene scene(static_cast<Shape>(state.range(0)));
    for (auto _ : state) {
        for (const Vector3& p : scene.points)
            benchmark::DoNotOptimize(scene.collider->ClosestPoint(p));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scene.points.size()));
}
BENCHMARK(BM_ClosestPointOurs)->ArgName("shape")->DenseRange(0, 2);

Vector3 GjkClosest(const btConvexShape& shape, const btTransform& pose, const Vector3& p) {
    return detail::GjkClosestPoint(shape, pose, p, false);
}

void BM_ClosestPointBullet(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    Scene scene(shape);
    // btTransform's default constructor sets nothing, so the identity has to be filled in. It fits
    // the target, which is never moved from the origin.
    btTransform identity;
    identity.setIdentity();
    btSphereShape sphere(1.0f);
    // Bullet's capsule height runs between the centres of the two caps: 2.0 plus two radii of 0.5
    // gives the collider's full height of 3.
    btCapsuleShape capsule(0.5f, 2.0f);
    std::vector<btTriangleShape> triangles;
    const auto& v = scene.mesh->Vertices();
    const auto& t = scene.mesh->Triangles();
    // Testing i + 2 skips an incomplete last triple and is also right for an empty list, where
    // size() - 2 would wrap round to a huge number.
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        triangles.emplace_back(ToBt(v[static_cast<std::size_t>(t[i])]),
                               ToBt(v[static_cast<std::size_t>(t[i + 1])]),
                               ToBt(v[static_cast<std::size_t>(t[i + 2])]));
        // Bullet's default margin would thicken the triangle, and the answer would lie off its
        // face.
        triangles.back().setMargin(0.0f);
    }
    for (auto _ : state) {
        for (const Vector3& p : scene.points) {
            if (shape == Shape::Sphere) {
                benchmark::DoNotOptimize(GjkClosest(sphere, identity, p));
            } else if (shape == Shape::Capsule) {
                benchmark::DoNotOptimize(GjkClosest(capsule, identity, p));
            } else {
                // Tries each triangle in turn and keeps the nearest, so the cost grows with the
                // triangle count. Squared distances order the same way without a root, and a tie
                // keeps the earlier triangle.
                float best = Mathf::Infinity;
                Vector3 nearest;
                for (const btTriangleShape& tri : triangles) {
                    const Vector3 q = GjkClosest(tri, identity, p);
                    const float d = (q - p).SqrMagnitude();
                    if (d < best) {
                        best = d;
                        nearest = q;
                    }
                }
                benchmark::DoNotOptimize(nearest);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scene.points.size()));
}
BENCHMARK(BM_ClosestPointBullet)->ArgName("shape")->DenseRange(0, 2);

void BM_RayOurs(benchmark::State& state) {
    Scene scene(static_cast<Shape>(state.range(0)));
    for (auto _ : state) {
        for (const Vector3& p : scene.points) {
            RaycastHit hit;
            // Aims from the point at the origin, where the target sits.
            benchmark::DoNotOptimize(scene.collider->Raycast(Ray(p, -p), hit, 10.0f));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scene.points.size()));
}
BENCHMARK(BM_RayOurs)->ArgName("shape")->DenseRange(0, 1);

void BM_RayBullet(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    Scene scene(shape);
    btSphereShape sphere(1.0f);
    btCapsuleShape capsule(0.5f, 2.0f);
    btCollisionShape* target = shape == Shape::Sphere ? static_cast<btCollisionShape*>(&sphere)
                                                      : static_cast<btCollisionShape*>(&capsule);
    btCollisionObject object;
    object.setCollisionShape(target);
    btTransform identity;
    identity.setIdentity();
    for (auto _ : state) {
        for (const Vector3& p : scene.points) {
            // The end lies 10 m along the same line, so a ray from 5 m out runs to 5 m beyond the
            // middle.
            const btVector3 from = ToBt(p), to = ToBt(p - p.Normalized() * 10.0f);
            // Made anew for each ray, because it keeps the closest hit so far and would reject a
            // farther one on the next.
            btCollisionWorld::ClosestRayResultCallback cb(from, to);
            // Tests this one object directly, with no broadphase, so no collision world is needed.
            btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), &object,
                                            target, identity, cb);
            // A fraction of the 10 m ray: from 5 m out the unit sphere is met after 4 m, giving
            // about 0.4, and a miss leaves 1.
            benchmark::DoNotOptimize(cb.m_closestHitFraction);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(scene.points.size()));
}
BENCHMARK(BM_RayBullet)->ArgName("shape")->DenseRange(0, 1);

}  // namespace
