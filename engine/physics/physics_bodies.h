#pragma once

// The physics world's bodies and colliders: where each collider belongs, the Bullet bodies and
// objects built from them, and keeping those in step with the transforms.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/transform.h"
#include "engine/physics/bullet.h"
#include "engine/physics/physics_state.h"

namespace engine::detail {

struct TriangleMeshData;

// What the bodies tell the rest of the world, which wires it to the joints and the contacts.
class BodyEvents {
public:
    // A collider must find its place again before the next step.
    virtual void ColliderChanged(Collider& collider) = 0;
    // A collider's contact pairs end: it left the simulation or changed between trigger and solid.
    virtual void ColliderLeaving(Collider& collider) = 0;
    // A body is about to leave Bullet; what holds it must let go first.
    virtual void BodyLeaving(Rigidbody& body) = 0;
    // A body was built anew: joints on its object or connected to it are built again too.
    virtual void BodyRebuilt(Rigidbody& body) = 0;
    // A body's centre of mass moved with its lone collider: its joints need new frames.
    virtual void BodyRecentred(Rigidbody& body) = 0;
    // A kinematic body with joints goes from `from` to `to` over the coming step.
    virtual void KinematicMoved(Rigidbody& body, const btTransform& from,
                                const btTransform& to) = 0;

protected:
    ~BodyEvents() = default;
};

class PhysicsBodies {
public:
    PhysicsBodies(btDiscreteDynamicsWorld& dynamics, btDbvtBroadphase& broadphase,
                  BodyEvents& events);

    // --- registration ---
    void Add(Collider& collider);
    void Forget(Collider& collider);  // a destroyed collider leaves the lists
    void Add(Rigidbody& body);
    void Forget(Rigidbody& body);
    // Places the collider again at the next rebuild.
    void Queue(Collider& collider);
    // Places every collider again at the next rebuild.
    void QueueAll() { allDirty_ = true; }
    const std::vector<Collider*>& Colliders() const { return colliders_; }
    const std::vector<Rigidbody*>& Bodies() const { return bodies_; }

    // --- structure ---
    // Queued colliders find their place, then the bodies whose colliders changed are built anew.
    void PlaceQueued();
    // Rebalances Bullet's trees after many objects went in one by one.
    void RebalanceIfDue();
    void RebuildBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    // An idle body's placeholder shape, so that it points into no collider's shape.
    void DropShapes(Rigidbody& body);
    // Takes a collider out of where it is placed (its body's shape, or its own object).
    void DetachPlacement(Collider& collider);
    void RemoveOwnObject(Collider& collider);

    // --- each step ---
    // Pushes transforms written since the last look to the bodies and colliders on them; only
    // those transforms are visited.
    void SyncTransforms();
    // Changed layers and ignores take effect: the objects' pairs are found again.
    void SyncLayers();
    // Damping for the step, pending MovePosition/MoveRotation, angular speed limits.
    void PrepareStep(float dt);
    // Dynamic bodies (and moved kinematic ones) write their pose back to their transforms.
    void WriteBack();

    // The world goes: every component lets go of Bullet.
    void ReleaseAll();

private:
    Rigidbody* FindOwner(const Collider& c) const;
    void PlaceCollider(Collider& c);
    bool BuildShape(Collider& c);
    void PlaceOwnObject(Collider& c);
    void AddOwnObject(Collider& c);
    void RebuildBodies();
    void GatherSolids(Rigidbody& body, const Pose& object);
    btCollisionShape* BuildBodyShape(Rigidbody& body, Vector3& inertia);
    btCollisionShape* BuildCompound(Rigidbody& body, float mass, Vector3& inertia);
    void Place(Rigidbody& body, const btTransform& pose);
    void AddBody(Rigidbody& body);
    void Readd(Rigidbody& body);
    void Readd(Collider& c);
    void WakeAround(const btVector3& min, const btVector3& max);
    void WakeAround(btCollisionObject& object);
    Pose ObjectFrameOfBody(const Rigidbody& body) const;
    void FollowBody(Rigidbody& body);
    void SyncBody(Rigidbody& body);
    void SyncCollider(Collider& c);
    void SyncCarried(Collider& c, const Pose& frame);
    void ApplyDampingFor(Rigidbody& body, float dt);
    void ApplyMove(Rigidbody& body);

    btDiscreteDynamicsWorld& dynamics_;
    btDbvtBroadphase& broadphase_;
    BodyEvents& events_;

    std::vector<Collider*> colliders_;
    std::vector<Collider*> dirtyColliders_;  // to place again at the next rebuild
    std::vector<Collider*> placing_;         // those being placed by PlaceQueued
    bool allDirty_ = true;                   // place every collider again
    std::vector<Rigidbody*> bodies_;
    // What a watched transform carries, found by its key in moved_, so a sync goes from what
    // moved to its bodies and colliders without looking through components.
    struct Carried {
        std::vector<Rigidbody*> bodies;
        std::vector<Collider*> colliders;
    };
    std::uint32_t CarrierOf(Transform& t);
    std::vector<Carried> carried_;
    std::vector<std::uint32_t> freeCarried_;
    std::vector<std::uint32_t> releasedBuffer_;
    TransformChanges moved_;                 // the transforms of every body and collider
    std::vector<Transform*> movedBuffer_;    // what moved_ handed over at the last sync
    std::vector<std::uint32_t> syncBodies_;  // indices in bodies_ to sync, in list order
    std::vector<std::uint32_t> syncColliders_;
    int addedSinceOptimize_ = 0;
    float lastStep_ = 0.0f;
    std::unordered_map<std::uint64_t, std::weak_ptr<TriangleMeshData>> meshCache_;
};

}  // namespace engine::detail
