#pragma once

#include <memory>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"

namespace engine {

class CharacterController;
class Collider;
class Joint;
class Rigidbody;
class WheelCollider;

// The world's physics: a Bullet world kept in step with the physics components. Each fixed step
// it pushes transform changes to the bodies, steps Bullet once by exactly the fixed step, writes
// dynamic bodies back and then delivers contact callbacks. Created by the first physics
// component that needs it (world.System<PhysicsWorld>()).
class PhysicsWorld final : public WorldSystem {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    static PhysicsWorld& Of(World& world) { return world.System<PhysicsWorld>(); }

    int Order() const override { return -100; }
    void OnFrameStart() override;
    void OnPhysicsStep(float dt) override;
    void OnEndOfFrame() override;

    Vector3 Gravity() const;
    void SetGravity(const Vector3& gravity);
    bool QueriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }
    float BounceThreshold() const;
    void SetBounceThreshold(float speed);

    void IgnoreCollision(Collider* a, Collider* b, bool ignore);
    bool GetIgnoreCollision(const Collider* a, const Collider* b) const;
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;

    // Queries (see Physics). `ignoreBody` leaves one body's colliders out (wheels, controllers).
    struct QueryFilter {
        int layerMask = -1;
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
        const Rigidbody* ignoreBody = nullptr;
        const Collider* ignoreCollider = nullptr;
    };
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                 const QueryFilter& filter, RaycastHit* hit);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                       float maxDistance, const QueryFilter& filter);
    // Every hit into `hits`, replacing what it held, nearest first.
    void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                    const QueryFilter& filter, std::vector<RaycastHit>& hits);
    // A sweep of a sphere (point1 == point2) or capsule between the two cap centres.
    bool ShapeCast(const Vector3& point1, const Vector3& point2, float radius,
                   const Vector3& direction, float maxDistance, const QueryFilter& filter,
                   RaycastHit* hit);
    std::vector<RaycastHit> ShapeCastAll(const Vector3& point1, const Vector3& point2, float radius,
                                         const Vector3& direction, float maxDistance,
                                         const QueryFilter& filter);
    // Overlap of a sphere, capsule (radius > 0, two points) or box (halfExtents).
    std::vector<Collider*> OverlapSphere(const Vector3& position, float radius,
                                         const QueryFilter& filter, bool firstOnly = false);
    std::vector<Collider*> OverlapCapsule(const Vector3& point0, const Vector3& point1,
                                          float radius, const QueryFilter& filter,
                                          bool firstOnly = false);
    std::vector<Collider*> OverlapBox(const Vector3& center, const Vector3& halfExtents,
                                      const Quaternion& orientation, const QueryFilter& filter,
                                      bool firstOnly = false);

    // Brings Bullet up to date with every change made to the components and transforms so far.
    void Sync();
    // The project's collision matrix, when it changed since it was last taken.
    void TakeLayerMatrix();

    // Bookkeeping, called by the components.
    void Attach(Collider& collider);
    void Detach(Collider& collider, bool destroyed);
    void Attach(Rigidbody& body);
    void Detach(Rigidbody& body, bool destroyed);
    void Attach(Joint& joint);
    void Detach(Joint& joint);
    // Everything may have changed its place (a body appeared, or went).
    void StructureChanged();
    // One collider's shape, trigger flag or enabled state changed.
    void ColliderChanged(Collider& collider);
    // A body's shape or mass properties must be built again.
    void BodyChanged(Rigidbody& body);
    void JointsChanged() { jointsDirty_ = true; }
    void Wake(Rigidbody& body);
    CollisionFlags MoveController(CharacterController& controller, const Vector3& motion);

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
    // The version of the world's project matrix last taken (see LayerMatrix).
    std::uint64_t matrixVersion_ = 0;
    bool structureDirty_ = true;
    bool jointsDirty_ = false;
    bool queriesHitTriggers_ = true;
};

}  // namespace engine
