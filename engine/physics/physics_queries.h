#pragma once

// The physics world's queries: rays, sweeps and overlaps against Bullet's collision world, and
// the filters they pass colliders through. They read the colliders' and bodies' placement as the
// bodies left it, and change nothing.

#include <functional>
#include <utility>
#include <vector>

#include "engine/physics/bullet.h"
#include "engine/physics/physics_state.h"
#include "engine/physics/physics_world.h"

namespace engine::detail {

// A convex shape's sweep met a collider.
struct SweepResult {
    Collider* collider = nullptr;
    float distance = 0.0f;
    Vector3 point;
    Vector3 normal;
};

class PhysicsQueries {
public:
    using QueryFilter = PhysicsWorld::QueryFilter;

    PhysicsQueries(btCollisionWorld& world, const PhysicsWorld& owner);

    bool RayQuery(const Vector3& origin, const Vector3& direction, float maxDistance,
                  const QueryFilter& filter, RaycastHit* hit) const;
    std::vector<RaycastHit> RayQueryAll(const Vector3& origin, const Vector3& direction,
                                        float maxDistance, const QueryFilter& filter) const;
    // The same into `hits`, replacing what it held: a caller that keeps the list allocates
    // nothing once it has room.
    void RayQueryAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                     const QueryFilter& filter, std::vector<RaycastHit>& hits) const;
    std::vector<RaycastHit> ShapeCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                         const Vector3& direction, float maxDistance,
                                         const QueryFilter& filter);
    std::vector<Collider*> OverlapSphere(const Vector3& position, float radius,
                                         const QueryFilter& filter, bool firstOnly);
    std::vector<Collider*> OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                          float radius, const QueryFilter& filter, bool firstOnly);
    std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                      const Quaternion& orientation, const QueryFilter& filter,
                                      bool firstOnly);

    // Sweeps a convex shape along `direction` (unit), keeping hits that pass `accept`.
    void Sweep(const btConvexShape& shape, const btTransform& from, const Vector3& direction,
               float distance, const std::function<bool(Collider&)>& accept,
               std::vector<SweepResult>& out, bool closestOnly, bool ignoreSeparating);
    void Overlaps(btCollisionShape& shape, const btTransform& pose,
                  const std::function<bool(Collider&)>& accept, float tolerance,
                  std::vector<Collider*>& out, bool firstOnly,
                  std::vector<std::pair<Collider*, Vector3>>* pushes = nullptr);

    bool PassesFilter(const Collider& c, const QueryFilter& filter) const;

    // Where a collider's shape is in Bullet (its transform's frame while it isn't placed).
    static Pose ColliderWorldFrame(const Collider& c);
    // A ray against one collider's shape.
    static bool RayCollider(const Collider& c, const Vector3& origin, const Vector3& direction,
                            float maxDistance, RaycastHit& hit);
    static void FillHit(RaycastHit& hit, Collider& c);
    // The colliders a Bullet object stands for, each handed to `test`.
    static void RayObject(const btCollisionObject* o, const std::function<void(Collider&)>& test);
    // The collider behind a contact or overlap wrapper (compound children included).
    static Collider* ColliderOf(const btCollisionObjectWrapper* w);
    // The collider a sweep met on a Bullet object.
    static Collider* ResolveSweep(const btCollisionObject* o,
                                  const btCollisionWorld::LocalShapeInfo* info);

private:
    btCollisionWorld& world_;
    const PhysicsWorld& owner_;
    // The object an overlap asks Bullet about, given each query's shape and pose; made once, as
    // a Bullet object is no small thing to set up for every query.
    btCollisionObject overlapProbe_;
};

}  // namespace engine::detail
