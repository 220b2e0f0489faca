#pragma once

// The physics world's insides, shared by its source files.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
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
// The solver's iterations per step unless a body asks for more (Bullet's own default).
constexpr int kWorldSolverIterations = 10;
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

enum class Side : std::uint8_t { Static, Kinematic, Dynamic, Controller };
enum class PairClass : std::uint8_t { None, Trigger, Collision };

// Which callbacks a pair of sides and trigger flags earns (the table in docs/physics.md).
PairClass ClassifyPair(Side a, bool triggerA, Side b, bool triggerB);

// Vectors lent out for the length of a call and handed back with their capacity, so steady steps
// allocate nothing. Delivery can nest (a callback destroying a collider at the end of the frame
// delivers its exits at once), so each call takes a vector of its own.
template <class T>
class ScratchPool {
public:
    class Lease {
    public:
        explicit Lease(ScratchPool& pool) : pool_(pool) {
            if (!pool_.free_.empty()) {
                items_ = std::move(pool_.free_.back());
                pool_.free_.pop_back();
            }
            items_.clear();
        }
        ~Lease() {
            items_.clear();
            pool_.free_.push_back(std::move(items_));
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        std::vector<T>& operator*() { return items_; }
        std::vector<T>* operator->() { return &items_; }

    private:
        ScratchPool& pool_;
        std::vector<T> items_;
    };

private:
    std::vector<std::vector<T>> free_;
};

// The world's record of touching pairs, from one step to the next, and the exits waiting to be
// delivered.
struct ContactBook {
    struct RawContact {
        Vector3 point;
        Vector3 normalOnA;  // out of B towards A
        float separation;
        float impulse;
    };
    struct PairState {
        ColliderHandle a;  // lower instance id
        ColliderHandle b;
        Ref<Rigidbody> bodyA;  // bodies when last seen, for exits after a side is gone
        Ref<Rigidbody> bodyB;
        std::uint64_t lastStep = 0;
        bool trigger = false;
        bool fresh = true;  // not yet delivered
        std::uint32_t firstContact = 0;
        std::uint32_t contactCount = 0;
    };
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    struct Pair {
        PairKey key;
        PairState state;
    };
    struct Exit {
        Collider* a;
        Collider* b;
        Ref<Rigidbody> bodyA;
        Ref<Rigidbody> bodyB;
        bool trigger;
    };

    // Pairs outlive steps, so they name their colliders by handle: a slot of `colliderSlots`
    // and the generation it had, which a destroyed collider's slot leaves behind.
    ColliderHandle TakeSlot(Collider& c);
    void ReleaseSlot(ColliderHandle h);
    Collider* Resolve(ColliderHandle h) const {
        if (h.slot >= colliderSlots.size()) return nullptr;
        const ColliderSlot& slot = colliderSlots[h.slot];
        return slot.generation == h.generation ? slot.collider : nullptr;
    }

    // The pair's record, or nullptr; `met` pairs are searched too.
    Pair* Find(const PairKey& key);
    // The pair's record, made (fresh) if it is new.
    Pair& FindOrAdd(const PairKey& key, bool& added);
    // Takes the pairs met for the first time this step into `pairs`, in key order, dropping
    // each pair `stale` says has ended (after it has seen it).
    template <class Stale>
    void Merge(Stale&& stale);
    // Drops every pair `drop` says has ended (after it has seen it).
    template <class Drop>
    void Erase(Drop&& drop);

    // Sorted by key, which is the order contacts are delivered in.
    std::vector<Pair> pairs;
    // Pairs first met during this step's gathering, sorted by key, until delivery merges them.
    std::vector<Pair> met;
    // Counts removals from `pairs`, so a delivery knows its positions in it still hold.
    std::uint64_t erasures = 0;
    std::vector<RawContact> contacts;  // this step's points, ranges owned by the pairs
    std::vector<Exit> pendingExits;
    std::uint64_t stepIndex = 0;
    bool lateInFrame = false;  // the end-of-frame delivery has happened this frame

    // Which behaviours of a collider's object (and its body's) may hear its contacts, kept per
    // slot while neither object's components change.
    struct Receivers {
        const Rigidbody* body = nullptr;
        const GameObject* bodyObject = nullptr;
        std::uint64_t anywhere = ~0ull;
        std::uint64_t objectChanges = 0;
        std::uint64_t bodyChanges = 0;
        std::vector<Ref<Behaviour>> behaviours;
    };
    std::vector<Receivers> receivers;  // by collider slot

    // A touching pair as this step's delivery walks it.
    struct Touching {
        PairKey key;
        std::size_t index;  // in `pairs` while `erasures` is unchanged
        Collider* a;
        Collider* b;
        bool trigger;
        std::uint32_t first;
        std::uint32_t count;
    };

    ScratchPool<Exit> exitScratch;
    ScratchPool<Touching> touchScratch;
    ScratchPool<Ref<Behaviour>> receiverScratch;
    ScratchPool<ContactPoint> pointScratch;
    std::vector<Pair> mergeScratch;
    std::vector<Collider*> metTriggers;  // a controller's triggers, taken while it is heard

private:
    struct ColliderSlot {
        Collider* collider = nullptr;
        std::uint32_t generation = 0;
    };
    std::vector<ColliderSlot> colliderSlots;
    std::vector<std::uint32_t> freeColliderSlots;
};

template <class Stale>
void ContactBook::Merge(Stale&& stale) {
    mergeScratch.clear();
    mergeScratch.reserve(pairs.size() + met.size());
    auto old = pairs.begin();
    auto fresh = met.begin();
    while (old != pairs.end() || fresh != met.end()) {
        const bool takeOld = fresh == met.end() || (old != pairs.end() && old->key < fresh->key);
        Pair& p = takeOld ? *old++ : *fresh++;
        if (!stale(p)) mergeScratch.push_back(std::move(p));
    }
    if (mergeScratch.size() < pairs.size() + met.size()) ++erasures;
    met.clear();
    pairs.swap(mergeScratch);
    mergeScratch.clear();
}

template <class Drop>
void ContactBook::Erase(Drop&& drop) {
    auto gone = [&drop](Pair& p) { return drop(p); };
    const std::size_t before = pairs.size() + met.size();
    std::erase_if(pairs, gone);
    std::erase_if(met, gone);
    if (pairs.size() + met.size() != before) ++erasures;
}

}  // namespace engine::detail

namespace engine {

// The Bullet world and the parts that keep it (bodies, queries, joints), wired together; the
// step's order is PhysicsWorld's. Contacts, filtering, controllers and wheels are still here.
struct PhysicsWorld::Impl final : detail::BodyEvents {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    PhysicsWorld& owner;

    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btOverlapFilterCallback> pairFilter;

    detail::PhysicsBodies bodies;
    detail::PhysicsQueries queries;
    detail::PhysicsJoints joints;

    std::vector<CharacterController*> controllers;
    std::vector<WheelCollider*> wheels;

    std::array<std::uint32_t, 32> layerIgnore{};  // bit j of [i]: layers i and j ignore each other
    struct PairHash {
        std::size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const {
            return std::hash<std::uint64_t>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
        }
    };
    std::unordered_set<std::pair<std::uint64_t, std::uint64_t>, PairHash> ignoredPairs;
    Vector3 gravity{0.0f, -9.81f, 0.0f};

    // --- contacts ---
    detail::ContactBook book;
    using RawContact = detail::ContactBook::RawContact;
    using PairState = detail::ContactBook::PairState;
    using PairKey = detail::ContactBook::PairKey;
    using Exit = detail::ContactBook::Exit;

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

    // --- filtering and contacts (physics_contacts.cpp) ---
    static bool ChildPairHook(const btCollisionShape* s0, const btCollisionShape* s1);
    static bool ContactAddedHook(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                                 const btCollisionObjectWrapper* w1, int, int);
    static Vector3 SideVelocity(const Collider& c, const Rigidbody* body);
    bool NeedBroadphase(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const;
    detail::Side SideOf(const Collider& c) const;
    bool ShouldCollide(const Collider& a, const Collider& b) const;
    bool LayersIgnored(int a, int b) const {
        return (layerIgnore[static_cast<std::size_t>(a)] >> b) & 1u;
    }
    bool PairIgnored(const Collider& a, const Collider& b) const;
    Collider* ResolveSide(const btCollisionObject* object, int partId, int index) const;
    void GatherContacts();
    void DeliverContacts();
    void DeliverExits(std::vector<Exit>& exits);
    void QueueExitsOf(Collider& c);
    void QueueExit(const PairState& st, std::vector<Exit>& out) const;
    bool MayReceive(Collider& c);
    void Receivers(Collider& c, Rigidbody* body, std::vector<Ref<Behaviour>>& out) const;
    void CachedReceivers(Collider& c, Rigidbody* body, std::vector<Ref<Behaviour>>& out);

    // --- controllers and wheels (physics_controllers.cpp) ---
    struct ControllerMove;
    CollisionFlags Move(CharacterController& cc, const Vector3& motion);
    bool BlocksController(const CharacterController& cc, const Collider& other) const;
    void StepWheels(float dt);
    void StepWheel(WheelCollider& wheel, int wheelsOnBody, float dt);
    void CollectControllerTriggers();
    // The pair's record for this step; firstThisStep tells whether it is the pair's first touch.
    PairState& Touch(Collider* c0, Collider* c1, bool trigger, bool& firstThisStep);
};

}  // namespace engine
