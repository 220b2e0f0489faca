#pragma once

// The physics world's insides, shared by its source files.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/bullet.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/fixed_joint.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_bodies.h"
#include "engine/physics/physics_contacts.h"
#include "engine/physics/physics_filter.h"
#include "engine/physics/physics_joints.h"
#include "engine/physics/physics_queries.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/physics/spring_joint.h"
#include "engine/physics/wheel_collider.h"

namespace engine::detail {

// What a Bullet collision object's user pointer is.
constexpr int kBodyTag = 1;      // a Rigidbody
constexpr int kColliderTag = 2;  // a Collider with an object of its own

// Two solid colliders count as touching while their surfaces are closer than this.
constexpr float kContactOffset = 0.01f;
// The solver only acts on contacts closer than this; points further out wait until they close,
// which keeps an impact's bounce from being spent before the shapes meet.
constexpr float kSolverContactThreshold = 0.002f;
// Relative speed at a contact above which friction counts as sliding (dynamic friction).
constexpr float kSlidingSpeed = 0.02f;
// The collision margin of box shapes (Bullet's default is 4 cm).
constexpr float kBoxMargin = 0.01f;
// The collision margin of convex mesh shapes, grown round their hull.
constexpr float kHullMargin = 0.001f;
// The solver's iterations per step unless a body asks for more. Bullet's own 10 leave the
// contacts of a ten-box column short of the weight above them, and it settles 19 mm into itself
// at 50 Hz before it sleeps; 25 keep the column within 7 mm (a pile of 500 tumbling boxes costs
// about 1.8 times as much to step).
constexpr int kWorldSolverIterations = 25;
// Queries without a length stop here, far beyond any level.
constexpr float kMaxRayLength = 1e5f;
constexpr float kMaxSweepLength = 1e4f;

btTransform ToBtTransform(const Pose& pose);
Pose FromBtTransform(const btTransform& t);
Pose Compose(const Pose& a, const Pose& b);  // a then b in a's frame
Pose Inverse(const Pose& p);
Pose PoseOf(const Transform& t);
bool NearlyEqual(const Pose& a, const Pose& b);

// The world frame of a collider's shape for the given geometry.
Pose ShapeFrame(const Transform& t, const ColliderGeometry& g);

// Triangle meshes shared between colliders of the same mesh.
struct TriangleMeshData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
};

// Geometry maths in the shape's own frame (no Bullet world needed).
bool RayShape(const ColliderGeometry& g, const ColliderState& s, const Vector3& origin,
              const Vector3& direction, float maxDistance, float& distance, Vector3& normal,
              int& triangle);
Vector3 ClosestPointShape(const ColliderGeometry& g, const ColliderState& s, const Vector3& point,
                          bool& inside);
Bounds ShapeBounds(const ColliderGeometry& g, const Pose& frame);
float ShapeVolume(const ColliderGeometry& g);
bool ShapeIsEmpty(const ColliderGeometry& g);

// The lone collider a Bullet object stands for, or nullptr for a body.
inline Collider* SingleCollider(const btCollisionObject* o) {
    if (o->getUserIndex() == kColliderTag) return static_cast<Collider*>(o->getUserPointer());
    return nullptr;
}
// Whether Bullet's freed blocks are kept for reuse (physics_memory.cpp, set at start-up).
extern const bool kBulletAllocatorSet;

// Bullet's dispatcher with the narrow phase in two passes. The step's own pass works on the
// poses the step starts from, which is what the solver needs; a trigger must answer for the poses
// the step ends with, so trigger pairs are left out of that pass and found by a second one after
// the bodies have moved (enter and exit in the step the shapes meet or part), with the same
// persistent algorithms and manifolds.
class StepDispatcher final : public btCollisionDispatcher {
public:
    explicit StepDispatcher(btCollisionConfiguration* configuration);
    // The trigger pass, on the poses the step ended with.
    void FindTriggerContacts(btCollisionWorld& world);

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);
    bool triggerPass_ = false;
    btManifoldArray manifolds_;  // one pair's, kept for its room
};

}  // namespace engine::detail

namespace engine {

// The Bullet world and the parts that keep it (bodies, filter, contacts, queries, joints), wired
// together; the step's order is PhysicsWorld's. The controllers and wheels are still here.
struct PhysicsWorld::Impl final : detail::BodyEvents {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;

    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<detail::StepDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;

    detail::PhysicsFilter filter;
    detail::PhysicsBodies bodies;
    detail::PhysicsContacts contacts;
    detail::PhysicsQueries queries;
    detail::PhysicsJoints joints;

    std::vector<CharacterController*> controllers;
    std::vector<WheelCollider*> wheels;
    // The wheels on each body, worked out every step into the same buffer.
    std::vector<std::pair<Rigidbody*, int>> wheelsPerBody;

    Vector3 gravity{0.0f, -9.81f, 0.0f};

    // --- structure (physics_world.cpp) ---
    void Rebuild();
    void Forget(Collider& c);  // a destroyed collider
    void PrepareStep(float dt);
    // What the bodies tell: wired to the joints and the contacts.
    void ColliderChanged(Collider& c) override;
    void ColliderLeaving(Collider& c) override;
    void BodyLeaving(Rigidbody& body) override;
    void BodyRebuilt(Rigidbody& body) override;
    void BodyRecentred(Rigidbody& body) override;
    void KinematicMoved(Rigidbody& body, const btTransform& from, const btTransform& to) override;

    // --- controllers and wheels (physics_controllers.cpp) ---
    struct ControllerMove;
    struct ControllerTouch {
        Collider* collider;
        Vector3 point, normal, direction;
        float length;
    };
    // What a controller's move meets, kept from one move to the next so that walking allocates
    // nothing once under way; a move made from inside another's callbacks keeps its own.
    std::vector<ControllerTouch> controllerTouches;
    std::vector<detail::SweepResult> controllerSweeps;
    std::vector<Collider*> controllerTriggers;
    std::vector<std::pair<Collider*, Vector3>> controllerPushes;
    int controllerMovesUnderWay = 0;
    CollisionFlags Move(CharacterController& cc, const Vector3& motion);
    bool BlocksController(const CharacterController& cc, const Collider& other) const;
    void StepWheels(float dt);
    void StepWheel(WheelCollider& wheel, int wheelsOnBody, float dt);
};

}  // namespace engine
